// When the lists refresh on their own: on showing and focusing the window, and every two
// seconds while it is visible; never while it is hidden.

export const REFRESH_INTERVAL_MS = 2000;

export interface ScheduleHost {
  document: Pick<Document, 'visibilityState' | 'addEventListener' | 'removeEventListener'>;
  window: Pick<Window, 'addEventListener' | 'removeEventListener' | 'setInterval' | 'clearInterval'>;
}

export interface ScheduleHooks {
  refresh(): void;
  /** The native window's own view of its visibility, where there is a native side. */
  nativeVisible?: () => Promise<boolean>;
  failed(reason: unknown): void;
}

/** Returns the function that stops the schedule. */
export function startRefreshSchedule(host: ScheduleHost, hooks: ScheduleHooks): () => void {
  const visible = () => host.document.visibilityState === 'visible';

  const tick = () => {
    if (!visible()) return;
    if (!hooks.nativeVisible) {
      hooks.refresh();
      return;
    }
    hooks.nativeVisible().then(
      (shown) => {
        if (shown && visible()) hooks.refresh();
      },
      (reason: unknown) => hooks.failed(reason),
    );
  };
  const onVisibility = () => {
    if (visible()) hooks.refresh();
  };
  const onFocus = () => hooks.refresh();

  host.document.addEventListener('visibilitychange', onVisibility);
  host.window.addEventListener('focus', onFocus);
  const timer = host.window.setInterval(tick, REFRESH_INTERVAL_MS);
  return () => {
    host.window.clearInterval(timer);
    host.document.removeEventListener('visibilitychange', onVisibility);
    host.window.removeEventListener('focus', onFocus);
  };
}
