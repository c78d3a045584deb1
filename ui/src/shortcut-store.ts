// The user's program shortcuts as kept in localStorage between runs.
import { acceleratorText, eventText, parseChord, type Chord } from './shortcut-keys';

export const SHORTCUTS_KEY = 'lurvik.shortcuts';

export interface ProgramShortcut {
  programPath: string;
  accelerator: string;
}

export interface LoadedShortcuts {
  shortcuts: ProgramShortcut[];
  /** Entries that were present but unusable, so the page can say that something was dropped. */
  skipped: number;
}

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem'>;

function usable(value: unknown): value is ProgramShortcut {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.programPath === 'string' &&
    entry.programPath !== '' &&
    typeof entry.accelerator === 'string' &&
    parseChord(entry.accelerator) !== null
  );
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
    if (!usable(value) || conflictFor(result, parseChord(value.accelerator)!, value.programPath)) {
      skipped += 1;
      continue;
    }
    result = withShortcut(result, { programPath: value.programPath, accelerator: value.accelerator });
  }
  return { shortcuts: result, skipped };
}

export function saveShortcuts(storage: Storage, shortcuts: readonly ProgramShortcut[]): void {
  storage.setItem(SHORTCUTS_KEY, JSON.stringify(shortcuts));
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
  programPath: string,
): ProgramShortcut | undefined {
  const text = acceleratorText(chord);
  return shortcuts.find((s) => s.programPath !== programPath && sameChord(s.accelerator, text));
}

/** One shortcut per program: a new one takes the place of the old. */
export function withShortcut(
  shortcuts: readonly ProgramShortcut[],
  shortcut: ProgramShortcut,
): ProgramShortcut[] {
  const index = shortcuts.findIndex((s) => s.programPath === shortcut.programPath);
  if (index < 0) return [...shortcuts, shortcut];
  return shortcuts.map((s, i) => (i === index ? shortcut : s));
}
