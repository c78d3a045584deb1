// Grouping of window records by the program that owns them: its executable, or, for windows
// without a process, their WM_CLASS.
import type { WindowDetails, WindowRecord } from './api';

export interface ProgramGroup {
  /** Full executable path; empty for windows whose program could not be read. */
  path: string;
  /** What identifies the group: the path, "class:<WM_CLASS>" for windows without a process, or empty. */
  key: string;
  /** The installed application's name, else the executable's file name or the class; empty when unknown. */
  name: string;
  /** The window class that groups windows without a process. */
  windowClass?: string;
  /** A data URL of the application's (or else its first window's) icon. */
  icon?: string;
  windows: WindowRecord[];
}

export function programName(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  const slash = trimmed.lastIndexOf('/');
  return slash < 0 ? trimmed : trimmed.slice(slash + 1);
}

/** The class that names a window without a process: WM_CLASS's class, else its instance. */
export function windowClassOf(described: WindowDetails | undefined): string | undefined {
  return described?.wm_class?.class || described?.wm_class?.instance || undefined;
}

const CLASS_PREFIX = 'class:';

/** The key of the group of windows without a process that share a class. Executable paths
 * always start with "/", so the two kinds of key never meet. */
export const classKey = (windowClass: string): string => `${CLASS_PREFIX}${windowClass}`;

/** The class a group key stands for; null for an executable's key. */
export function keyClass(key: string): string | null {
  return key.startsWith(CLASS_PREFIX) ? key.slice(CLASS_PREFIX.length) : null;
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

/** Groups keep the windows in the order the native side listed them (by title); the groups
 * themselves go by name, with the unknown program last, so a program stays in place when its
 * windows' titles change. */
export function groupByProgram(
  windows: readonly WindowRecord[],
  details: Readonly<Record<string, WindowDetails>> = {},
): ProgramGroup[] {
  const byKey = new Map<string, ProgramGroup>();
  for (const window of windows) {
    const described = details[window.id];
    const windowClass = window.program_path ? undefined : windowClassOf(described);
    const key = window.program_path || (windowClass ? classKey(windowClass) : '');
    let group = byKey.get(key);
    if (!group) {
      group = {
        path: window.program_path,
        key,
        name: described?.app?.name || (window.program_path ? programName(window.program_path) : windowClass ?? ''),
        windowClass,
        windows: [],
      };
      byKey.set(key, group);
    }
    group.icon ??= described?.app?.icon ?? described?.icon ?? undefined;
    group.windows.push(window);
  }
  return [...byKey.values()].sort((a, b) => {
    if (!a.key || !b.key) return Number(!a.key) - Number(!b.key);
    return collator.compare(a.name, b.name) || collator.compare(a.key, b.key);
  });
}
