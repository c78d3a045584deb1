// The tray menu and tooltip follow the page language; a refusal is told beside the language switch.
import { useEffect } from 'preact/hooks';
import * as api from './api';
import { translator } from './language';
import { placeKey, type ProblemBoard } from './problems';
import type { Language } from './texts';

export function useTrayLabels(language: Language, { report, clear }: Pick<ProblemBoard, 'report' | 'clear'>): void {
  useEffect(() => {
    const t = translator(language);
    clear(placeKey.language);
    api.setTrayLocale(t('trayShow'), t('trayQuit'), t('trayTooltip')).catch((reason: unknown) =>
      report(placeKey.language, { kind: 'error', text: api.errorText(reason), subject: '' }),
    );
  }, [language, report, clear]);
}
