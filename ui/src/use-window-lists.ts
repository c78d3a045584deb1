// The two window lists, kept fresh, and every action on them with immediate local feedback.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import * as api from './api';
import type { WindowRecord } from './api';
import type { ProgramGroup } from './grouping';
import { placeKey, type ProblemBoard } from './problems';
import { RefreshCoordinator } from './refresh-coordinator';
import type { Translate } from './language';

interface Listing {
  windows: WindowRecord[] | null;
  hidden: WindowRecord[] | null;
}

type Settled<T> = { ok: true; value: T } | { ok: false; text: string };

const settle = <T,>(promise: Promise<T>): Promise<Settled<T>> =>
  promise.then(
    (value) => ({ ok: true as const, value }),
    (reason: unknown) => ({ ok: false as const, text: api.errorText(reason) }),
  );

const byTitle = (a: WindowRecord, b: WindowRecord) => {
  const x = a.title.toLowerCase();
  const y = b.title.toLowerCase();
  return x < y ? -1 : x > y ? 1 : 0;
};

function moved(from: WindowRecord[] | null, to: WindowRecord[] | null, ids: ReadonlySet<string>) {
  const leaving = (from ?? []).filter((w) => ids.has(w.id));
  return {
    from: from && from.filter((w) => !ids.has(w.id)),
    to: to && [...to.filter((w) => !ids.has(w.id)), ...leaving].sort(byTitle),
  };
}

export interface WindowLists extends Listing {
  refreshing: boolean;
  /** Ids and program paths with an action on the way; their rows are already out of sight. */
  pending: ReadonlySet<string>;
  topmost: Readonly<Record<string, boolean>>;
  appliedOpacity: Readonly<Record<string, number>>;
  refresh(): Promise<void>;
  refreshNow(): Promise<void>;
  hide(window: WindowRecord): Promise<void>;
  restore(window: WindowRecord): Promise<void>;
  hideProgram(group: ProgramGroup): Promise<void>;
  showProgram(group: ProgramGroup): Promise<void>;
  restoreEverything(groups: ProgramGroup[]): Promise<void>;
  setTopmost(window: WindowRecord, topmost: boolean): Promise<void>;
  opacityApplied(window: WindowRecord, value: number): void;
  restoreOpacity(window: WindowRecord): Promise<void>;
  /** For actions elsewhere (shortcuts) that change the lists. */
  changedElsewhere(): void;
}

export function useWindowLists(board: ProblemBoard, t: Translate): WindowLists {
  const [listing, setListing] = useState<Listing>({ windows: null, hidden: null });
  const [refreshing, setRefreshing] = useState(false);
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const [topmost, setTopmostState] = useState<Record<string, boolean>>({});
  const [appliedOpacity, setAppliedOpacity] = useState<Record<string, number>>({});
  const { report, clear } = board;
  const translate = useRef(t);
  translate.current = t;

  const coordinator = useMemo(
    () =>
      new RefreshCoordinator(
        () => Promise.all([settle(api.listWindows()), settle(api.listHiddenWindows())]),
        ([windows, hidden]) => {
          setListing((current) => ({
            windows: windows.ok ? windows.value : current.windows,
            hidden: hidden.ok ? hidden.value : current.hidden,
          }));
          const failure = !windows.ok ? windows.text : !hidden.ok ? hidden.text : null;
          if (failure === null) clear(placeKey.lists);
          else report(placeKey.lists, { kind: 'error', text: failure, subject: '' });
        },
      ),
    [report, clear],
  );

  const refresh = useCallback(() => coordinator.request(), [coordinator]);

  /** The user asked: the button turns until the lists are in; the two-second refreshes stay
   * quiet so the header does not twitch. */
  const refreshNow = useCallback(async () => {
    setRefreshing(true);
    try {
      await coordinator.request();
    } finally {
      setRefreshing(false);
    }
  }, [coordinator]);

  const changedElsewhere = useCallback(() => {
    coordinator.noteChange();
    void refresh();
  }, [coordinator, refresh]);

  /** Runs one action with its keys out of sight, then asks for fresh lists either way. The
   * local move happens in the same step that brings the keys back into sight, so a row never
   * flashes back between the two. */
  const act = useCallback(
    async <T,>(
      keys: string[],
      place: string,
      subject: string,
      run: () => Promise<T>,
      succeeded: (value: T) => void,
    ): Promise<void> => {
      coordinator.noteChange();
      clear(place);
      setPending((current) => new Set([...current, ...keys]));
      const result = await settle(run());
      if (result.ok) succeeded(result.value);
      else report(place, { kind: 'error', text: result.text, subject });
      setPending((current) => new Set([...current].filter((k) => !keys.includes(k))));
      changedElsewhere();
    },
    [coordinator, clear, report, changedElsewhere],
  );

  const hide = useCallback(
    (window: WindowRecord) =>
      act([window.id], placeKey.window(window.id), window.title, () => api.hideWindow(window.id), () =>
        setListing((l) => {
          const m = moved(l.windows, l.hidden, new Set([window.id]));
          return { windows: m.from, hidden: m.to };
        }),
      ),
    [act],
  );

  const restore = useCallback(
    (window: WindowRecord) =>
      act([window.id], placeKey.hiddenWindow(window.id), window.title, () => api.restoreHiddenWindow(window.id), () =>
        setListing((l) => {
          const m = moved(l.hidden, l.windows, new Set([window.id]));
          return { windows: m.to, hidden: m.from };
        }),
      ),
    [act],
  );

  const reportCount = useCallback(
    (place: string, subject: string, count: number, total: number, shown: boolean) => {
      if (count >= total) return;
      const text =
        count === 0
          ? translate.current(shown ? 'noneShown' : 'noneHidden')
          : translate.current(shown ? 'partialShow' : 'partialHide', { n: count, total });
      report(place, { kind: 'info', text, subject });
    },
    [report],
  );

  const hideProgram = useCallback(
    (group: ProgramGroup) => {
      const place = placeKey.program(group.key);
      const ids = group.windows.map((w) => w.id);
      // Windows without a process have no path to name them by, so they go one at a time.
      const call = group.path ? () => api.hideProgramWindows(group.path) : () => api.eachWindow(ids, api.hideWindow);
      return act(ids, place, group.name, call, (count) => {
        setListing((l) => {
          const m = moved(l.windows, l.hidden, new Set(ids));
          return { windows: m.from, hidden: m.to };
        });
        reportCount(place, group.name, count, ids.length, false);
      });
    },
    [act, reportCount],
  );

  const showProgram = useCallback(
    (group: ProgramGroup) => {
      const place = placeKey.hiddenProgram(group.key);
      const ids = group.windows.map((w) => w.id);
      const call = group.path ? () => api.showProgramWindows(group.path) : () => api.eachWindow(ids, api.restoreHiddenWindow);
      return act(ids, place, group.name, call, (count) => {
        setListing((l) => {
          const m = moved(l.hidden, l.windows, new Set(ids));
          return { windows: m.to, hidden: m.from };
        });
        reportCount(place, group.name, count, ids.length, true);
      });
    },
    [act, reportCount],
  );

  /** One call per program rather than per window; each program reports its own shortfall or
   * failure beside its heading. */
  const restoreEverything = useCallback(
    async (groups: ProgramGroup[]) => {
      await Promise.all(groups.map((g) => showProgram(g)));
    },
    [showProgram],
  );

  const setTopmost = useCallback(
    async (window: WindowRecord, value: boolean) => {
      const place = placeKey.window(window.id);
      clear(place);
      coordinator.noteChange();
      setTopmostState((s) => ({ ...s, [window.id]: value }));
      const done = await settle(api.setWindowTopmost(window.id, value));
      if (done.ok) {
        setListing((l) => ({
          ...l,
          windows: l.windows && l.windows.map((w) => (w.id === window.id ? { ...w, is_topmost: value } : w)),
        }));
      } else {
        report(place, { kind: 'error', text: done.text, subject: window.title });
      }
      setTopmostState((s) => {
        const next = { ...s };
        delete next[window.id];
        return next;
      });
      changedElsewhere();
    },
    [clear, report, coordinator, changedElsewhere],
  );

  const opacityApplied = useCallback((window: WindowRecord, value: number) => {
    setAppliedOpacity((s) => ({ ...s, [window.id]: value }));
  }, []);

  const restoreOpacity = useCallback(
    async (window: WindowRecord) => {
      const place = placeKey.window(window.id);
      clear(place);
      const done = await settle(api.restoreWindowOpacity(window.id));
      if (done.ok) {
        setAppliedOpacity((s) => {
          const next = { ...s };
          delete next[window.id];
          return next;
        });
      } else {
        report(place, { kind: 'error', text: done.text, subject: window.title });
      }
    },
    [clear, report],
  );

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return {
    ...listing,
    refreshing,
    pending,
    refreshNow,
    topmost,
    appliedOpacity,
    refresh,
    hide,
    restore,
    hideProgram,
    showProgram,
    restoreEverything,
    setTopmost,
    opacityApplied,
    restoreOpacity,
    changedElsewhere,
  };
}
