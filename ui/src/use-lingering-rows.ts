// Rows just hidden from the open windows keep their place for a few seconds, so the rows below do
// not move up under the pointer; they go once the pointer leaves the list or the time runs out. A
// program hidden as a whole keeps its group in place the same way.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { WindowRecord } from './api';

const LINGER_MS = 4000;

interface Lingering {
  /** The list's order when the first of them was hidden. */
  order: string[];
  windows: Map<string, WindowRecord>;
  /** The groups hidden as a whole, by key, with the ids of their windows. */
  groups: Map<string, string[]>;
}

export interface LingeringRows {
  /** The listed windows with the lingering ones back in their places. */
  visible: WindowRecord[];
  isLingering(id: string): boolean;
  linger(window: WindowRecord): void;
  /** Keeps a program's windows in place as one group hidden together. */
  lingerGroup(key: string, windows: readonly WindowRecord[]): void;
  /** The ids of a group hidden as a whole that have left the list; empty for any other group. */
  goneOfGroup(key: string): string[];
  /** Drops one lingering row, as its hiding is being undone. */
  forget(id: string): void;
  /** Drops a group hidden as a whole, as its hiding is being undone. */
  forgetGroup(key: string): void;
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
  const add = (windows: readonly WindowRecord[], group?: string) => {
    setLingering((current) => {
      const kept = new Map(current?.windows ?? []);
      for (const window of windows) kept.set(window.id, window);
      const groups = new Map(current?.groups ?? []);
      if (group !== undefined) groups.set(group, windows.map((w) => w.id));
      // Windows listed since the first of them went are kept too, after the others.
      const order = current ? [...current.order, ...listed.map((w) => w.id).filter((id) => !current.order.includes(id))] : listed.map((w) => w.id);
      return { order, windows: kept, groups };
    });
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setLingering(null), LINGER_MS);
  };
  const linger = (window: WindowRecord) => add([window]);
  const lingerGroup = (key: string, windows: readonly WindowRecord[]) => add(windows, key);
  const forget = (id: string) =>
    setLingering((current) => {
      if (!current) return current;
      const windows = new Map(current.windows);
      windows.delete(id);
      return { ...current, windows };
    });
  const forgetGroup = (key: string) =>
    setLingering((current) => {
      const ids = current?.groups.get(key);
      if (!current || !ids) return current;
      const windows = new Map(current.windows);
      for (const id of ids) windows.delete(id);
      const groups = new Map(current.groups);
      groups.delete(key);
      return { ...current, windows, groups };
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

  const goneOfGroup = (key: string) => (lingering?.groups.get(key) ?? []).filter((id) => !listedIds.has(id));

  return {
    visible,
    isLingering: (id) => !listedIds.has(id),
    linger,
    lingerGroup,
    goneOfGroup,
    forget,
    forgetGroup,
    release,
    active: lingering !== null,
  };
}
