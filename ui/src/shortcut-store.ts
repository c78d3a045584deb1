// The user's program shortcuts as kept in localStorage between runs.
import { classKey, keyClass } from './grouping';
import { acceleratorText, eventText, parseChord, type Chord } from './shortcut-keys';

export const SHORTCUTS_KEY = 'lurvik.shortcuts';

export interface ProgramShortcut {
  /** The group key it acts on: an executable path, or `classKey(…)` for windows without a process. */
  target: string;
  accelerator: string;
  /** A combination the user chose in its place that could not be registered yet (another program
   * holds it): `accelerator` stays in effect until this one can take over. */
  waiting?: string;
}

/** As saved: executables the way every earlier page saved them; classes without a `programPath`,
 * so a page that knows only executables skips them instead of taking the class for a path. */
type SavedShortcut = ({ programPath: string } | { windowClass: string }) & { accelerator: string; waiting?: string };

export interface LoadedShortcuts {
  shortcuts: ProgramShortcut[];
  /** Entries that were present but unusable, so the page can say that something was dropped. */
  skipped: number;
}

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

function fromSaved(value: unknown): ProgramShortcut | null {
  if (typeof value !== 'object' || value === null) return null;
  const entry = value as Record<string, unknown>;
  if (typeof entry.accelerator !== 'string' || parseChord(entry.accelerator) === null) return null;
  const { programPath, windowClass } = entry;
  let target: string;
  if (typeof programPath === 'string' && programPath.startsWith('/') && windowClass === undefined) {
    target = programPath;
  } else if (typeof windowClass === 'string' && windowClass !== '' && programPath === undefined) {
    target = classKey(windowClass);
  } else {
    return null;
  }
  // A waiting combination that cannot be read is only a wish lost; the shortcut in effect stays.
  const waiting =
    typeof entry.waiting === 'string' && parseChord(entry.waiting) !== null && !sameChord(entry.waiting, entry.accelerator)
      ? entry.waiting
      : undefined;
  return waiting ? { target, accelerator: entry.accelerator, waiting } : { target, accelerator: entry.accelerator };
}

function toSaved({ target, accelerator, waiting }: ProgramShortcut): SavedShortcut {
  const windowClass = keyClass(target);
  const keys = waiting ? { accelerator, waiting } : { accelerator };
  return windowClass === null ? { programPath: target, ...keys } : { windowClass, ...keys };
}

export function loadShortcuts(storage: Storage): LoadedShortcuts {
  const raw = storage.getItem(SHORTCUTS_KEY);
  if (raw === null) return { shortcuts: [], skipped: 0 };
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return { shortcuts: [], skipped: 1 };
  }
  if (!Array.isArray(parsed)) return { shortcuts: [], skipped: 1 };
  let result: ProgramShortcut[] = [];
  let skipped = 0;
  for (const value of parsed) {
    let shortcut = fromSaved(value);
    if (!shortcut || conflictFor(result, parseChord(shortcut.accelerator)!, shortcut.target)) {
      skipped += 1;
      continue;
    }
    if (shortcut.waiting && conflictFor(result, parseChord(shortcut.waiting)!, shortcut.target)) {
      shortcut = { target: shortcut.target, accelerator: shortcut.accelerator };
    }
    result = withShortcut(result, shortcut);
  }
  return { shortcuts: result, skipped };
}

export function saveShortcuts(storage: Storage, shortcuts: readonly ProgramShortcut[]): void {
  storage.setItem(SHORTCUTS_KEY, JSON.stringify(shortcuts.map(toSaved)));
}

/** Two texts name the same combination when the facility would report them alike. */
export function sameChord(a: string, b: string): boolean {
  const left = parseChord(a);
  const right = parseChord(b);
  return left !== null && right !== null && eventText(left) === eventText(right);
}

/** Another program that already owns this combination, in effect or waiting to be. */
export function conflictFor(
  shortcuts: readonly ProgramShortcut[],
  chord: Chord,
  target: string,
): ProgramShortcut | undefined {
  const text = acceleratorText(chord);
  return shortcuts.find(
    (s) => s.target !== target && (sameChord(s.accelerator, text) || (s.waiting !== undefined && sameChord(s.waiting, text))),
  );
}

/** One entry per program: a new one takes the place of the old. */
export function withShortcut(
  shortcuts: readonly ProgramShortcut[],
  shortcut: ProgramShortcut,
): ProgramShortcut[] {
  const index = shortcuts.findIndex((s) => s.target === shortcut.target);
  if (index < 0) return [...shortcuts, shortcut];
  return shortcuts.map((s, i) => (i === index ? shortcut : s));
}
