// One message in its place: an error text exactly as it arrived, a short result, or a word of the page's own.
import { useContext } from 'preact/hooks';
import { LanguageContext, useTranslate } from '../language';
import { nativeText, type ShownText } from '../native-texts';
import type { Problem } from '../problems';
import { CloseIcon } from './Icons';

interface NoteProps {
  problem: Problem | undefined;
  /** Without it the note has no close button and stays while its cause lasts. */
  onDismiss?: () => void;
  /** Prefix the subject when the message is shown away from its row. */
  withSubject?: boolean;
  /** The text is the page's own, already in its language, and is shown as written; any other text
   * may have come from the native side and is put in the page's language. */
  own?: boolean;
  /** Marks the page's standing notes (data-note), so each can be told apart. */
  name?: string;
}

export function Note({ problem, onDismiss, withSubject, own, name }: NoteProps) {
  const language = useContext(LanguageContext);
  const t = useTranslate();
  if (!problem) return null;
  const shown: ShownText = own ? { text: problem.text } : nativeText(problem.text, language);
  const dismiss = t('dismiss');
  return (
    <div class={`note note-${problem.kind}`} role={problem.kind === 'error' ? 'alert' : 'status'} data-note={name}>
      <span class="note-text">
        {withSubject && problem.subject ? <strong class="note-subject">{problem.subject}</strong> : null}
        {shown.text}
        {shown.raw ? (
          <details class="note-raw">
            <summary>{t('rawDetails')}</summary>
            <code>{shown.raw}</code>
          </details>
        ) : null}
      </span>
      {onDismiss ? (
        <button type="button" class="icon-button note-dismiss" aria-label={dismiss} title={dismiss} onClick={onDismiss}>
          <CloseIcon size={14} />
        </button>
      ) : null}
    </div>
  );
}
