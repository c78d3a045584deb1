// The windows hidden through Lurvik, grouped by program, ready to restore.
import { useMemo } from 'preact/hooks';
import { focusNeighbour } from '../focus';
import { groupByProgram } from '../grouping';
import type { DetailsById } from '../use-desktop';
import type { Translate } from '../language';
import { orphanedProblems, placeKey, type ProblemBoard } from '../problems';
import type { WindowLists } from '../use-window-lists';
import { Note } from './Note';
import { ProgramHeading, programLabel } from './ProgramHeading';

interface HiddenViewProps {
  lists: WindowLists;
  board: ProblemBoard;
  t: Translate;
  fallbackFocus(): HTMLElement | null;
  details: DetailsById;
}

export function HiddenView({ lists, board, t, fallbackFocus, details }: HiddenViewProps) {
  const visible = useMemo(
    () => (lists.hidden ?? []).filter((w) => !lists.pending.has(w.id)),
    [lists.hidden, lists.pending],
  );
  const groups = useMemo(() => groupByProgram(visible, details), [visible, details]);
  const shownKeys = new Set(visible.map((w) => placeKey.hiddenWindow(w.id)));
  const orphans = orphanedProblems(board.problems, 'hidden:', shownKeys);
  // Group messages outlive their group when every window of it was shown.
  const groupOrphans = orphanedProblems(
    board.problems,
    'hidden-program:',
    new Set(groups.map((g) => placeKey.hiddenProgram(g.key))),
  );

  return (
    <div class="view">
      <div class="toolbar">
        <span class="toolbar-text">{lists.hidden === null ? '' : t('hiddenSummary', { n: visible.length })}</span>
        <button
          type="button"
          class="button button-primary"
          disabled={visible.length === 0}
          onClick={() => {
            // The button is disabled once the list empties, which would drop the focus.
            fallbackFocus()?.focus();
            void lists.restoreEverything(groups);
          }}
        >
          {t('restoreEverything')}
        </button>
      </div>
      <div class="scroll">
        {[...groupOrphans, ...orphans].map(([key, problem]) => (
          <Note key={key} problem={problem} withSubject dismissLabel={t('dismiss')} onDismiss={() => board.clear(key)} />
        ))}
        {lists.hidden === null ? (
          board.problems[placeKey.lists] ? null : <p class="empty is-loading">{t('loading')}</p>
        ) : groups.length === 0 ? (
          <p class="empty">{t('hiddenEmpty')}</p>
        ) : (
          groups.map((group, index) => {
            const headingId = `hidden-program-${index}`;
            const name = programLabel(group, t);
            const place = placeKey.hiddenProgram(group.key);
            return (
              <section class="group" key={group.key} aria-labelledby={headingId}>
                <ProgramHeading group={group} headingId={headingId} t={t}>
                  <button
                    type="button"
                    class="button button-small"
                    data-group-action=""
                    aria-label={t('showAllLabel', { program: name })}
                    onClick={(e) => {
                      focusNeighbour(e.currentTarget, '[data-group-action]', fallbackFocus);
                      void lists.showProgram(group);
                    }}
                  >
                    {t('showAll')}
                  </button>
                </ProgramHeading>
                <Note problem={board.problems[place]} dismissLabel={t('dismiss')} onDismiss={() => board.clear(place)} />
                <ul class="rows">
                  {group.windows.map((window) => {
                    const key = placeKey.hiddenWindow(window.id);
                    return (
                      <li class="row" key={window.id}>
                        <div class="row-main">
                          <span class="row-title" title={window.title}>
                            {window.title}
                          </span>
                          <span class="row-meta">
                            {window.process_id > 0 ? t('processId', { pid: window.process_id }) : t('processUnknown')}
                          </span>
                        </div>
                        <button
                          type="button"
                          class="button"
                          data-row-action=""
                          aria-label={t('restoreLabel', { title: window.title })}
                          onClick={(e) => {
                            focusNeighbour(e.currentTarget, '[data-row-action]', fallbackFocus);
                            void lists.restore(window);
                          }}
                        >
                          {t('restore')}
                        </button>
                        {board.problems[key] ? (
                          <div class="row-note">
                            <Note problem={board.problems[key]} dismissLabel={t('dismiss')} onDismiss={() => board.clear(key)} />
                          </div>
                        ) : null}
                      </li>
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
