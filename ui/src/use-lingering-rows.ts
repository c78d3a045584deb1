// Rows just hidden from the open windows keep their place for a few seconds, so the rows below do
// not move up under the pointer; they go once the pointer leaves the list or the time runs out.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { WindowRecord } from './api';

const LINGER_MS = 4000;

interface Lingering {
  /** The list's order when the first of them was hidden. */
  order: string[];
  windows: Map<string, WindowRecord>;
}

export interface LingeringRows {
  /** The listed windows with the lingering ones back in their places. */
  visible: WindowRecord[];
  isLingering(id: string): boolean;
  linger(window: WindowRecord): void;
  /** Drops one lingering row, as its hiding is being undone. */
  forget(id: string): void;
  release(): void;
  active: boolean;
}

export function useLingeringRows(listed: WindowRecord[]): LingeringRows {
  const [lingering, setLingering] = useState<Lingering | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const release = () => {
    clearTimeout(timer.current);
    setLingering(null);
  };
  const linger = (window: WindowRecord) => {
    setLingering((current) => ({
      order: current?.order ?? listed.map((w) => w.id),
      windows: new Map(current?.windows ?? []).set(window.id, window),
    }));
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setLingering(null), LINGER_MS);
  };
  const forget = (id: string) =>
    setLingering((current) => {
      if (!current) return current;
      const windows = new Map(current.windows);
      windows.delete(id);
      return { ...current, windows };
    });

  const listedIds = useMemo(() => new Set(listed.map((w) => w.id)), [listed]);
  const visible = useMemo(() => {
    if (!lingering) return listed;
    const byId = new Map(listed.map((w) => [w.id, w]));
    const kept = lingering.order.flatMap((id) => {
      const found = byId.get(id) ?? lingering.windows.get(id);
      return found ? [found] : [];
    });
    const known = new Set(lingering.order);
    return [...kept, ...listed.filter((w) => !known.has(w.id))];
  }, [listed, lingering]);

  return { visible, isLingering: (id) => !listedIds.has(id), linger, forget, release, active: lingering !== null };
}
