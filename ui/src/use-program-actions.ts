// Actions on all windows of a program, with a word beside its heading when fewer windows went.
import { useCallback, useRef } from 'preact/hooks';
import * as api from './api';
import type { ProgramGroup } from './grouping';
import type { Translate } from './language';
import { placeKey, type ProblemBoard } from './problems';
import type { ListActions } from './use-list-actions';

export interface ProgramActions {
  hideProgram(group: ProgramGroup): Promise<void>;
  showProgram(group: ProgramGroup): Promise<void>;
  restoreEverything(groups: ProgramGroup[]): Promise<void>;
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
          if (!group.path) return api.eachWindow(ids, hiding ? api.hideWindow : api.restoreHiddenWindow);
          return hiding ? api.hideProgramWindows(group.path) : api.showProgramWindows(group.path);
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
  const showProgram = useCallback((group: ProgramGroup) => moveProgram(group, false), [moveProgram]);

  /** One call per program rather than per window; each program reports its own shortfall or
   * failure beside its heading. */
  const restoreEverything = useCallback(
    async (groups: ProgramGroup[]) => {
      await Promise.all(groups.map((g) => showProgram(g)));
    },
    [showProgram],
  );

  return { hideProgram, showProgram, restoreEverything };
}
