// Grouping of window records by the program that owns them.
import type { WindowRecord } from './api';

export interface ProgramGroup {
  /** Full executable path; empty for windows whose program could not be read. */
  path: string;
  /** The executable's file name, or empty when the path is unknown. */
  name: string;
  windows: WindowRecord[];
}

export function programName(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  const slash = trimmed.lastIndexOf('/');
  return slash < 0 ? trimmed : trimmed.slice(slash + 1);
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

/** Groups keep the windows in the order the native side listed them (by title); the groups
 * themselves go by program name, with the unknown program last, so a program stays in place
 * when its windows' titles change. */
export function groupByProgram(windows: readonly WindowRecord[]): ProgramGroup[] {
  const byPath = new Map<string, ProgramGroup>();
  for (const window of windows) {
    let group = byPath.get(window.program_path);
    if (!group) {
      group = { path: window.program_path, name: programName(window.program_path), windows: [] };
      byPath.set(window.program_path, group);
    }
    group.windows.push(window);
  }
  return [...byPath.values()].sort((a, b) => {
    if (!a.path || !b.path) return Number(!a.path) - Number(!b.path);
    return collator.compare(a.name, b.name) || collator.compare(a.path, b.path);
  });
}
