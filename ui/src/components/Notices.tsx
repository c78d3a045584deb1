// The notes about the page as a whole, above the views: the desktop's limits, the journal,
// and what failed outside any row.
import { useContext } from 'preact/hooks';
import type { DesktopFacts } from '../api';
import { LanguageContext, useTranslate } from '../language';
import { placeKey, type ProblemBoard } from '../problems';
import type { JournalNotes } from '../use-journal-report';
import { Note } from './Note';
import { windowManagerLimits } from './WindowRow';

interface NoticesProps {
  board: ProblemBoard;
  journal: JournalNotes;
  /** Whether a tray host shows the program's icon; null while unknown. */
  trayHost: boolean | null;
  facts: DesktopFacts | null;
}

/** The places of the board whose messages belong to the page as a whole, in the order shown. */
const PAGE_PLACES = [placeKey.language, placeKey.lists, placeKey.app];

export function Notices({ board, journal, trayHost, facts }: NoticesProps) {
  const language = useContext(LanguageContext);
  const t = useTranslate();
  const wmLimits = windowManagerLimits(facts, t);
  return (
    <div class="notices">
      <Note
        own
        problem={
          journal.replayed > 0
            ? { kind: 'info', text: t('journalReplayed', { n: journal.replayed }), subject: '' }
            : undefined
        }
        onDismiss={journal.dismissReplayed}
      />
      <Note
        own
        problem={
          journal.problem
            ? { kind: 'error', text: t('journalOff', { reason: journal.problem }), subject: '' }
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
