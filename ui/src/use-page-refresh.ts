// What refreshes the page: the schedule (desktop changes, showing the window) and the user's own
// refresh, which reads the desktop's facts again along with the lists.
import { useCallback, useEffect } from 'preact/hooks';
import * as api from './api';
import { placeKey, type ProblemBoard } from './problems';
import { startRefreshSchedule } from './refresh-schedule';
import type { WindowLists } from './use-window-lists';

interface RefreshTargets {
  lists: Pick<WindowLists, 'refresh' | 'refreshNow'>;
  recheckFacts(): void;
  /** Asks again whether this run's changes are in a journal. */
  checkJournal(): void;
  report: ProblemBoard['report'];
}

/** Returns the refresh the user asks for (the button, F5). */
export function usePageRefresh({ lists, recheckFacts, checkJournal, report }: RefreshTargets): () => Promise<void> {
  const { refresh, refreshNow: refreshLists } = lists;
  const refreshNow = useCallback(() => {
    recheckFacts();
    return refreshLists();
  }, [recheckFacts, refreshLists]);
  const onShown = useCallback(() => {
    checkJournal();
    recheckFacts();
  }, [checkJournal, recheckFacts]);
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
  return refreshNow;
}
