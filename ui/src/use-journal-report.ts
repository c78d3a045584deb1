// What the page says about the journal: the windows the journal replay at this start put back, and
// a journal that cannot be written.
import { useCallback, useEffect, useState } from 'preact/hooks';
import * as api from './api';

export interface JournalNotes {
  /** Windows the replay put back after the last unexpected stop; 0 once dismissed. */
  replayed: number;
  /** Why this run's changes are not in a journal now, or null. */
  problem: string | null;
  dismissReplayed(): void;
  /** Asks again; a journal that could not be written may be writable after the next change. */
  check(): void;
}

export function useJournalReport(): JournalNotes {
  const [replayed, setReplayed] = useState(0);
  const [problem, setProblem] = useState<string | null>(null);
  const check = useCallback(() => {
    if (!api.hasBridge()) return;
    api
      .takeJournalReport()
      .then((report) => {
        // The native side tells the count once; later answers are 0 and leave the notice up.
        if (report.replayedWindows > 0) setReplayed(report.replayedWindows);
        setProblem(report.journalProblem);
      })
      .catch((reason: unknown) => setProblem(api.errorText(reason)));
  }, []);
  useEffect(check, [check]);
  return { replayed, problem, dismissReplayed: () => setReplayed(0), check };
}
