// When and how the lists refresh.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RefreshCoordinator } from '../src/refresh-coordinator';
import { startRefreshSchedule, type ScheduleHost } from '../src/refresh-schedule';

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** A coordinator whose loads wait until the test answers them, in the order they were started. */
function coordinator<T>() {
  const loads: Array<ReturnType<typeof deferred<T>>> = [];
  const applied: T[] = [];
  const c = new RefreshCoordinator(
    () => {
      const d = deferred<T>();
      loads.push(d);
      return d.promise;
    },
    (v: T) => applied.push(v),
  );
  return { c, loads, applied };
}

describe('RefreshCoordinator', () => {
  it('runs one load at a time and loads once more for requests made meanwhile', async () => {
    const { c, loads, applied } = coordinator<number>();
    const first = c.request();
    void c.request();
    void c.request();
    expect(loads).toHaveLength(1);
    loads[0].resolve(1);
    await vi.waitFor(() => expect(loads).toHaveLength(2));
    loads[1].resolve(2);
    await first;
    expect(applied).toEqual([1, 2]);
  });

  it('answers a request made during a load only once a load started after it is in', async () => {
    const { c, loads, applied } = coordinator<string>();
    const first = c.request();
    let laterAnswered = false;
    const later = c.request().then(() => {
      laterAnswered = true;
    });
    loads[0].resolve('listed before the later request');
    await vi.waitFor(() => expect(loads).toHaveLength(2));
    expect(laterAnswered).toBe(false);
    loads[1].resolve('listed after it');
    await Promise.all([first, later]);
    expect(applied).toEqual(['listed before the later request', 'listed after it']);
  });

  it('drops an answer asked for before a local change and asks again', async () => {
    const { c, loads, applied } = coordinator<string>();
    const done = c.request();
    c.noteChange();
    loads[0].resolve('stale: row still listed');
    await vi.waitFor(() => expect(loads).toHaveLength(2));
    loads[1].resolve('fresh');
    await done;
    expect(applied).toEqual(['fresh']);
  });
});

describe('startRefreshSchedule', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function host() {
    const doc = new EventTarget() as EventTarget & { visibilityState: DocumentVisibilityState };
    doc.visibilityState = 'visible';
    const win = new EventTarget();
    let changed: (() => void) | null = null;
    const watchDesktop = vi.fn((listener: () => void) => {
      changed = listener;
      return () => (changed = null);
    });
    const setVisible = (shown: boolean) => {
      doc.visibilityState = shown ? 'visible' : 'hidden';
      doc.dispatchEvent(new Event('visibilitychange'));
    };
    return {
      doc,
      win,
      setVisible,
      watchDesktop,
      desktopChanged: () => changed?.(),
      host: { document: doc, window: win } as unknown as ScheduleHost,
    };
  }

  it('refreshes when the desktop changed, on showing and on focus, and never on its own', () => {
    const h = host();
    const refresh = vi.fn();
    const shown = vi.fn();
    const stop = startRefreshSchedule(h.host, { refresh, shown, watchDesktop: h.watchDesktop, failed: vi.fn() });
    vi.advanceTimersByTime(60_000);
    expect(refresh).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);

    h.desktopChanged();
    expect(refresh).toHaveBeenCalledTimes(1);
    h.win.dispatchEvent(new Event('focus'));
    expect(refresh).toHaveBeenCalledTimes(2);
    expect(shown).toHaveBeenCalledTimes(1);

    // Hidden: desktop changes are left for the refresh on showing.
    h.setVisible(false);
    h.desktopChanged();
    h.desktopChanged();
    expect(refresh).toHaveBeenCalledTimes(2);
    h.setVisible(true);
    expect(refresh).toHaveBeenCalledTimes(3);
    expect(shown).toHaveBeenCalledTimes(2);

    stop();
    expect(h.watchDesktop).toHaveBeenCalledTimes(1);
    h.desktopChanged();
    h.win.dispatchEvent(new Event('focus'));
    h.setVisible(false);
    h.setVisible(true);
    expect(refresh).toHaveBeenCalledTimes(3);
  });

  it('asks the native window before a refresh for a desktop change, and reports when it cannot answer', async () => {
    const h = host();
    const refresh = vi.fn();
    const failed = vi.fn();
    const answers: Array<() => Promise<boolean>> = [
      async () => true,
      async () => false,
      () => Promise.reject('Command window.is_visible not allowed by ACL'),
    ];
    const nativeVisible = vi.fn(() => answers.shift()!());
    startRefreshSchedule(h.host, { refresh, nativeVisible, watchDesktop: h.watchDesktop, failed });
    for (let i = 0; i < 3; i++) {
      h.desktopChanged();
      await vi.waitFor(() => expect(nativeVisible).toHaveBeenCalledTimes(i + 1));
    }
    await vi.waitFor(() => expect(failed).toHaveBeenCalledWith('Command window.is_visible not allowed by ACL'));
    expect(refresh).toHaveBeenCalledTimes(1);
    h.setVisible(false);
    h.desktopChanged();
    expect(nativeVisible).toHaveBeenCalledTimes(3);
  });
});
