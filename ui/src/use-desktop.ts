// What the page knows about the desktop: its facts (read with each listing) and each listed window's details.
import { useEffect, useState } from 'preact/hooks';
import * as api from './api';

export type DetailsById = Record<string, api.WindowDetails>;

/** Rows and group headings show icons at this size (CSS pixels, doubled for sharp screens). */
export const ICON_SIZE = 32;

/** `listing` changes whenever the lists were read again; the facts are read again with them, since
 * a compositor or window manager may have started or gone since. */
export function useDesktop(windowIds: readonly string[], listing: unknown) {
  const [facts, setFacts] = useState<api.DesktopFacts | null>(null);
  const [details, setDetails] = useState<DetailsById>({});

  useEffect(() => {
    if (!api.hasBridge()) return;
    let current = true;
    api.desktopFacts().then(
      (found) => current && setFacts((known) => (JSON.stringify(known) === JSON.stringify(found) ? known : found)),
      () => current && setFacts(null),
    );
    return () => {
      current = false;
    };
  }, [listing]);

  const missing = windowIds.filter((id) => !(id in details));
  const key = missing.join(',');
  useEffect(() => {
    if (!api.hasBridge() || missing.length === 0) return;
    let current = true;
    // The native side caches by window id, so asking again for known windows is cheap; only new ones are asked.
    api.describeWindows(missing, ICON_SIZE).then(
      (found) => {
        if (!current) return;
        setDetails((known) => {
          const next = { ...known };
          for (const d of found) next[d.id] = d;
          return next;
        });
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return { facts, details };
}

/** A window's own icon, else its application's; undefined while unknown or when it has neither. */
export function windowIcon(details: api.WindowDetails | undefined): string | undefined {
  return details?.icon ?? details?.app?.icon ?? undefined;
}
