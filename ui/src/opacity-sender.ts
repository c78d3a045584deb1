// Sends slider positions to the native side without flooding it: one call in flight at a time,
// and when it returns only the latest position still waiting is sent.

export interface OpacitySenderEvents {
  /** A value was applied by the native side. */
  applied(value: number): void;
  failed(text: string, value: number): void;
}

export class OpacitySender {
  private inFlight = false;
  private waiting: number | undefined;

  constructor(
    private readonly apply: (value: number) => Promise<void>,
    private readonly events: OpacitySenderEvents,
    private readonly describe: (reason: unknown) => string,
  ) {}

  get busy(): boolean {
    return this.inFlight;
  }

  send(value: number): void {
    if (this.inFlight) {
      this.waiting = value;
      return;
    }
    void this.run(value);
  }

  private async run(value: number): Promise<void> {
    this.inFlight = true;
    try {
      await this.apply(value);
      this.events.applied(value);
    } catch (reason) {
      this.events.failed(this.describe(reason), value);
    } finally {
      this.inFlight = false;
    }
    const next = this.waiting;
    this.waiting = undefined;
    if (next !== undefined) void this.run(next);
  }
}
