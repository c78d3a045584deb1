// The notes about the page as a whole, above the views: the desktop's limits, unexpected stops,
// and what failed outside any row.
import { useContext } from 'preact/hooks';
import type { DesktopFacts } from '../api';
import { LanguageContext, useTranslate } from '../language';
import { placeKey, type ProblemBoard } from '../problems';
import type { StopProtection } from '../use-stop-protection';
import { Note } from './Note';
import { windowManagerLimits } from './WindowRow';

interface NoticesProps {
  board: ProblemBoard;
  protection: StopProtection;
  /** Whether a tray host shows the program's icon; null while unknown. */
  trayHost: boolean | null;
  facts: DesktopFacts | null;
}

/** The places of the board whose messages belong to the page as a whole, in the order shown. */
const PAGE_PLACES = [placeKey.language, placeKey.lists, placeKey.app];

export function Notices({ board, protection, trayHost, facts }: NoticesProps) {
  const language = useContext(LanguageContext);
  const t = useTranslate();
  const wmLimits = windowManagerLimits(facts, t);
  return (
    <div class="notices">
      <Note
        own
        problem={
          protection.putBack > 0
            ? { kind: 'info', text: t('windowsPutBack', { n: protection.putBack }), subject: '' }
            : undefined
        }
        onDismiss={protection.dismissPutBack}
      />
      <Note
        own
        problem={
          protection.problem
            ? { kind: 'error', text: t('stopProtectionOff', { reason: protection.problem }), subject: '' }
            : undefined
        }
      />
      <Note own name="tray-host" problem={trayHost === false ? { kind: 'info', text: t('noTrayHost'), subject: '' } : undefined} />
      <Note own name="wayland" problem={facts?.wayland ? { kind: 'info', text: t('waylandNote'), subject: '' } : undefined} />
      <Note
        own
        name="window-manager"
        problem={wmLimits.length > 0 ? { kind: 'info', text: wmLimits.join(language === 'zh' ? '' : ' '), subject: '' } : undefined}
      />
      {PAGE_PLACES.map((place) => (
        <Note key={place} problem={board.problems[place]} onDismiss={() => board.clear(place)} />
      ))}
    </div>
  );
}
