// The open windows, searchable and grouped by program.
import type { RefObject } from 'preact';
import { useCallback, useMemo } from 'preact/hooks';
import type { DesktopFacts } from '../api';
import { filterGroups, onWorkspace, searchedTexts } from '../filter';
import { groupByProgram, type ProgramGroup } from '../grouping';
import { useTranslate } from '../language';
import { orphanedProblems, placeKey, type ProblemBoard } from '../problems';
import type { DetailsById } from '../use-desktop';
import { windowIcon } from '../use-desktop';
import { useLingeringRows } from '../use-lingering-rows';
import { useSearchForms } from '../use-search-forms';
import type { WindowLists } from '../use-window-lists';
import { CloseIcon, SearchIcon } from './Icons';
import { Note } from './Note';
import { LeavingButton } from './LeavingButton';
import { LingeringRow } from './LingeringRow';
import { ProgramSection, programLabel } from './ProgramSection';
import { hideUnavailable, WindowRow } from './WindowRow';
import { severalWorkspaces } from './WorkspaceBadge';

interface WindowsViewProps {
  lists: WindowLists;
  board: ProblemBoard;
  query: string;
  onQuery(query: string): void;
  searchRef: RefObject<HTMLInputElement>;
  /** With the group's key: an executable path or a window class's key. */
  onAssignShortcut(target: string): void;
  details: DetailsById;
  facts: DesktopFacts | null;
  /** Whether only the windows of the workspace the user is on are listed. */
  currentWorkspaceOnly: boolean;
  onCurrentWorkspaceOnly(value: boolean): void;
}

export function WindowsView(props: WindowsViewProps) {
  const t = useTranslate();
  const { lists, board, query, onQuery, searchRef, onAssignShortcut, details, facts } = props;
  const listed = useMemo(
    () => (lists.windows ?? []).filter((w) => !lists.pending.has(w.id)),
    [lists.windows, lists.pending],
  );
  const lingering = useLingeringRows(listed);
  const visible = lingering.visible;
  const workspaces = severalWorkspaces(lists.workspaces) ? lists.workspaces : null;
  const filtering = workspaces !== null && props.currentWorkspaceOnly;
  const current = filtering ? workspaces.current : null;
  // Grouped before the search, so that a window is found by its group's heading too.
  const shownGroups = useMemo(() => groupByProgram(onWorkspace(visible, current), details), [visible, current, details]);
  const label = useCallback((group: ProgramGroup) => programLabel(group, t), [t]);
  const texts = useMemo(() => searchedTexts(shownGroups, { details, label }), [shownGroups, details, label]);
  const forms = useSearchForms(texts, query.trim() !== '');
  const groups = useMemo(
    () => filterGroups(shownGroups, query, { details, forms, label }),
    [shownGroups, query, details, forms, label],
  );
  // "Hide all" acts on every window of the program, on every workspace, not only on those the
  // search and the workspace filter leave shown.
  const wholeGroups = useMemo(() => new Map(groupByProgram(listed, details).map((g) => [g.key, g])), [listed, details]);
  const shownKeys = new Set(listed.map((w) => placeKey.window(w.id)));
  const orphans = [
    // Group messages outlive their group when every window of it left the list.
    ...orphanedProblems(board.problems, 'program:', new Set(groupByProgram(listed, details).map((g) => placeKey.program(g.key)))),
    ...orphanedProblems(board.problems, 'window:', shownKeys),
  ];
  const focusSearch = () => searchRef.current;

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

      {workspaces ? (
        <div class="view-options">
          <label class="switch" title={t('currentWorkspaceOnlyTitle', { n: workspaces.current + 1 })}>
            <input
              type="checkbox"
              role="switch"
              data-filter="current-workspace"
              checked={props.currentWorkspaceOnly}
              onChange={(e) => props.onCurrentWorkspaceOnly(e.currentTarget.checked)}
            />
            <span class="switch-track" aria-hidden="true" />
            <span class="switch-text">{t('currentWorkspaceOnly')}</span>
          </label>
        </div>
      ) : null}

      <div class="scroll" onMouseLeave={() => lingering.active && lingering.release()}>
        {orphans.map(([key, problem]) => (
          <Note key={key} problem={problem} withSubject onDismiss={() => board.clear(key)} />
        ))}

        {lists.windows === null ? (
          board.problems[placeKey.lists] ? null : <p class="empty is-loading">{t('loading')}</p>
        ) : groups.length === 0 ? (
          <p class="empty">
            {query.trim()
              ? t('windowsNoMatch', { query: query.trim() })
              : filtering && visible.length > 0
                ? t('windowsNoneHere')
                : t('windowsEmpty')}
          </p>
        ) : (
          groups.map((group, index) => {
            const name = programLabel(group, t);
            const place = placeKey.program(group.key);
            // Hidden as a whole a moment ago: the group stays with one Undo for all of it.
            const gone = lingering.goneOfGroup(group.key);
            return (
              <ProgramSection
                key={group.key}
                group={group}
                headingId={`program-${index}`}
                problem={board.problems[place]}
                onDismiss={() => board.clear(place)}
                actions={
                  gone.length > 0 ? (
                    <>
                      <span class="group-meta">{t('hiddenNow')}</span>
                      <button
                        type="button"
                        class="button button-small"
                        aria-label={t('undoHideAllLabel', { program: name })}
                        onClick={() => {
                          lingering.forgetGroup(group.key);
                          void lists.undoHideProgram(group, gone);
                        }}
                      >
                        {t('undo')}
                      </button>
                    </>
                  ) : group.key ? (
                    <>
                      <button
                        type="button"
                        class="button button-quiet button-small"
                        aria-label={t('assignShortcutLabel', { program: name })}
                        onClick={() => onAssignShortcut(group.key)}
                      >
                        {t('assignShortcut')}
                      </button>
                      <LeavingButton
                        scope="group"
                        label={t('hideAllLabel', { program: name })}
                        unavailable={hideUnavailable(facts, t)}
                        fallbackFocus={focusSearch}
                        onPress={() => {
                          const whole = wholeGroups.get(group.key) ?? group;
                          lingering.lingerGroup(group.key, whole.windows);
                          void lists.hideProgram(whole);
                        }}
                      >
                        {t('hideAll')}
                      </LeavingButton>
                    </>
                  ) : null
                }
              >
                {group.windows.map((window) => {
                  const key = placeKey.window(window.id);
                  if (lingering.isLingering(window.id)) {
                    return (
                      <LingeringRow
                        key={window.id}
                        window={window}
                        icon={windowIcon(details[window.id])}
                        onUndo={() => {
                          lingering.forget(window.id);
                          void lists.restore(window);
                        }}
                      />
                    );
                  }
                  return (
                    <WindowRow
                      key={window.id}
                      window={window}
                      details={details[window.id]}
                      facts={facts}
                      workspaces={lists.workspaces}
                      topmost={lists.topmost[window.id] ?? window.is_topmost}
                      appliedOpacity={lists.appliedOpacity[window.id]}
                      problem={board.problems[key]}
                      fallbackFocus={focusSearch}
                      onHide={() => {
                        lingering.linger(window);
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
              </ProgramSection>
            );
          })
        )}
      </div>
    </div>
  );
}
