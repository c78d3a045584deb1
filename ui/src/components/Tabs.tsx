// The row of views, each with how many rows it holds, moved through with the arrow keys as a tab list is.
import { useTranslate } from '../language';
import type { ProgramShortcuts } from '../use-program-shortcuts';
import { TABS, type Tab, type TabButtons } from '../use-views';
import type { WindowLists } from '../use-window-lists';

const LABELS = { windows: 'tabWindows', hidden: 'tabHidden', shortcuts: 'tabShortcuts' } as const;

/** How many rows each view holds; null hides the count (not listed yet, or no shortcut). Rows on
 * their way out are not counted. */
export function tabCounts(
  lists: Pick<WindowLists, 'windows' | 'hidden' | 'pending'>,
  shortcuts: Pick<ProgramShortcuts, 'shortcuts'>,
): Record<Tab, number | null> {
  const staying = (windows: WindowLists['windows']) =>
    windows ? windows.filter((w) => !lists.pending.has(w.id)).length : null;
  return { windows: staying(lists.windows), hidden: staying(lists.hidden), shortcuts: shortcuts.shortcuts.length || null };
}

const KEY_MOVES = new Map<string, (index: number) => number>([
  ['ArrowRight', (index) => (index + 1) % TABS.length],
  ['ArrowLeft', (index) => (index + TABS.length - 1) % TABS.length],
  ['Home', () => 0],
  ['End', () => TABS.length - 1],
]);

interface TabsProps {
  tab: Tab;
  onTab(tab: Tab): void;
  counts: Record<Tab, number | null>;
  buttons: { readonly current: TabButtons };
}

export function Tabs({ tab, onTab, counts, buttons }: TabsProps) {
  const t = useTranslate();
  const onKey = (event: KeyboardEvent, current: Tab) => {
    const move = KEY_MOVES.get(event.key);
    if (!move) return;
    const next = TABS[move(TABS.indexOf(current))];
    event.preventDefault();
    onTab(next);
    buttons.current[next]?.focus();
  };
  return (
    <div class="tabs" role="tablist" aria-label={t('tabsLabel')}>
      {TABS.map((id) => (
        <button
          key={id}
          ref={(el) => {
            buttons.current[id] = el;
          }}
          type="button"
          role="tab"
          id={`tab-${id}`}
          class="tab"
          aria-selected={tab === id}
          aria-controls={`panel-${id}`}
          tabIndex={tab === id ? 0 : -1}
          onClick={() => onTab(id)}
          onKeyDown={(e) => onKey(e, id)}
        >
          {t(LABELS[id])}
          {counts[id] !== null ? <span class="tab-count">{counts[id]}</span> : null}
        </button>
      ))}
    </div>
  );
}
