// The two window lists, kept fresh, and every action on them with immediate local feedback.
import type { Translate } from './language';
import type { Listing } from './list-moves';
import type { ProblemBoard } from './problems';
import { useListActions } from './use-list-actions';
import { useListRefresh, type ListRefresh } from './use-list-refresh';
import { useProgramActions, type ProgramActions } from './use-program-actions';
import { useWindowActions, type WindowActions } from './use-window-actions';

export interface WindowLists
  extends Listing,
    Pick<ListRefresh, 'workspaces' | 'refreshing' | 'refresh' | 'refreshNow' | 'changedElsewhere'>,
    WindowActions,
    ProgramActions {
  /** Ids with a move on the way; their rows are already out of sight. */
  pending: ReadonlySet<string>;
}

/** `refused` hears of every action the native side refused (see `useListActions`). */
export function useWindowLists(board: ProblemBoard, t: Translate, refused?: () => void): WindowLists {
  const lists = useListRefresh(board);
  const actions = useListActions(board, lists, refused);
  const windowActions = useWindowActions(actions, lists);
  const programActions = useProgramActions(actions, board, t);
  const { listing, workspaces, refreshing, refresh, refreshNow, changedElsewhere } = lists;
  return {
    ...listing,
    workspaces,
    refreshing,
    refresh,
    refreshNow,
    changedElsewhere,
    pending: actions.pending,
    ...windowActions,
    ...programActions,
  };
}
