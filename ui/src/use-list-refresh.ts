// Loading the two lists: one load at a time, failures shown once for both, a spinner when asked.
import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';
import * as api from './api';
import type { Listing } from './list-moves';
import { placeKey, type ProblemBoard } from './problems';
import { RefreshCoordinator } from './refresh-coordinator';

export interface ListRefresh {
  listing: Listing;
  /** Read with every listing, as the user switches workspaces; null until first read. */
  workspaces: api.Workspaces | null;
  /** For actions that know where rows went before the next listing says so. */
  setListing(update: (current: Listing) => Listing): void;
  refreshing: boolean;
  /** A quiet refresh, for the page's own schedule. */
  refresh(): Promise<void>;
  /** A refresh the user asked for: `refreshing` is on until it is in. */
  refreshNow(): Promise<void>;
  /** Something changed the lists: answers asked for before now are stale, and a new one is due. */
  changedElsewhere(): void;
  /** Something is about to change the lists: answers asked for before now are stale. */
  noteChange(): void;
}

export function useListRefresh(board: ProblemBoard): ListRefresh {
  const [listing, setListing] = useState<Listing>({ windows: null, hidden: null });
  const [workspaces, setWorkspaces] = useState<api.Workspaces | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const { report, clear } = board;

  const coordinator = useMemo(
    () =>
      new RefreshCoordinator(
        () =>
          Promise.all([
            api.settle(api.listWindows()),
            api.settle(api.listHiddenWindows()),
            api.settle(api.desktopWorkspaces()),
          ]),
        ([windows, hidden, spaces]) => {
          setListing((current) => ({
            windows: windows.ok ? windows.value : current.windows,
            hidden: hidden.ok ? hidden.value : current.hidden,
          }));
          if (spaces.ok) {
            const found = spaces.value;
            setWorkspaces((known) => (JSON.stringify(known) === JSON.stringify(found) ? known : found));
          }
          const failure = !windows.ok ? windows.text : !hidden.ok ? hidden.text : !spaces.ok ? spaces.text : null;
          if (failure === null) clear(placeKey.lists);
          else report(placeKey.lists, { kind: 'error', text: failure, subject: '' });
        },
      ),
    [report, clear],
  );

  const refresh = useCallback(() => coordinator.request(), [coordinator]);

  /** The button turns until the lists are in; the scheduled refreshes stay quiet so the header
   * does not twitch. */
  const refreshNow = useCallback(async () => {
    setRefreshing(true);
    try {
      await coordinator.request();
    } finally {
      setRefreshing(false);
    }
  }, [coordinator]);

  const noteChange = useCallback(() => coordinator.noteChange(), [coordinator]);

  const changedElsewhere = useCallback(() => {
    coordinator.noteChange();
    void refresh();
  }, [coordinator, refresh]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return { listing, setListing, workspaces, refreshing, refresh, refreshNow, changedElsewhere, noteChange };
}
