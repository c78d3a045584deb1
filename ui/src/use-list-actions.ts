// What every action on the lists goes through: its effect shown at once, its message at its
// place, and fresh lists after it either way.
import { useCallback, useState } from 'preact/hooks';
import * as api from './api';
import { moveRows, type Toward } from './list-moves';
import type { ProblemBoard } from './problems';
import type { ListRefresh } from './use-list-refresh';

export interface ListAction<T> {
  /** Where its message shows, and what the message is about once that place is gone. */
  place: string;
  subject: string;
  run(): Promise<T>;
  /** Shows the action's effect before the answer; returns what takes that back. */
  showPending?: () => () => void;
  succeeded?: (value: T) => void;
}

/** Its pending effect is its rows out of sight; on success they join the other list. */
export interface MoveAction<T> extends Omit<ListAction<T>, 'showPending'> {
  toward: Toward;
  ids: string[];
}

export interface ListActions {
  /** Ids with a move on the way; their rows are already out of sight. */
  pending: ReadonlySet<string>;
  act<T>(action: ListAction<T>): Promise<void>;
  /** Rows leaving one list for the other. */
  move<T>(action: MoveAction<T>): Promise<void>;
}

/** `refused` hears of every action the native side refused: a refusal may be the desktop telling what
 * it cannot do (a window manager seen to ignore hiding), which its facts then say too. */
export function useListActions(board: ProblemBoard, lists: ListRefresh, refused?: () => void): ListActions {
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const { report, clear } = board;
  const { noteChange, changedElsewhere, setListing } = lists;

  /** The pending effect is taken back in the same step that records the outcome, so a row
   * never flashes back between the two. */
  const act = useCallback(
    async <T,>(action: ListAction<T>): Promise<void> => {
      noteChange();
      clear(action.place);
      const withdraw = action.showPending?.();
      const result = await api.settle(action.run());
      if (result.ok) action.succeeded?.(result.value);
      else {
        report(action.place, { kind: 'error', text: result.text, subject: action.subject });
        refused?.();
      }
      withdraw?.();
      changedElsewhere();
    },
    [noteChange, clear, report, changedElsewhere, refused],
  );

  const move = useCallback(
    <T,>({ toward, ids, succeeded, ...rest }: MoveAction<T>): Promise<void> =>
      act({
        ...rest,
        showPending: () => {
          setPending((current) => new Set([...current, ...ids]));
          return () => setPending((current) => new Set([...current].filter((k) => !ids.includes(k))));
        },
        succeeded: (value) => {
          setListing((l) => moveRows(l, new Set(ids), toward));
          succeeded?.(value);
        },
      }),
    [act, setListing],
  );

  return { pending, act, move };
}
