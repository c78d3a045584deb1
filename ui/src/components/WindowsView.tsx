// The open windows, searchable and grouped by program.
import type { RefObject } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { WindowRecord } from '../api';
import { filterWindows } from '../filter';
import { focusNeighbour } from '../focus';
import { groupByProgram, type ProgramGroup } from '../grouping';
import type { Translate } from '../language';
import { orphanedProblems, placeKey, type ProblemBoard } from '../problems';
import type { DesktopFacts } from '../api';
import type { DetailsById } from '../use-desktop';
import type { WindowLists } from '../use-window-lists';
import { CloseIcon, SearchIcon } from './Icons';
import { Note } from './Note';
import { ProgramHeading, programLabel } from './ProgramHeading';
import { WindowRow } from './WindowRow';

interface WindowsViewProps {
  lists: WindowLists;
  board: ProblemBoard;
  t: Translate;
  query: string;
  onQuery(query: string): void;
  searchRef: RefObject<HTMLInputElement>;
  onAssignShortcut(programPath: string): void;
  details: DetailsById;
  facts: DesktopFacts | null;
}

const LINGER_MS = 4000;

export function WindowsView({ lists, board, t, query, onQuery, searchRef, onAssignShortcut, details, facts }: WindowsViewProps) {
  const listed = useMemo(
    () => (lists.windows ?? []).filter((w) => !lists.pending.has(w.id)),
    [lists.windows, lists.pending],
  );
  // A hidden row keeps its place, marked hidden with Undo, so the rows below do not move up under
  // the pointer; they move once the pointer leaves the list or the time runs out.
  const [lingering, setLingering] = useState<{ order: string[]; windows: Map<string, WindowRecord> } | null>(null);
  const lingerTimer = useRef<ReturnType<typeof setTimeout>>();
  const release = () => {
    clearTimeout(lingerTimer.current);
    setLingering(null);
  };
  useEffect(() => () => clearTimeout(lingerTimer.current), []);
  const linger = (window: WindowRecord) => {
    setLingering((current) => ({
      order: current?.order ?? listed.map((w) => w.id),
      windows: new Map(current?.windows ?? []).set(window.id, window),
    }));
    clearTimeout(lingerTimer.current);
    lingerTimer.current = setTimeout(() => setLingering(null), LINGER_MS);
  };
  const listedIds = useMemo(() => new Set(listed.map((w) => w.id)), [listed]);
  const visible = useMemo(() => {
    if (!lingering) return listed;
    const byId = new Map(listed.map((w) => [w.id, w]));
    const kept = lingering.order.flatMap((id) => {
      const found = byId.get(id) ?? lingering.windows.get(id);
      return found ? [found] : [];
    });
    const known = new Set(lingering.order);
    return [...kept, ...listed.filter((w) => !known.has(w.id))];
  }, [listed, lingering]);
  const groups = useMemo(() => groupByProgram(filterWindows(visible, query), details), [visible, query, details]);
  // "Hide all" acts on every window of the program, not only on those the search leaves shown.
  const wholeGroups = useMemo(() => new Map(groupByProgram(listed, details).map((g) => [g.key, g])), [listed, details]);
  const shownKeys = new Set(listed.map((w) => placeKey.window(w.id)));
  const orphans = [
    // Group messages outlive their group when every window of it left the list.
    ...orphanedProblems(board.problems, 'program:', new Set(groupByProgram(listed, details).map((g) => placeKey.program(g.key)))),
    ...orphanedProblems(board.problems, 'window:', shownKeys),
  ];
  const focusSearch = () => searchRef.current;

  const hideGroup = (group: ProgramGroup, button: HTMLButtonElement) => {
    focusNeighbour(button, '[data-group-action]', focusSearch);
    void lists.hideProgram(wholeGroups.get(group.key) ?? group);
  };

  return (
    <div class="view">
      <div class="search">
        <SearchIcon />
        <input
          ref={searchRef}
          type="search"
          class="search-input"
          value={query}
          placeholder={t('searchPlaceholder')}
          aria-label={t('searchLabel')}
          onInput={(e) => onQuery(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Escape' && query) {
              e.preventDefault();
              onQuery('');
            }
          }}
        />
        {query ? (
          <button type="button" class="icon-button" aria-label={t('clearSearch')} title={t('clearSearch')} onClick={() => {
            onQuery('');
            searchRef.current?.focus();
          }}>
            <CloseIcon size={14} />
          </button>
        ) : null}
      </div>

      <div class="scroll" onMouseLeave={() => lingering && release()}>
        {orphans.map(([key, problem]) => (
          <Note key={key} problem={problem} withSubject dismissLabel={t('dismiss')} onDismiss={() => board.clear(key)} />
        ))}

        {lists.windows === null ? (
          board.problems[placeKey.lists] ? null : <p class="empty is-loading">{t('loading')}</p>
        ) : groups.length === 0 ? (
          <p class="empty">{query.trim() ? t('windowsNoMatch', { query: query.trim() }) : t('windowsEmpty')}</p>
        ) : (
          groups.map((group, index) => {
            const headingId = `program-${index}`;
            const name = programLabel(group, t);
            const place = placeKey.program(group.key);
            return (
              <section class="group" key={group.key} aria-labelledby={headingId}>
                <ProgramHeading group={group} headingId={headingId} t={t}>
                  {group.key ? (
                    <>
                      {group.path ? (
                        <button
                          type="button"
                          class="button button-quiet button-small"
                          aria-label={t('assignShortcutLabel', { program: name })}
                          onClick={() => onAssignShortcut(group.path)}
                        >
                          {t('assignShortcut')}
                        </button>
                      ) : null}
                      <button
                        type="button"
                        class="button button-small"
                        data-group-action=""
                        disabled={facts !== null && !facts.window_manager.iconify}
                        aria-label={t('hideAllLabel', { program: name })}
                        onClick={(e) => hideGroup(group, e.currentTarget)}
                      >
                        {t('hideAll')}
                      </button>
                    </>
                  ) : null}
                </ProgramHeading>
                <Note problem={board.problems[place]} dismissLabel={t('dismiss')} onDismiss={() => board.clear(place)} />
                <ul class="rows">
                  {group.windows.map((window) => {
                    const key = placeKey.window(window.id);
                    if (!listedIds.has(window.id)) {
                      return (
                        <li class="row row-lingering" key={window.id} data-lingering="">
                          <span class="row-icon" />
                          <div class="row-main">
                            <span class="row-lingering-title" title={window.title}>{window.title}</span>
                            <span class="row-meta">{t('hiddenNow')}</span>
                          </div>
                          <button
                            type="button"
                            class="button button-small"
                            aria-label={t('undoHideLabel', { title: window.title })}
                            onClick={() => {
                              setLingering((current) => {
                                if (!current) return current;
                                const windows = new Map(current.windows);
                                windows.delete(window.id);
                                return { ...current, windows };
                              });
                              void lists.restore(window);
                            }}
                          >
                            {t('undo')}
                          </button>
                        </li>
                      );
                    }
                    return (
                      <WindowRow
                        key={window.id}
                        window={window}
                        t={t}
                        details={details[window.id]}
                        facts={facts}
                        topmost={lists.topmost[window.id] ?? window.is_topmost}
                        appliedOpacity={lists.appliedOpacity[window.id]}
                        problem={board.problems[key]}
                        onHide={(button) => {
                          focusNeighbour(button, '[data-row-action]', focusSearch);
                          linger(window);
                          void lists.hide(window);
                        }}
                        onTopmost={(value) => void lists.setTopmost(window, value)}
                        onOpacityApplied={(value) => {
                          board.clear(key);
                          lists.opacityApplied(window, value);
                        }}
                        onOpacityFailed={(text) => board.report(key, { kind: 'error', text, subject: window.title })}
                        onRestoreOpacity={() => lists.restoreOpacity(window)}
                        onDismiss={() => board.clear(key)}
                      />
                    );
                  })}
                </ul>
              </section>
            );
          })
        )}
      </div>
    </div>
  );
}
