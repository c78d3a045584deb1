// End-to-end harness: a private desktop (Xvfb, openbox, session bus), the program, WebDriver, X queries.
import { spawn, execFile } from "node:child_process";
import { mkdtempSync, rmSync, mkdirSync, chmodSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";

const execFileP = promisify(execFile);

export const APP = process.env.PAVRIN_APP;
export const FIXTURE_WINDOW = process.env.PAVRIN_FIXTURE_WINDOW;
export const KEY_HOLDER = process.env.PAVRIN_KEY_HOLDER;
export const WEBDRIVER = process.env.PAVRIN_WEBDRIVER || "WebKitWebDriver";
export const PAGE_URL = "pavrin://localhost/index.html";
// The key WebDriver answers element references under.
export const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

const DEBUG = Boolean(process.env.PAVRIN_E2E_DEBUG);
export function debug(...parts) {
  if (DEBUG) console.error("[e2e]", ...parts);
}

// Polls a condition until it holds; only for state that offers no event to wait on.
export async function waitFor(what, check, { timeout = 20000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

// Resolves with the first line a stream prints.
function firstLine(stream, what, timeout = 20000) {
  return new Promise((resolve, reject) => {
    let buffer = "";
    const timer = setTimeout(() => reject(new Error(`no output from ${what}`)), timeout);
    const onData = (chunk) => {
      buffer += chunk.toString();
      const end = buffer.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        stream.off("data", onData);
        resolve(buffer.slice(0, end).trim());
      }
    };
    stream.on("data", onData);
    stream.on("end", () => reject(new Error(`${what} ended without output`)));
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A child process whose end can be awaited and which is killed (by its own pid) at clean-up.
export class Child {
  constructor(command, args, options = {}) {
    // A process group of its own, so helpers it starts (WebKit's web processes) can be ended with it.
    this.process = spawn(command, args, { detached: true, ...options });
    this.stderrText = "";
    this.process.stderr?.on("data", (chunk) => (this.stderrText += chunk.toString()));
    this.exited = new Promise((resolve) => this.process.on("exit", (code, signal) => resolve({ code, signal })));
    this.process.on("error", (error) => (this.spawnError = error));
  }
  get pid() {
    return this.process.pid;
  }
  get running() {
    return this.process.exitCode === null && this.process.signalCode === null;
  }
  async stop(signal = "SIGTERM") {
    if (this.running) this.process.kill(signal);
    const timer = setTimeout(() => this.running && this.process.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
    // Whatever it left behind in its group goes too.
    try {
      if (this.process.pid) process.kill(-this.process.pid, "SIGKILL");
    } catch {
      // nothing left
    }
  }
}

// What every private desktop does with the programs started on it: they get its environment, and
// they are ended with it, the last started first.
export class ProgramHost {
  children = [];

  track(child) {
    this.children.push(child);
    return child;
  }

  spawn(command, args, options = {}) {
    return this.track(
      new Child(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options, env: { ...this.env, ...options.env } }),
    );
  }
}

// A private X server with openbox and a session bus; `env` is what programs on it need.
export class Desktop extends ProgramHost {
  // `windowManager` "dwm" is a real one that declares neither hiding nor always on top.
  static async start({ screen = "1280x1024x24", windowManager = "openbox" } = {}) {
    const desktop = new Desktop();
    desktop.dir = mkdtempSync(join(tmpdir(), "pavrin-e2e-"));
    const xvfb = desktop.track(
      new Child("Xvfb", ["-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"], {
        stdio: ["ignore", "ignore", "pipe", "pipe"],
      }),
    );
    desktop.display = `:${await firstLine(xvfb.process.stdio[3], "Xvfb")}`;
    for (const sub of ["data", "config", "cache", "runtime", "home"]) mkdirSync(join(desktop.dir, sub));
    chmodSync(join(desktop.dir, "runtime"), 0o700);
    desktop.env = {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      // No accessibility bus: it would be one more service left on the private bus.
      NO_AT_BRIDGE: "1",
      DISPLAY: desktop.display,
      HOME: join(desktop.dir, "home"),
      XDG_DATA_HOME: join(desktop.dir, "data"),
      XDG_CONFIG_HOME: join(desktop.dir, "config"),
      XDG_CACHE_HOME: join(desktop.dir, "cache"),
      XDG_RUNTIME_DIR: join(desktop.dir, "runtime"),
    };
    // A session bus that activates no services: nothing outlives the desktop (no accessibility bus,
    // no document portal); what a test needs on the bus it starts itself.
    const busConfig = join(desktop.dir, "session-bus.conf");
    writeFileSync(
      busConfig,
      `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
        "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
      <busconfig>
        <type>session</type>
        <listen>unix:dir=${desktop.dir}</listen>
        <auth>EXTERNAL</auth>
        <policy context="default">
          <allow send_destination="*" eavesdrop="true"/>
          <allow eavesdrop="true"/>
          <allow own="*"/>
        </policy>
      </busconfig>`,
    );
    const bus = desktop.track(
      new Child("dbus-daemon", [`--config-file=${busConfig}`, "--nofork", "--print-address=1"], {
        env: desktop.env,
        stdio: ["ignore", "pipe", "pipe"],
      }),
    );
    desktop.env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus.process.stdout, "dbus-daemon");
    if (windowManager === "dwm") {
      desktop.track(new Child("dwm", [], { env: desktop.env, stdio: ["ignore", "ignore", "pipe"] }));
      // dwm says nothing when it is ready; its check window on the root is the sign that it manages the screen.
      await waitFor("dwm to manage the screen", async () =>
        /window id #/.test(await desktop.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")),
      );
      return desktop;
    }
    // openbox runs its start-up command once it manages the screen.
    const wm = desktop.track(
      new Child("openbox", ["--startup", "echo openbox-ready"], { env: desktop.env, stdio: ["ignore", "pipe", "pipe"] }),
    );
    await firstLine(wm.process.stdout, "openbox");
    return desktop;
  }

  async x(command, ...args) {
    const { stdout } = await execFileP(command, args, { env: this.env });
    return stdout;
  }

  async stop() {
    for (const child of [...this.children].reverse()) await child.stop();
    // A program's web processes outlive it by a moment and may still be writing their caches here.
    rmSync(this.dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 50 });
  }
}

// --- the program ---

export class App {
  // Testing build with --automation; WebKit's inspector server listens for the driver on `inspectorPort`.
  static async launch(desktop, { env = {}, automation = true } = {}) {
    const app = new App();
    app.desktop = desktop;
    app.inspectorPort = await freePort();
    app.child = desktop.spawn(APP, automation ? ["--automation"] : [], {
      env: { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${app.inspectorPort}`, ...env },
    });
    return app;
  }

  // The mapped main window, by its title.
  async mainWindow() {
    // xdotool's search fails outright when another client's window vanishes under it; then it is asked again.
    const out = await waitFor("the main window", () =>
      this.desktop.x("xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", String(this.child.pid), "--name", "^Lurvik$"),
    );
    this.windowId = out.trim().split("\n")[0];
    return this.windowId;
  }
}

// --- X queries ---

export async function windowInfo(desktop, id) {
  const out = await desktop.x("xwininfo", "-id", id);
  const field = (name) => out.match(new RegExp(`${name}:\\s+(-?\\w+)`))?.[1];
  return {
    x: Number(field("Absolute upper-left X")),
    y: Number(field("Absolute upper-left Y")),
    width: Number(field("Width")),
    height: Number(field("Height")),
    mapState: field("Map State"),
  };
}

export async function rootSize(desktop) {
  const out = await desktop.x("xwininfo", "-root");
  const info = { width: Number(out.match(/Width:\s+(\d+)/)[1]), height: Number(out.match(/Height:\s+(\d+)/)[1]) };
  return { width: info.width, height: info.height };
}

// The property's value text after "=", or null when the window does not have it.
export async function property(desktop, id, name) {
  // Forced to plain cardinals for the icon, which xprop would otherwise draw as text art.
  const format = name === "_NET_WM_ICON" ? ["-f", name, "32c"] : [];
  const out = await desktop.x("xprop", "-id", id, ...format, name);
  const match = out.match(/=\s*(.*)$/m);
  return match ? match[1].trim() : null;
}

// Real client windows from pavrin-fixture-window; returns their hex ids in the order given.
export async function fixtureWindows(desktop, args) {
  const child = desktop.spawn(FIXTURE_WINDOW, args, { stdio: ["pipe", "pipe", "pipe"] });
  const count = args.filter((a) => a === "--window").length + 1;
  const ids = [];
  let buffer = "";
  await new Promise((resolve, reject) => {
    child.process.stdout.on("data", (chunk) => {
      buffer += chunk.toString();
      const lines = buffer.split("\n");
      buffer = lines.pop();
      ids.push(...lines.filter(Boolean));
      if (ids.length >= count) resolve();
    });
    child.exited.then(({ code }) => reject(new Error(`fixture window ended (${code}): ${child.stderrText}`)));
  });
  return { child, ids };
}

// --- WebDriver ---

export class WebDriver {
  // Attaches to a program that is already running with its inspector server on `inspectorPort`.
  static async attach(desktop, inspectorPort) {
    return WebDriver.#start(desktop, ["--target=127.0.0.1:" + inspectorPort]);
  }

  // Lets the driver launch the program itself.
  static async launcher(desktop) {
    return WebDriver.#start(desktop, []);
  }

  static async #start(desktop, extra) {
    const driver = new WebDriver();
    driver.port = await freePort();
    driver.child = desktop.spawn(WEBDRIVER, [`--port=${driver.port}`, ...extra]);
    driver.base = `http://127.0.0.1:${driver.port}`;
    await waitFor("WebKitWebDriver to listen", async () => (await fetch(`${driver.base}/status`)).ok);
    return driver;
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  async session(capabilities = {}) {
    const value = await this.request("POST", "/session", {
      capabilities: { alwaysMatch: { browserName: "pavrin-app", ...capabilities } },
    });
    return new Session(this, value.sessionId, value.capabilities);
  }
}

export class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
  }

  request(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  url() {
    return this.request("GET", "/url");
  }

  navigate(url) {
    return this.request("POST", "/url", { url });
  }

  execute(script, args = []) {
    return this.request("POST", "/execute/sync", { script, args });
  }

  executeAsync(script, args = []) {
    return this.request("POST", "/execute/async", { script, args });
  }

  // Resolves with the page's row titles once every `present` title is shown and no `absent` one is,
  // by the page's own doing (a mutation observer, no polling).
  rowsSatisfy(present, absent) {
    return this.executeAsync(
      `const [present, absent, done] = arguments;
       const titles = () => [...document.querySelectorAll(".row-title")].map((e) => e.textContent);
       const ok = () => { const t = titles(); return present.every((p) => t.includes(p)) && absent.every((a) => !t.includes(a)); };
       if (ok()) { done(titles()); return; }
       const observer = new MutationObserver(() => { if (ok()) { observer.disconnect(); done(titles()); } });
       observer.observe(document.body, { subtree: true, childList: true, characterData: true });`,
      [present, absent],
    );
  }

  // The first element `css` selects, as WebDriver's reference; throws when there is none.
  async find(css) {
    const found = await this.request("POST", "/element", { using: "css selector", value: css });
    if (!found?.[ELEMENT]) throw new Error(`no element ${css}: ${JSON.stringify(found)}`);
    return found[ELEMENT];
  }

  // As a user would: brought to the middle of the list first. The search and filter rows stay on
  // top while the list scrolls under them, and WebDriver takes a control that is inside the
  // viewport but under them for one it cannot reach; where that happens depends on the fonts.
  async click(css) {
    const element = await this.find(css);
    await this.execute("arguments[0].scrollIntoView({ block: 'center' });", [{ [ELEMENT]: element }]);
    await this.request("POST", `/element/${element}/click`, {});
  }

  // The page reloaded in English with nothing remembered, whatever the machine's language. The old
  // document answers "complete" until the reload replaces it; its mark tells the two apart.
  async freshEnglishPage() {
    await this.execute(
      "window.lurvikBeforeReload = true; localStorage.clear(); localStorage.setItem('lurvik.language', 'en'); location.reload();",
    );
    await waitFor("the reloaded page", () => this.execute("return window.lurvikBeforeReload === undefined;"));
    await this.pageReady();
  }

  // Waits until the page is ours and loaded.
  async pageReady() {
    await waitFor("the page to load", async () => (await this.url()) === PAGE_URL);
    await this.executeAsync(
      "const done = arguments[0]; if (document.readyState === 'complete') done(); else addEventListener('load', () => done());",
    );
  }

  // window.pavrin.invoke from the page: {ok: true, value} or {ok: false, error, type}.
  invoke(name, args) {
    return this.executeAsync(
      `const [name, args, done] = arguments;
       if (!window.pavrin) { done({ ok: false, error: "window.pavrin is missing", type: "missing" }); return; }
       window.pavrin.invoke(name, args === null ? undefined : args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error, type: typeof error }));`,
      [name, args ?? null],
    );
  }

  async close() {
    try {
      await this.request("DELETE", "");
    } catch {
      // the program may already be gone
    }
  }
}

// Desktop, program, driver and session in one go; `stop()` undoes all of it.
export async function startProgram({ desktop, env } = {}) {
  const ownDesktop = !desktop;
  desktop ??= await Desktop.start();
  debug("desktop", desktop.display);
  const app = await App.launch(desktop, { env });
  await app.mainWindow();
  debug("main window", app.windowId);
  const driver = await WebDriver.attach(desktop, app.inspectorPort);
  debug("driver", driver.port);
  const session = await driver.session();
  debug("session", session.id);
  await session.pageReady();
  debug("page ready");
  return {
    desktop,
    app,
    driver,
    session,
    async stop() {
      await session.close();
      await driver.child.stop();
      await app.child.stop();
      if (ownDesktop) await desktop.stop();
    },
  };
}
