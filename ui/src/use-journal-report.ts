// What the page says about unexpected stops: the windows this start put back, and protection that is off.
import { useCallback, useEffect, useState } from 'preact/hooks';
import * as api from './api';

export interface StopProtection {
  /** Windows put back after the last unexpected stop; 0 once dismissed. */
  putBack: number;
  /** Why changes are not protected now, or null. */
  problem: string | null;
  dismissPutBack(): void;
  /** Asks again; a journal that could not be written may be writable after the next change. */
  check(): void;
}

export function useStopProtection(): StopProtection {
  const [putBack, setPutBack] = useState(0);
  const [problem, setProblem] = useState<string | null>(null);
  const check = useCallback(() => {
    if (!api.hasBridge()) return;
    api
      .takeRecoveryReport()
      .then((report) => {
        // The native side tells the count once; later answers are 0 and leave the notice up.
        if (report.windowsPutBack > 0) setPutBack(report.windowsPutBack);
        setProblem(report.journalProblem);
      })
      .catch((reason: unknown) => setProblem(api.errorText(reason)));
  }, []);
  useEffect(check, [check]);
  return { putBack, problem, dismissPutBack: () => setPutBack(0), check };
}
