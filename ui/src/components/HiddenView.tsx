// The windows hidden through Lurvik, grouped by program, ready to restore.
import { useMemo } from 'preact/hooks';
import { groupByProgram } from '../grouping';
import type { DetailsById } from '../use-desktop';
import { windowIcon } from '../use-desktop';
import { useTranslate } from '../language';
import { orphanedProblems, placeKey, type ProblemBoard } from '../problems';
import type { WindowLists } from '../use-window-lists';
import { Note } from './Note';
import { LeavingButton } from './LeavingButton';
import { ProgramSection, programLabel } from './ProgramSection';
import { processText, Row } from './Row';
import { WorkspaceBadge } from './WorkspaceBadge';

interface HiddenViewProps {
  lists: WindowLists;
  board: ProblemBoard;
  fallbackFocus(): HTMLElement | null;
  details: DetailsById;
}

export function HiddenView({ lists, board, fallbackFocus, details }: HiddenViewProps) {
  const t = useTranslate();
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
          <Note key={key} problem={problem} withSubject onDismiss={() => board.clear(key)} />
        ))}
        {lists.hidden === null ? (
          board.problems[placeKey.lists] ? null : <p class="empty is-loading">{t('loading')}</p>
        ) : groups.length === 0 ? (
          <p class="empty">{t('hiddenEmpty')}</p>
        ) : (
          groups.map((group, index) => {
            const place = placeKey.hiddenProgram(group.key);
            return (
              <ProgramSection
                key={group.key}
                group={group}
                headingId={`hidden-program-${index}`}
                problem={board.problems[place]}
                onDismiss={() => board.clear(place)}
                actions={
                  <LeavingButton
                    scope="group"
                    label={t('showAllLabel', { program: programLabel(group, t) })}
                    fallbackFocus={fallbackFocus}
                    onPress={() => void lists.showProgram(group)}
                  >
                    {t('showAll')}
                  </LeavingButton>
                }
              >
                {group.windows.map((window) => {
                  const key = placeKey.hiddenWindow(window.id);
                  return (
                    <Row
                      key={window.id}
                      title={window.title}
                      detail={processText(window, t)}
                      badge={<WorkspaceBadge window={window} workspaces={lists.workspaces} />}
                      icon={windowIcon(details[window.id])}
                      withIcon
                      problem={board.problems[key]}
                      onDismiss={() => board.clear(key)}
                    >
                      <LeavingButton
                        scope="row"
                        label={t('restoreLabel', { title: window.title })}
                        fallbackFocus={fallbackFocus}
                        onPress={() => void lists.restore(window)}
                      >
                        {t('restore')}
                      </LeavingButton>
                    </Row>
                  );
                })}
              </ProgramSection>
            );
          })
        )}
      </div>
    </div>
  );
}
