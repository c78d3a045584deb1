// The user's program shortcuts as kept in localStorage between runs.
import { classKey, keyClass } from './grouping';
import { acceleratorText, eventText, parseChord, type Chord } from './shortcut-keys';

export const SHORTCUTS_KEY = 'lurvik.shortcuts';

export interface ProgramShortcut {
  /** The group key it acts on: an executable path, or `classKey(…)` for windows without a process. */
  target: string;
  accelerator: string;
}

/** As saved: executables the way every earlier page saved them; classes without a `programPath`,
 * so a page that knows only executables skips them instead of taking the class for a path. */
type SavedShortcut = { programPath: string; accelerator: string } | { windowClass: string; accelerator: string };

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
  if (typeof programPath === 'string' && programPath.startsWith('/') && windowClass === undefined) {
    return { target: programPath, accelerator: entry.accelerator };
  }
  if (typeof windowClass === 'string' && windowClass !== '' && programPath === undefined) {
    return { target: classKey(windowClass), accelerator: entry.accelerator };
  }
  return null;
}

function toSaved({ target, accelerator }: ProgramShortcut): SavedShortcut {
  const windowClass = keyClass(target);
  return windowClass === null ? { programPath: target, accelerator } : { windowClass, accelerator };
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
    const shortcut = fromSaved(value);
    if (!shortcut || conflictFor(result, parseChord(shortcut.accelerator)!, shortcut.target)) {
      skipped += 1;
      continue;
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

/** Another program that already owns this combination. */
export function conflictFor(
  shortcuts: readonly ProgramShortcut[],
  chord: Chord,
  target: string,
): ProgramShortcut | undefined {
  const text = acceleratorText(chord);
  return shortcuts.find((s) => s.target !== target && sameChord(s.accelerator, text));
}

/** One shortcut per program: a new one takes the place of the old. */
export function withShortcut(
  shortcuts: readonly ProgramShortcut[],
  shortcut: ProgramShortcut,
): ProgramShortcut[] {
  const index = shortcuts.findIndex((s) => s.target === shortcut.target);
  if (index < 0) return [...shortcuts, shortcut];
  return shortcuts.map((s, i) => (i === index ? shortcut : s));
}
