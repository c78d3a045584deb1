// The search field's matching of windows by title and program path, and the workspace filter.
import type { WindowRecord } from './api';

function terms(query: string): string[] {
  return query.toLocaleLowerCase().split(/\s+/).filter(Boolean);
}

/** Every word of the query must appear in the title or the program path, in any case. */
export function filterWindows(windows: readonly WindowRecord[], query: string): WindowRecord[] {
  const wanted = terms(query);
  if (wanted.length === 0) return [...windows];
  return windows.filter((window) => {
    const haystack = `${window.title}\n${window.program_path}`.toLocaleLowerCase();
    return wanted.every((term) => haystack.includes(term));
  });
}

/** The windows on the workspace the user is on, those on every workspace (desktop null) included.
 * Without a known current workspace nothing is left out. */
export function onWorkspace(windows: readonly WindowRecord[], current: number | null): WindowRecord[] {
  if (current === null) return [...windows];
  return windows.filter((window) => window.desktop === null || window.desktop === current);
}
