// Actions on all windows of a program, with a word beside its heading when fewer windows went.
import { useCallback, useRef } from 'preact/hooks';
import * as api from './api';
import type { ProgramGroup } from './grouping';
import type { Translate } from './language';
import { placeKey, type ProblemBoard } from './problems';
import type { ListActions } from './use-list-actions';

export interface ProgramActions {
  hideProgram(group: ProgramGroup): Promise<void>;
  /** Brings back the windows one "Hide all" hid (`ids`), not those of the program hidden before. */
  undoHideProgram(group: ProgramGroup, ids: string[]): Promise<void>;
  showProgram(group: ProgramGroup): Promise<void>;
  restoreEverything(groups: ProgramGroup[]): Promise<void>;
}

/** Each window a bulk restore brings back is activated in turn and stacked over the page's own
 * window, where the user is working: that one comes back to the front once they are all back. */
function keepFront<T>(work: Promise<T>): Promise<T> {
  return work.finally(() => api.focusOwnWindow().catch(() => undefined));
}

export function useProgramActions({ move }: ListActions, board: ProblemBoard, t: Translate): ProgramActions {
  const { report } = board;
  const translate = useRef(t);
  translate.current = t;

  /** The native side answers how many windows it moved; the rest stayed where they were. */
  const moveProgram = useCallback(
    (group: ProgramGroup, hiding: boolean) => {
      const place = hiding ? placeKey.program(group.key) : placeKey.hiddenProgram(group.key);
      const ids = group.windows.map((w) => w.id);
      return move({
        toward: hiding ? 'hidden' : 'windows',
        ids,
        place,
        subject: group.name,
        run: () => {
          // Windows without a process have no path to name them by, so they go one at a time.
          if (hiding) return group.path ? api.hideProgramWindows(group.path) : api.eachWindow(ids, api.hideWindow);
          return keepFront(group.path ? api.showProgramWindows(group.path) : api.eachWindow(ids, api.restoreHiddenWindow));
        },
        succeeded: (count) => {
          if (count >= ids.length) return;
          const text =
            count === 0
              ? translate.current(hiding ? 'noneHidden' : 'noneShown')
              : translate.current(hiding ? 'partialHide' : 'partialShow', { n: count, total: ids.length });
          report(place, { kind: 'info', text, subject: group.name });
        },
      });
    },
    [move, report],
  );

  const hideProgram = useCallback((group: ProgramGroup) => moveProgram(group, true), [moveProgram]);
  const undoHideProgram = useCallback(
    (group: ProgramGroup, ids: string[]) =>
      move({
        toward: 'windows',
        ids,
        place: placeKey.program(group.key),
        subject: group.name,
        run: () => keepFront(api.eachWindow(ids, api.restoreHiddenWindow)),
      }),
    [move],
  );
  const showProgram = useCallback((group: ProgramGroup) => moveProgram(group, false), [moveProgram]);

  /** One call per program rather than per window; each program reports its own shortfall or
   * failure beside its heading. */
  const restoreEverything = useCallback(
    async (groups: ProgramGroup[]) => {
      await Promise.all(groups.map((g) => showProgram(g)));
    },
    [showProgram],
  );

  return { hideProgram, undoHideProgram, showProgram, restoreEverything };
}
