// What the page knows about the desktop: its facts (read on start, show and asked-for refresh) and each listed window's details.
import { useCallback, useEffect, useState } from 'preact/hooks';
import * as api from './api';

export type DetailsById = Record<string, api.WindowDetails>;

/** Rows and group headings show icons at this size (CSS pixels, doubled for sharp screens). */
export const ICON_SIZE = 32;

/** The facts are read at start and again when `recheckFacts` is called (on showing the window and
 * on a refresh the user asks for), since a compositor or window manager may have started or gone
 * since; not on every listing, which follows each change of the desktop's windows. */
export function useDesktop(windowIds: readonly string[]) {
  const [facts, setFacts] = useState<api.DesktopFacts | null>(null);
  const [details, setDetails] = useState<DetailsById>({});
  const [factsRound, setFactsRound] = useState(0);
  const recheckFacts = useCallback(() => setFactsRound((n) => n + 1), []);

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
  }, [factsRound]);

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

  return { facts, details, recheckFacts };
}

/** A window's own icon, else its application's; undefined while unknown or when it has neither. */
export function windowIcon(details: api.WindowDetails | undefined): string | undefined {
  return details?.icon ?? details?.app?.icon ?? undefined;
}
