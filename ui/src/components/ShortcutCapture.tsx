// The field that records a key combination as the user presses it.
import { useState } from 'preact/hooks';
import { useTranslate } from '../language';
import { captureKey, chordLabel, type Chord } from '../shortcut-keys';

interface ShortcutCaptureProps {
  id: string;
  chord: Chord | null;
  describedBy: string;
  onChord(chord: Chord | null): void;
  onRefused(chord: Chord | null): void;
}

export function ShortcutCapture({ id, chord, describedBy, onChord, onRefused }: ShortcutCaptureProps) {
  const t = useTranslate();
  const [active, setActive] = useState(false);
  const [partial, setPartial] = useState<Chord | null>(null);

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
      onFocus={() => setActive(true)}
      onBlur={() => {
        setActive(false);
        setPartial(null);
      }}
      onKeyUp={(e) => {
        if (!e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey) setPartial(null);
      }}
      onKeyDown={(e) => {
        const capture = captureKey(e);
        if (capture.kind === 'pass') return;
        // Every other key belongs to the field: F5 or Ctrl+F here is a shortcut being chosen.
        e.preventDefault();
        e.stopPropagation();
        switch (capture.kind) {
          case 'cancel':
            setPartial(null);
            break;
          case 'clear':
            setPartial(null);
            onChord(null);
            break;
          case 'partial':
            setPartial(capture.held.shift || capture.held.control || capture.held.alt || capture.held.super ? capture.held : null);
            break;
          case 'needs-modifier':
            setPartial(null);
            onRefused(capture.chord);
            break;
          case 'chord':
            setPartial(null);
            onChord(capture.chord);
            break;
        }
      }}
    />
  );
}
