// A headless KWin Wayland desktop with XWayland for the end-to-end tests, through pavrin-kwin-desktop.
import { Child, ProgramHost } from "./harness.mjs";

export const KWIN_DESKTOP = process.env.PAVRIN_KWIN_DESKTOP;

export class KWinDesktop extends ProgramHost {
  // Resolves once KWin is up; `env` is what a program on it needs. Rejects with the helper's reason.
  static async start() {
    const desktop = new KWinDesktop();
    desktop.helper = new Child(KWIN_DESKTOP, [], { stdio: ["pipe", "pipe", "pipe"] });
    desktop.helper.exited.then(() => desktop.#fail(new Error(`pavrin-kwin-desktop ended: ${desktop.helper.stderrText}`)));
    desktop.pending = [];
    desktop.buffer = "";
    desktop.helper.process.stdout.on("data", (chunk) => desktop.#read(chunk));
    const environment = await new Promise((resolve, reject) => desktop.pending.push({ resolve, reject }));
    if (environment.error) throw new Error(`the KWin desktop did not come up: ${environment.error}`);
    desktop.env = {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      // No accessibility bus and no dconf: they would be more services on the private bus.
      NO_AT_BRIDGE: "1",
      GSETTINGS_BACKEND: "memory",
      ...environment,
    };
    return desktop;
  }

  #read(chunk) {
    this.buffer += chunk.toString();
    let end;
    while ((end = this.buffer.indexOf("\n")) >= 0) {
      const line = this.buffer.slice(0, end);
      this.buffer = this.buffer.slice(end + 1);
      this.pending.shift()?.resolve(JSON.parse(line));
    }
  }

  #fail(error) {
    for (const waiting of this.pending.splice(0)) waiting.reject(error);
  }

  // One request, answered in order; a {"error"} answer rejects.
  async request(line) {
    if (!this.helper.running) throw new Error(`pavrin-kwin-desktop has ended: ${this.helper.stderrText}`);
    const answer = new Promise((resolve, reject) => this.pending.push({ resolve, reject }));
    this.helper.process.stdin.write(`${line}\n`);
    const value = await answer;
    if (value && typeof value === "object" && !Array.isArray(value) && "error" in value) {
      throw new Error(`${line}: ${value.error}`);
    }
    return value;
  }

  // KWin's own view of the windows, read inside KWin.
  startClient(kind, caption) {
    return this.request(`client ${kind} ${caption}`);
  }
  awaitWindow(caption) {
    return this.request(`await ${caption}`);
  }
  window(caption) {
    return this.request(`window ${caption}`);
  }
  windows() {
    return this.request("windows");
  }
  awaitGone(caption) {
    return this.request(`gone ${caption}`);
  }

  // The programs started here first, then the clients, KWin and its bus with the helper.
  async stop() {
    for (const child of [...this.children].reverse()) await child.stop();
    if (this.helper.running) {
      this.helper.process.stdin.end();
      const timer = setTimeout(() => this.helper.running && this.helper.process.kill("SIGKILL"), 20000);
      await this.helper.exited;
      clearTimeout(timer);
    }
  }
}
