// Runs list refreshes one at a time and never lets an answer older than a local change win.

export class RefreshCoordinator<T> {
  private running = false;
  private again = false;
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

  /** Resolves when the lists shown are at least as new as this request. */
  async request(): Promise<void> {
    if (this.running) {
      this.again = true;
      return;
    }
    this.running = true;
    try {
      do {
        this.again = false;
        const before = this.changes;
        const result = await this.load();
        if (before === this.changes) this.apply(result);
        else this.again = true;
      } while (this.again);
    } finally {
      this.running = false;
    }
  }
}
