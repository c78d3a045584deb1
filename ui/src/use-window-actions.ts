// Actions on one window: hide, restore, always-on-top and opacity, with what they show meanwhile.
import { useCallback, useState } from 'preact/hooks';
import * as api from './api';
import type { WindowRecord } from './api';
import type { Toward } from './list-moves';
import { placeKey } from './problems';
import type { ListActions } from './use-list-actions';
import type { ListRefresh } from './use-list-refresh';

export interface WindowActions {
  /** Always-on-top switches whose change is on the way, as the user set them. */
  topmost: Readonly<Record<string, boolean>>;
  /** The opacity the page last applied to a window, until it is restored. */
  appliedOpacity: Readonly<Record<string, number>>;
  hide(window: WindowRecord): Promise<void>;
  restore(window: WindowRecord): Promise<void>;
  setTopmost(window: WindowRecord, topmost: boolean): Promise<void>;
  opacityApplied(window: WindowRecord, value: number): void;
  restoreOpacity(window: WindowRecord): Promise<void>;
}

function without<V>(record: Record<string, V>, key: string): Record<string, V> {
  const next = { ...record };
  delete next[key];
  return next;
}

export function useWindowActions({ act, move }: ListActions, { setListing }: ListRefresh): WindowActions {
  const [topmost, setTopmostState] = useState<Record<string, boolean>>({});
  const [appliedOpacity, setAppliedOpacity] = useState<Record<string, number>>({});

  const moveWindow = useCallback(
    (window: WindowRecord, toward: Toward) =>
      move({
        toward,
        ids: [window.id],
        place: toward === 'hidden' ? placeKey.window(window.id) : placeKey.hiddenWindow(window.id),
        subject: window.title,
        run: () => (toward === 'hidden' ? api.hideWindow(window.id) : api.restoreHiddenWindow(window.id)),
      }),
    [move],
  );
  const hide = useCallback((window: WindowRecord) => moveWindow(window, 'hidden'), [moveWindow]);
  const restore = useCallback((window: WindowRecord) => moveWindow(window, 'windows'), [moveWindow]);

  const setTopmost = useCallback(
    (window: WindowRecord, value: boolean) =>
      act({
        place: placeKey.window(window.id),
        subject: window.title,
        run: () => api.setWindowTopmost(window.id, value),
        showPending: () => {
          setTopmostState((s) => ({ ...s, [window.id]: value }));
          return () => setTopmostState((s) => without(s, window.id));
        },
        succeeded: () =>
          setListing((l) => ({
            ...l,
            windows: l.windows && l.windows.map((w) => (w.id === window.id ? { ...w, is_topmost: value } : w)),
          })),
      }),
    [act, setListing],
  );

  const opacityApplied = useCallback((window: WindowRecord, value: number) => {
    setAppliedOpacity((s) => ({ ...s, [window.id]: value }));
  }, []);

  const restoreOpacity = useCallback(
    (window: WindowRecord) =>
      act({
        place: placeKey.window(window.id),
        subject: window.title,
        run: () => api.restoreWindowOpacity(window.id),
        succeeded: () => setAppliedOpacity((s) => without(s, window.id)),
      }),
    [act],
  );

  return { topmost, appliedOpacity, hide, restore, setTopmost, opacityApplied, restoreOpacity };
}
