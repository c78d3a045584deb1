// The page: header with views, refresh and language, and the view chosen.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import * as api from '../api';
import { htmlLanguage, initialLanguage, LANGUAGE_KEY, LANGUAGE_NAMES, translator } from '../language';
import { placeKey, useProblems } from '../problems';
import { startRefreshSchedule } from '../refresh-schedule';
import { pageStorage, writeItem } from '../storage';
import type { Language } from '../texts';
import { useProgramShortcuts } from '../use-program-shortcuts';
import { useStopProtection } from '../use-stop-protection';
import { useTrayHost } from '../use-tray-host';
import { useWindowLists } from '../use-window-lists';
import { HiddenView } from './HiddenView';
import { LogoMark, RefreshIcon } from './Icons';
import { Note } from './Note';
import { ShortcutsView } from './ShortcutsView';
import { windowManagerLimits } from './WindowRow';
import { WindowsView } from './WindowsView';
import { useDesktop } from '../use-desktop';
import { LanguageContext } from '../language';

export type Tab = 'windows' | 'hidden' | 'shortcuts';
const TABS: Tab[] = ['windows', 'hidden', 'shortcuts'];

function storedLanguage(): string | null {
  const found = pageStorage();
  if ('failure' in found) return null;
  try {
    return found.storage.getItem(LANGUAGE_KEY);
  } catch {
    return null;
  }
}

export function App({ initialTab = 'windows' }: { initialTab?: Tab }) {
  const [language, setLanguage] = useState<Language>(() => initialLanguage(storedLanguage(), navigator.language));
  const t = useMemo(() => translator(language), [language]);
  const board = useProblems();
  // The facts are read below the lists, which need to tell of refusals: reached through a ref.
  const recheckAfterRefusal = useRef<() => void>(() => undefined);
  const onRefused = useCallback(() => recheckAfterRefusal.current(), []);
  const lists = useWindowLists(board, t, onRefused);
  const protection = useStopProtection();
  const reportProblem = board.report;
  const appFailed = useCallback(
    (text: string) => reportProblem(placeKey.app, { kind: 'error', text, subject: '' }),
    [reportProblem],
  );
  const trayHost = useTrayHost(appFailed);
  const desktop = useDesktop(useMemo(() => [...(lists.windows ?? []), ...(lists.hidden ?? [])].map((w) => w.id), [lists.windows, lists.hidden]));
  recheckAfterRefusal.current = desktop.recheckFacts;
  const wmLimits = windowManagerLimits(desktop.facts, t);
  const shortcuts = useProgramShortcuts(board, t, lists.changedElsewhere, desktop.details);
  const [tab, setTab] = useState<Tab>(initialTab);
  const [query, setQuery] = useState('');
  const [currentWorkspaceOnly, setCurrentWorkspaceOnly] = useState(false);
  const [shortcutProgram, setShortcutProgram] = useState('');
  const searchRef = useRef<HTMLInputElement>(null);
  const tabRefs = useRef<Record<Tab, HTMLButtonElement | null>>({ windows: null, hidden: null, shortcuts: null });
  const { report, clear } = board;
  const quit = () => {
    clear(placeKey.app);
    api.quit().catch((reason: unknown) => appFailed(api.errorText(reason)));
  };

  useEffect(() => {
    searchRef.current?.focus();
  }, []);

  useEffect(() => {
    document.documentElement.lang = htmlLanguage(language);
    document.title = 'Lurvik';
    const texts = translator(language);
    clear(placeKey.language);
    api.setTrayLocale(texts('trayShow'), texts('trayQuit'), texts('trayTooltip')).catch((reason: unknown) =>
      report(placeKey.language, { kind: 'error', text: api.errorText(reason), subject: '' }),
    );
  }, [language, report, clear]);

  const chooseLanguage = (next: Language) => {
    setLanguage(next);
    const found = pageStorage();
    const failure = 'failure' in found ? found.failure : writeItem(found.storage, LANGUAGE_KEY, next);
    if (failure) report(placeKey.language, { kind: 'error', text: failure, subject: '' });
  };

  const { refresh } = lists;
  const { recheckFacts } = desktop;
  // What the user asks for (the button, F5) reads the desktop's facts again along with the lists.
  const refreshNow = useCallback(() => {
    recheckFacts();
    return lists.refreshNow();
  }, [recheckFacts, lists.refreshNow]);
  const checkProtection = protection.check;
  const onShown = useCallback(() => {
    checkProtection();
    recheckFacts();
  }, [checkProtection, recheckFacts]);
  useEffect(
    () =>
      startRefreshSchedule(
        { document, window },
        {
          refresh: () => void refresh(),
          shown: onShown,
          watchDesktop: api.hasBridge()
            ? (changed) =>
                api.watchDesktopChanges(changed, (text) =>
                  report(placeKey.lists, { kind: 'error', text, subject: '' }),
                )
            : undefined,
          nativeVisible: api.hasBridge() ? api.isWindowVisible : undefined,
          failed: (reason) => report(placeKey.lists, { kind: 'error', text: api.errorText(reason), subject: '' }),
        },
      ),
    [refresh, report, onShown],
  );

  const showSearch = useCallback(() => {
    setTab('windows');
    // The field exists only once the windows view is rendered again.
    requestAnimationFrame(() => {
      searchRef.current?.focus();
      searchRef.current?.select();
    });
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'F5' && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        void refreshNow();
      } else if ((event.ctrlKey || event.metaKey) && !event.altKey && event.code === 'KeyF') {
        event.preventDefault();
        showSearch();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [refreshNow, showSearch]);

  const onTabKey = (event: KeyboardEvent, current: Tab) => {
    const index = TABS.indexOf(current);
    const next =
      event.key === 'ArrowRight' ? TABS[(index + 1) % TABS.length]
      : event.key === 'ArrowLeft' ? TABS[(index + TABS.length - 1) % TABS.length]
      : event.key === 'Home' ? TABS[0]
      : event.key === 'End' ? TABS[TABS.length - 1]
      : null;
    if (!next) return;
    event.preventDefault();
    setTab(next);
    tabRefs.current[next]?.focus();
  };

  const hiddenCount = lists.hidden ? lists.hidden.filter((w) => !lists.pending.has(w.id)).length : 0;
  const tabLabel: Record<Tab, string> = {
    windows: t('tabWindows'),
    hidden: t('tabHidden'),
    shortcuts: t('tabShortcuts'),
  };
  const tabCount: Record<Tab, number | null> = {
    windows: lists.windows ? lists.windows.filter((w) => !lists.pending.has(w.id)).length : null,
    hidden: lists.hidden ? hiddenCount : null,
    shortcuts: shortcuts.shortcuts.length || null,
  };

  return (
    <LanguageContext.Provider value={language}>
    <div class="app">
      <header class="header">
        <div class="brand">
          <LogoMark />
          <span class="brand-name">Lurvik</span>
        </div>
        <div class="tabs" role="tablist" aria-label={t('tabsLabel')}>
          {TABS.map((id) => (
            <button
              key={id}
              ref={(el) => {
                tabRefs.current[id] = el;
              }}
              type="button"
              role="tab"
              id={`tab-${id}`}
              class="tab"
              aria-selected={tab === id}
              aria-controls={`panel-${id}`}
              tabIndex={tab === id ? 0 : -1}
              onClick={() => setTab(id)}
              onKeyDown={(e) => onTabKey(e, id)}
            >
              {tabLabel[id]}
              {tabCount[id] !== null ? <span class="tab-count">{tabCount[id]}</span> : null}
            </button>
          ))}
        </div>
        <div class="header-actions">
          <button
            type="button"
            class={`icon-button${lists.refreshing ? ' is-spinning' : ''}`}
            aria-label={t('refreshTitle')}
            title={t('refreshTitle')}
            onClick={() => void refreshNow()}
          >
            <RefreshIcon />
          </button>
          <select
            class="language"
            aria-label={t('languageLabel')}
            title={t('languageLabel')}
            value={language}
            onChange={(e) => chooseLanguage(e.currentTarget.value as Language)}
          >
            {(Object.keys(LANGUAGE_NAMES) as Language[]).map((id) => (
              <option key={id} value={id} lang={htmlLanguage(id)}>
                {LANGUAGE_NAMES[id]}
              </option>
            ))}
          </select>
          <button type="button" class="button button-quiet button-small" data-action="quit" title={t('quitTitle')} onClick={quit}>
            {t('quit')}
          </button>
        </div>
      </header>

      <div class="notices">
        <Note
          problem={
            protection.putBack > 0
              ? { kind: 'info', text: t('windowsPutBack', { n: protection.putBack }), subject: '' }
              : undefined
          }
          dismissLabel={t('dismiss')}
          onDismiss={protection.dismissPutBack}
        />
        {protection.problem ? (
          <div class="note note-error" role="alert">
            <span class="note-text">{t('stopProtectionOff', { reason: protection.problem })}</span>
          </div>
        ) : null}
        {trayHost === false ? (
          <div class="note note-info" role="status" data-note="tray-host">
            <span class="note-text">{t('noTrayHost')}</span>
          </div>
        ) : null}
        {desktop.facts?.wayland ? (
          <div class="note note-info" role="status" data-note="wayland">
            <span class="note-text">{t('waylandNote')}</span>
          </div>
        ) : null}
        {wmLimits.length > 0 ? (
          <div class="note note-info" role="status" data-note="window-manager">
            <span class="note-text">{wmLimits.join(language === 'zh' ? '' : ' ')}</span>
          </div>
        ) : null}
        <Note problem={board.problems[placeKey.language]} dismissLabel={t('dismiss')} onDismiss={() => clear(placeKey.language)} />
        <Note problem={board.problems[placeKey.lists]} dismissLabel={t('dismiss')} onDismiss={() => clear(placeKey.lists)} />
        <Note problem={board.problems[placeKey.app]} dismissLabel={t('dismiss')} onDismiss={() => clear(placeKey.app)} />
      </div>

      <main class="panel" id={`panel-${tab}`} role="tabpanel" aria-labelledby={`tab-${tab}`}>
        {tab === 'windows' ? (
          <WindowsView
            lists={lists}
            board={board}
            t={t}
            query={query}
            onQuery={setQuery}
            searchRef={searchRef}
            onAssignShortcut={(target) => {
              setShortcutProgram(target);
              setTab('shortcuts');
              requestAnimationFrame(() => document.getElementById('shortcut-keys')?.focus());
            }}
            details={desktop.details}
            facts={desktop.facts}
            currentWorkspaceOnly={currentWorkspaceOnly}
            onCurrentWorkspaceOnly={setCurrentWorkspaceOnly}
          />
        ) : tab === 'hidden' ? (
          <HiddenView lists={lists} board={board} t={t} details={desktop.details} fallbackFocus={() => tabRefs.current.hidden} />
        ) : (
          <ShortcutsView
            shortcuts={shortcuts}
            windows={[...(lists.windows ?? []), ...(lists.hidden ?? [])]}
            board={board}
            t={t}
            program={shortcutProgram}
            onProgram={setShortcutProgram}
            details={desktop.details}
            shortcutsWhere={desktop.facts?.shortcuts.where}
          />
        )}
      </main>
    </div>
    </LanguageContext.Provider>
  );
}
