// When and how the lists refresh.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RefreshCoordinator } from '../src/refresh-coordinator';
import { REFRESH_INTERVAL_MS, startRefreshSchedule, type ScheduleHost } from '../src/refresh-schedule';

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
    const win = Object.assign(new EventTarget(), {
      setInterval: (fn: () => void, ms: number) => setInterval(fn, ms),
      clearInterval: (id: number) => clearInterval(id),
    });
    return { doc, win, host: { document: doc, window: win } as unknown as ScheduleHost };
  }

  it('refreshes every interval while visible and never while hidden', () => {
    const h = host();
    const refresh = vi.fn();
    const stop = startRefreshSchedule(h.host, { refresh, failed: vi.fn() });
    vi.advanceTimersByTime(REFRESH_INTERVAL_MS * 3);
    expect(refresh).toHaveBeenCalledTimes(3);
    h.doc.visibilityState = 'hidden';
    h.doc.dispatchEvent(new Event('visibilitychange'));
    vi.advanceTimersByTime(REFRESH_INTERVAL_MS * 5);
    expect(refresh).toHaveBeenCalledTimes(3);
    h.doc.visibilityState = 'visible';
    h.doc.dispatchEvent(new Event('visibilitychange'));
    expect(refresh).toHaveBeenCalledTimes(4);
    h.win.dispatchEvent(new Event('focus'));
    expect(refresh).toHaveBeenCalledTimes(5);
    stop();
    vi.advanceTimersByTime(REFRESH_INTERVAL_MS * 5);
    h.win.dispatchEvent(new Event('focus'));
    expect(refresh).toHaveBeenCalledTimes(5);
  });

  it('asks the native window too, and reports when it cannot answer', async () => {
    const h = host();
    const refresh = vi.fn();
    const failed = vi.fn();
    const answers: Array<() => Promise<boolean>> = [
      async () => true,
      async () => false,
      () => Promise.reject('Command window.is_visible not allowed by ACL'),
    ];
    const nativeVisible = vi.fn(() => answers.shift()!());
    startRefreshSchedule(h.host, { refresh, nativeVisible, failed });
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    expect(refresh).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    expect(refresh).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    expect(failed).toHaveBeenCalledWith('Command window.is_visible not allowed by ACL');
    h.doc.visibilityState = 'hidden';
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    expect(nativeVisible).toHaveBeenCalledTimes(3);
  });
});
