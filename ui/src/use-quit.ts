// Quitting from the page, the only way without a tray host; a refusal is told at the program's place.
import { useCallback } from 'preact/hooks';
import * as api from './api';
import { placeKey, type ProblemBoard } from './problems';

export function useQuit({ report, clear }: Pick<ProblemBoard, 'report' | 'clear'>): () => void {
  return useCallback(() => {
    clear(placeKey.app);
    api.quit().catch((reason: unknown) => report(placeKey.app, { kind: 'error', text: api.errorText(reason), subject: '' }));
  }, [report, clear]);
}
