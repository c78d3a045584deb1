// One message in its place: an error text exactly as it arrived, or a short result.
import { useContext } from 'preact/hooks';
import { LanguageContext } from '../language';
import { nativeText } from '../native-texts';
import type { Problem } from '../problems';
import { TEXTS } from '../texts';
import { CloseIcon } from './Icons';

interface NoteProps {
  problem: Problem | undefined;
  dismissLabel: string;
  onDismiss: () => void;
  /** Prefix the subject when the message is shown away from its row. */
  withSubject?: boolean;
}

export function Note({ problem, dismissLabel, onDismiss, withSubject }: NoteProps) {
  const language = useContext(LanguageContext);
  if (!problem) return null;
  const shown = nativeText(problem.text, language);
  return (
    <div class={`note note-${problem.kind}`} role={problem.kind === 'error' ? 'alert' : 'status'}>
      <span class="note-text">
        {withSubject && problem.subject ? <strong class="note-subject">{problem.subject}</strong> : null}
        {shown.text}
        {shown.raw ? (
          <details class="note-raw">
            <summary>{TEXTS[language].rawDetails}</summary>
            <code>{shown.raw}</code>
          </details>
        ) : null}
      </span>
      <button type="button" class="icon-button note-dismiss" aria-label={dismissLabel} title={dismissLabel} onClick={onDismiss}>
        <CloseIcon size={14} />
      </button>
    </div>
  );
}
