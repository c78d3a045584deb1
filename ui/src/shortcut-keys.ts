// Global shortcut key combinations: capture from key presses, and their three text forms.

/** A key combination: the modifiers held and the key, named as KeyboardEvent.code names it. */
export interface Chord {
  shift: boolean;
  control: boolean;
  alt: boolean;
  super: boolean;
  code: string;
}

/** The parts of a KeyboardEvent that capture looks at. */
export interface KeyInput {
  code: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

export type Capture =
  /** Tab moves the focus on, as everywhere else. */
  | { kind: 'pass' }
  | { kind: 'cancel' }
  | { kind: 'clear' }
  /** Only modifiers are down so far; `held` shows them while the user goes on. */
  | { kind: 'partial'; held: Chord }
  /** A plain key would be taken from every other program on the desktop. */
  | { kind: 'needs-modifier'; chord: Chord }
  | { kind: 'chord'; chord: Chord };

const MODIFIER_CODES = new Set([
  'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
  'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'AltGraph', 'CapsLock', 'NumLock', 'ScrollLock',
  'Fn', 'FnLock',
]);

const FUNCTION_KEY = /^F([1-9]|1[0-9]|2[0-4])$/;

function held(input: KeyInput): Omit<Chord, 'code'> {
  return { shift: input.shiftKey, control: input.ctrlKey, alt: input.altKey, super: input.metaKey };
}

export function captureKey(input: KeyInput): Capture {
  const mods = held(input);
  const anyModifier = mods.shift || mods.control || mods.alt || mods.super;
  if (input.code === 'Tab' && !mods.control && !mods.alt && !mods.super) return { kind: 'pass' };
  if (!anyModifier && input.code === 'Escape') return { kind: 'cancel' };
  if (!anyModifier && (input.code === 'Backspace' || input.code === 'Delete')) return { kind: 'clear' };
  if (input.code === '' || input.code === 'Unidentified' || MODIFIER_CODES.has(input.code)) {
    return { kind: 'partial', held: { ...mods, code: '' } };
  }
  const chord: Chord = { ...mods, code: input.code };
  if (!mods.control && !mods.alt && !mods.super && !FUNCTION_KEY.test(input.code)) {
    return { kind: 'needs-modifier', chord };
  }
  return { kind: 'chord', chord };
}

type Modifier = keyof Omit<Chord, 'code'>;

/** Each text form names the modifiers held in its own order and words. */
function modifierWords(chord: Chord, words: Array<[Modifier, string]>): string[] {
  return words.filter(([modifier]) => chord[modifier]).map(([, word]) => word);
}

const FACILITY_WORDS: Array<[Modifier, string]> = [
  ['shift', 'Shift'],
  ['control', 'Control'],
  ['alt', 'Alt'],
  ['super', 'Super'],
];

/** The usual desktop order. */
const LABEL_WORDS: Array<[Modifier, string]> = [
  ['control', 'Ctrl'],
  ['alt', 'Alt'],
  ['shift', 'Shift'],
  ['super', 'Super'],
];

/** The text the global-shortcut facility registers. */
export function acceleratorText(chord: Chord): string {
  return [...modifierWords(chord, FACILITY_WORDS), chord.code].join('+');
}

/** The text the facility puts in its events for this chord: the same, with the modifiers in
 * lower case. */
export function eventText(chord: Chord): string {
  return [...modifierWords(chord, FACILITY_WORDS).map((word) => word.toLowerCase()), chord.code].join('+');
}

const MODIFIER_NAMES: Record<string, Modifier> = {
  shift: 'shift',
  control: 'control',
  ctrl: 'control',
  alt: 'alt',
  super: 'super',
};

/** Reads either text form back; null for anything that is not one modifier list and one key. */
export function parseChord(text: string): Chord | null {
  const parts = text.split('+');
  const code = parts.pop() ?? '';
  if (!/^[A-Za-z][A-Za-z0-9]*$/.test(code) || MODIFIER_CODES.has(code)) return null;
  const chord: Chord = { shift: false, control: false, alt: false, super: false, code };
  for (const part of parts) {
    const modifier = MODIFIER_NAMES[part.toLowerCase()];
    if (!modifier || chord[modifier]) return null;
    chord[modifier] = true;
  }
  return chord;
}

const KEY_LABELS: Record<string, string> = {
  ArrowUp: '↑', ArrowDown: '↓', ArrowLeft: '←', ArrowRight: '→',
  Escape: 'Esc', Backquote: '`', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']',
  Backslash: '\\', Semicolon: ';', Quote: "'", Comma: ',', Period: '.', Slash: '/',
  PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
};

function keyLabel(code: string): string {
  if (/^Key[A-Z]$/.test(code)) return code.slice(3);
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  if (/^Numpad[0-9]$/.test(code)) return `Num ${code.slice(6)}`;
  return KEY_LABELS[code] ?? code;
}

/** How the combination is shown to the user. */
export function chordLabel(chord: Chord): string {
  const key = chord.code ? [keyLabel(chord.code)] : [];
  return [...modifierWords(chord, LABEL_WORDS), ...key].join(' + ');
}

/** A sentence that quotes combinations in the facility's form (“control+alt+KeyU”), with each of
 * them in the form the rows show (“Ctrl + Alt + U”). */
export function withChordLabels(text: string): string {
  return text.replace(/“([^“”\s]+)”/g, (quoted, inner: string) => {
    const chord = parseChord(inner);
    return chord ? `“${chordLabel(chord)}”` : quoted;
  });
}
