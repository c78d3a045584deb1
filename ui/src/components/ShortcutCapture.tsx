// The field that records a key combination as the user presses it.
import { useEffect, useRef, useState } from 'preact/hooks';
import * as api from '../api';
import { useTranslate } from '../language';
import { captureKey, chordLabel, type Chord } from '../shortcut-keys';

interface ShortcutCaptureProps {
  id: string;
  chord: Chord | null;
  describedBy: string;
  onChord(chord: Chord | null): void;
  onRefused(chord: Chord | null): void;
}

/** While it listens (from the focus or a click until Escape, the focus leaving or the first whole
 * press; not when the focus only comes back with the window, nor while another window is active) the native side holds the keyboard for the window, so that a combination the desktop
 * has taken for itself reaches the field instead of firing there. Without a native side, or when
 * the hold is refused, the field still records what reaches it. */
export function ShortcutCapture({ id, chord, describedBy, onChord, onRefused }: ShortcutCaptureProps) {
  const t = useTranslate();
  const [active, setActive] = useState(false);
  const [partial, setPartial] = useState<Chord | null>(null);
  // Shown on the field as data-keyboard="held" once the native side has the keyboard.
  const [held, setHeld] = useState(false);
  const holding = useRef(false);
  // The field keeps its focus while the whole window is away, and gets it again when the window comes
  // back (just after the window's own focus event): that is no new wish to record, and listening
  // then would swallow the user's shortcuts. Nor is a focus given while another window is active.
  const windowReturning = useRef(false);
  useEffect(() => {
    const returning = () => {
      windowReturning.current = true;
      setTimeout(() => (windowReturning.current = false), 0);
    };
    window.addEventListener('focus', returning);
    return () => window.removeEventListener('focus', returning);
  }, []);

  const listen = () => {
    setActive(true);
    if (holding.current || !api.hasBridge()) return;
    holding.current = true;
    api.holdKeyboard().then(
      () => setHeld(holding.current),
      () => undefined,
    );
  };
  const stopListening = () => {
    setActive(false);
    setPartial(null);
    if (!holding.current) return;
    holding.current = false;
    setHeld(false);
    void api.releaseKeyboard().catch(() => undefined);
  };

  const shown = partial ? `${chordLabel(partial)} + …` : chord ? chordLabel(chord) : '';

  return (
    <input
      id={id}
      class={`capture${active ? ' is-active' : ''}`}
      type="text"
      readOnly
      value={shown}
      placeholder={active ? t('shortcutCaptureActive') : t('shortcutCaptureIdle')}
      aria-describedby={describedBy}
      data-keyboard={held ? 'held' : undefined}
      onFocus={() => {
        if (document.hasFocus() && !windowReturning.current) listen();
      }}
      onMouseDown={listen}
      onBlur={stopListening}
      onKeyUp={(e) => {
        if (!e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey) setPartial(null);
      }}
      onKeyDown={(e) => {
        const capture = captureKey(e);
        if (capture.kind === 'pass') return;
        // Every other key belongs to the field: F5 or Ctrl+F here is a shortcut being chosen.
        e.preventDefault();
        e.stopPropagation();
        if (capture.kind === 'partial') {
          const down = capture.held;
          setPartial(down.shift || down.control || down.alt || down.super ? down : null);
          return;
        }
        // One whole press ends the listening; a click on the field listens again.
        stopListening();
        switch (capture.kind) {
          case 'clear':
            onChord(null);
            break;
          case 'needs-modifier':
            onRefused(capture.chord);
            break;
          case 'chord':
            onChord(capture.chord);
            break;
        }
      }}
    />
  );
}
