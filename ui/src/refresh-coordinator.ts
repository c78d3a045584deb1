// Runs list refreshes one at a time and never lets an answer older than a local change win.

interface Waiter {
  resolve(): void;
  reject(reason: unknown): void;
}

export class RefreshCoordinator<T> {
  private running = false;
  /** Requests that no load has started after yet. */
  private waiting: Waiter[] = [];
  private changes = 0;

  constructor(
    private readonly load: () => Promise<T>,
    private readonly apply: (result: T) => void,
  ) {}

  /** Called when the page changes something itself: a listing that was asked for before the
   * change finished may still show the old state (a hidden row coming back), so it is dropped
   * and asked for again. */
  noteChange(): void {
    this.changes += 1;
  }

  /** Resolves when the lists shown are at least as new as this request: a load already under
   * way when it is made may have been answered before whatever the request is about, so it
   * waits for the next one. */
  request(): Promise<void> {
    return new Promise<void>((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      if (!this.running) void this.run();
    });
  }

  private async run(): Promise<void> {
    this.running = true;
    // Requests made before the load in flight started; a dropped answer keeps them waiting.
    let served: Waiter[] = [];
    while (served.length > 0 || this.waiting.length > 0) {
      served = [...served, ...this.waiting.splice(0)];
      const before = this.changes;
      try {
        const result = await this.load();
        if (before !== this.changes) continue;
        this.apply(result);
        for (const waiter of served) waiter.resolve();
      } catch (reason) {
        for (const waiter of served) waiter.reject(reason);
      }
      served = [];
    }
    this.running = false;
  }
}
