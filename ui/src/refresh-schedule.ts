// When the lists refresh on their own: when the native side says the desktop's windows changed,
// on showing the window and on focusing it. Never on a timer, and never while the window is
// hidden: a change seen then is picked up by the refresh on showing.

export interface ScheduleHost {
  document: Pick<Document, 'visibilityState' | 'addEventListener' | 'removeEventListener'>;
  window: Pick<Window, 'addEventListener' | 'removeEventListener'>;
}

export interface ScheduleHooks {
  refresh(): void;
  /** Also run when the window is shown or focused, not when only the desktop changed. */
  shown?: () => void;
  /** Subscribes to the native side's "windows changed" events; returns the unsubscribe. */
  watchDesktop?: (changed: () => void) => () => void;
  /** The native window's own view of its visibility, where there is a native side. */
  nativeVisible?: () => Promise<boolean>;
  failed(reason: unknown): void;
}

/** Returns the function that stops the schedule. */
export function startRefreshSchedule(host: ScheduleHost, hooks: ScheduleHooks): () => void {
  let stopped = false;
  const visible = () => host.document.visibilityState === 'visible';

  const onShown = () => {
    hooks.refresh();
    hooks.shown?.();
  };
  const onVisibility = () => {
    if (visible()) onShown();
  };
  const onChanged = () => {
    if (stopped || !visible()) return;
    if (!hooks.nativeVisible) {
      hooks.refresh();
      return;
    }
    hooks.nativeVisible().then(
      (shown) => {
        if (shown && visible() && !stopped) hooks.refresh();
      },
      (reason: unknown) => hooks.failed(reason),
    );
  };

  host.document.addEventListener('visibilitychange', onVisibility);
  host.window.addEventListener('focus', onShown);
  const unwatch = hooks.watchDesktop?.(onChanged);
  return () => {
    stopped = true;
    unwatch?.();
    host.document.removeEventListener('visibilitychange', onVisibility);
    host.window.removeEventListener('focus', onShown);
  };
}
