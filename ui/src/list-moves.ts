// The two lists as the page holds them, and rows moving between them before the next listing.
import type { WindowRecord } from './api';

export interface Listing {
  windows: WindowRecord[] | null;
  hidden: WindowRecord[] | null;
}

/** Which list the rows go to. */
export type Toward = 'hidden' | 'windows';

const byTitle = (a: WindowRecord, b: WindowRecord) => {
  const x = a.title.toLowerCase();
  const y = b.title.toLowerCase();
  return x < y ? -1 : x > y ? 1 : 0;
};

/** Moves the rows with these ids into the other list, in its title order; a list not yet loaded
 * stays unloaded. */
export function moveRows(listing: Listing, ids: ReadonlySet<string>, toward: Toward): Listing {
  const from = toward === 'hidden' ? listing.windows : listing.hidden;
  const to = toward === 'hidden' ? listing.hidden : listing.windows;
  const leaving = (from ?? []).filter((w) => ids.has(w.id));
  const rest = from && from.filter((w) => !ids.has(w.id));
  const joined = to && [...to.filter((w) => !ids.has(w.id)), ...leaving].sort(byTitle);
  return toward === 'hidden' ? { windows: rest, hidden: joined } : { windows: joined, hidden: rest };
}
