// The real program through its page beside WebKitGTK's MiniBrowser: start-up, memory, the bridge's own cost, idling.
//
// Environment: PAVRIN_APP (testing build), PAVRIN_FIXTURE_WINDOW, PAVRIN_BENCH_HIDE_RESTORE (the in-process
// hide/restore program), PAVRIN_PAGE_DIR (the page files the program embeds; MiniBrowser loads the same).
// Prints one JSON object on standard output; progress goes to standard error.
import { spawn } from "node:child_process";
import { connect } from "node:net";
import { createInterface } from "node:readline";
import { realpathSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { APP, App, Desktop, WebDriver, fixtureWindows, freePort, waitFor, windowInfo } from "../tests/e2e/harness.mjs";
import { alive, children, executable, memory, threadDelta, threads, tree } from "./proc_tree.mjs";
import { threadOwners } from "./thread_owners.mjs";

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const PAGE_URL = pathToFileURL(join(process.env.PAVRIN_PAGE_DIR, "index.html")).href;
const HIDE_RESTORE = process.env.PAVRIN_BENCH_HIDE_RESTORE;

// PAVRIN_BENCH_QUICK=1: a short trial of every step, not for figures; PAVRIN_BENCH_SMOKE=1 (make
// test's run) shorter still: only that every step works.
const QUICK = process.env.PAVRIN_BENCH_QUICK === "1";
const SMOKE = process.env.PAVRIN_BENCH_SMOKE === "1";
const STARTS = QUICK ? 1 : 5; // start-ups of each browser, alternating
const COMMANDS = SMOKE ? 20 : QUICK ? 200 : 10000;
const BATCH = SMOKE ? 10 : QUICK ? 100 : 1000;
const BRIDGE_WINDOWS = SMOKE ? 4 : 40; // per hide/restore round: performance.now() ticks in whole milliseconds
const BRIDGE_ROUNDS = QUICK ? 2 : 11; // of each kind, with our window shown and hidden
const BRIDGE_CALLS = SMOKE ? 20 : QUICK ? 200 : 2000;
const IDLE_S = SMOKE ? 0.5 : QUICK ? 2 : 10;
const SETTLE_MS = SMOKE ? 100 : QUICK ? 1000 : 15000; // WebKit's own work after a page is hidden lasts about 10 s

const log = (text) => process.stderr.write(`page bench: ${text}\n`);
const seconds = (ms) => ms / 1000;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Scripts run inside the page. Each answers {ok, …}; a failure carries the page's error text.
const READY_OURS = `const done = arguments[0];
  const go = () => window.pavrin.invoke("list_windows").then((windows) => done({ ok: true, windows: windows.length }),
                                                             (error) => done({ ok: false, error: String(error) }));
  if (document.readyState === "complete") go(); else addEventListener("load", go);`;
const READY_MINI = `const done = arguments[0];
  const go = () => done({ ok: true, title: document.title });
  if (document.readyState === "complete") go(); else addEventListener("load", go);`;
// A batch of commands through the bridge: the two listing commands in turn.
const COMMAND_BATCH = `const [count, done] = arguments;
  (async () => {
    for (let i = 0; i < count; i++) await window.pavrin.invoke(i % 2 ? "list_hidden_windows" : "list_windows");
    done({ ok: true });
  })().catch((error) => done({ ok: false, error: String(error) }));`;
// The same loop without the bridge, for MiniBrowser: the page's own share of the work (a message
// written and read back as JSON, one promise per call).
const CONTROL_BATCH = `const [count, done] = arguments;
  (async () => {
    for (let i = 0; i < count; i++) {
      await Promise.resolve(JSON.parse(JSON.stringify({ name: i % 2 ? "list_hidden_windows" : "list_windows", args: {} })));
    }
    done({ ok: true });
  })().catch((error) => done({ ok: false, error: String(error) }));`;
const HIDE_RESTORE_ROUND = `const [ids, done] = arguments;
  (async () => {
    let start = performance.now();
    for (const id of ids) await window.pavrin.invoke("hide_window", { id });
    const hide = performance.now() - start;
    start = performance.now();
    for (const id of ids) await window.pavrin.invoke("restore_hidden_window", { id });
    const restore = performance.now() - start;
    done({ ok: true, hide_s: hide / ids.length / 1000, restore_s: restore / ids.length / 1000 });
  })().catch((error) => done({ ok: false, error: String(error) }));`;
const BARE_CALLS = `const [count, done] = arguments;
  (async () => {
    const start = performance.now();
    for (let i = 0; i < count; i++) await window.pavrin.invoke("app.name");
    done({ ok: true, call_s: (performance.now() - start) / count / 1000 });
  })().catch((error) => done({ ok: false, error: String(error) }));`;

function connects(port) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.on("connect", () => socket.end(() => resolve(true)));
    socket.on("error", () => resolve(false));
  });
}

async function inPage(session, script, args = []) {
  const answer = await session.executeAsync(script, args);
  if (!answer?.ok) throw new Error(`page script failed: ${answer?.error}`);
  return answer;
}

// --- browsers started by WebKitWebDriver ---

const BROWSERS = {
  ours: { binary: APP, capabilities: { "webkitgtk:browserOptions": { binary: APP, args: ["--automation"] } } },
  mini: {
    binary: MINIBROWSER,
    capabilities: { browserName: "MiniBrowser", "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] } },
  },
};

// From the new-session request to the page loaded (ours: and one of our commands answered).
async function startBrowser(driver, which) {
  const start = performance.now();
  const session = await driver.session(BROWSERS[which].capabilities);
  const sessionMs = performance.now() - start;
  if (which === "ours") {
    await inPage(session, READY_OURS);
  } else {
    await session.navigate(PAGE_URL);
    await inPage(session, READY_MINI);
  }
  const readyMs = performance.now() - start;
  await session.request("POST", "/timeouts", { script: 300000 });
  const binary = realpathSync(BROWSERS[which].binary);
  const pid = children(driver.child.pid).find((child) => executable(child) === binary);
  if (!pid) throw new Error(`no ${which} process under the driver`);
  return { session, pid, session_s: seconds(sessionMs), ready_s: seconds(readyMs) };
}

// Ends the session (the driver ends the browser) and waits until every process of the tree is gone,
// so the next browser shares no pages with it.
async function stopBrowser(driver, browser) {
  const pids = tree(browser.pid);
  await browser.session.close();
  try {
    await waitFor("the browser's processes to end", () => pids.every((pid) => !alive(pid)), { timeout: 10000 });
  } catch {
    for (const pid of pids.filter(alive)) process.kill(pid, "SIGKILL");
  }
}

// The tree's memory, and the anonymous memory of the UI process alone: our native code lives there,
// the page's JavaScript heap in the web process.
function treeMemory(pid) {
  return { ...memory(tree(pid)), ui_anon: memory([pid]).anon };
}

// Memory a little after start-up: the median of three readings half a second apart.
async function settledMemory(pid) {
  const readings = [];
  for (let i = 0; i < 3; i++) {
    await pause(500);
    readings.push(treeMemory(pid));
  }
  return Object.fromEntries(Object.keys(readings[0]).map((key) => [key, median(readings.map((r) => r[key]))]));
}

async function startUpAndMemory(desktop) {
  const driver = await WebDriver.launcher(desktop);
  const runs = { ours: [], mini: [] };
  // One unmeasured start of each first: MiniBrowser's first start in a fresh home scans the GStreamer
  // plugins, and both read their files from disk for the first time.
  for (const which of ["ours", "mini"]) {
    log(`warm-up start: ${which}`);
    await stopBrowser(driver, await startBrowser(driver, which));
  }
  for (let i = 0; i < STARTS; i++) {
    for (const which of ["ours", "mini"]) {
      log(`start-up ${i + 1}/${STARTS}: ${which}`);
      const browser = await startBrowser(driver, which);
      runs[which].push({ session_s: browser.session_s, ready_s: browser.ready_s, ...(await settledMemory(browser.pid)) });
      await stopBrowser(driver, browser);
    }
  }
  const summary = (list) => Object.fromEntries(Object.keys(list[0]).map((key) => [key, median(list.map((r) => r[key]))]));

  // Growth over many commands: ours through the bridge, MiniBrowser the same page loop without it.
  const growth = {};
  for (const [which, script] of [["ours", COMMAND_BATCH], ["mini", CONTROL_BATCH]]) {
    const browser = await startBrowser(driver, which);
    const readings = [{ commands: 0, ...(await settledMemory(browser.pid)) }];
    const start = performance.now();
    for (let done = 0; done < COMMANDS; done += BATCH) {
      await inPage(browser.session, script, [BATCH]);
      readings.push({ commands: done + BATCH, ...treeMemory(browser.pid) });
    }
    const elapsed = seconds(performance.now() - start);
    readings.push({ commands: COMMANDS, settled: true, ...(await settledMemory(browser.pid)) });
    log(`${COMMANDS} commands: ${which} in ${elapsed.toFixed(1)} s`);
    growth[which] = { seconds: elapsed, readings };
    await stopBrowser(driver, browser);
  }
  await driver.child.stop();
  return { start_up: { ours: summary(runs.ours), mini: summary(runs.mini), runs }, growth };
}

// --- the bridge's own cost: the same hide/restore rounds from the page and in process, in turn ---

function lineReader(child) {
  const lines = createInterface({ input: child.stdout });
  const pending = [];
  lines.on("line", (line) => pending.shift()?.resolve(JSON.parse(line)));
  child.on("exit", (code) => pending.splice(0).forEach((p) => p.reject(new Error(`hide/restore program ended (${code})`))));
  return (request) =>
    new Promise((resolve, reject) => {
      pending.push({ resolve, reject });
      child.stdin.write(`${request}\n`);
    }).then((answer) => {
      if (answer.error) throw new Error(`hide/restore program: ${answer.error}`);
      return answer;
    });
}

async function bridgeCost(desktop) {
  const titles = Array.from({ length: BRIDGE_WINDOWS }, (_, i) => ["--title", `Bridge window ${i}`, "--program", "sleep infinity"]);
  const fixture = await fixtureWindows(desktop, titles.flatMap((args, i) => (i ? ["--window", ...args] : args)));
  const helper = spawn(HIDE_RESTORE, fixture.ids, { env: desktop.env, stdio: ["pipe", "pipe", "inherit"] });
  const ask = lineReader(helper);
  const driver = await WebDriver.launcher(desktop);
  const browser = await startBrowser(driver, "ours");
  const pick = (list, key) => median(list.map((r) => r[key]));
  // Page round and in-process round in turn; the ratio is taken round by round, since neighbouring
  // rounds meet the same load.
  const rounds = async (label) => {
    const page = [];
    const native = [];
    for (let i = 0; i < BRIDGE_ROUNDS; i++) {
      log(`hide/restore round ${i + 1}/${BRIDGE_ROUNDS}, our window ${label}`);
      page.push(await inPage(browser.session, HIDE_RESTORE_ROUND, [fixture.ids]));
      await ask("wait");
      native.push(await ask("round"));
    }
    return {
      page: { hide_s: pick(page, "hide_s"), restore_s: pick(page, "restore_s") },
      native: { hide_s: pick(native, "hide_s"), restore_s: pick(native, "restore_s"), round_trip_s: pick(native, "round_trip_s") },
      paired_ratio: {
        hide: median(page.map((p, i) => p.hide_s / native[i].hide_s)),
        restore: median(page.map((p, i) => p.restore_s / native[i].restore_s)),
      },
    };
  };
  try {
    const bare = await inPage(browser.session, BARE_CALLS, [BRIDGE_CALLS]);
    const shown = await rounds("shown");
    // The same with our window closed (hidden): focus moving between the fixture windows and ours
    // makes our window repaint on the UI thread, between the commands, only while it is shown.
    const ourWindow = (await desktop.x("xdotool", "search", "--sync", "--onlyvisible", "--pid", String(browser.pid), "--name", "^Lurvik$")).trim().split("\n")[0];
    await desktop.x("wmctrl", "-i", "-c", ourWindow);
    await waitFor("our window to hide", async () => (await windowInfo(desktop, ourWindow)).mapState === "IsUnMapped");
    const hidden = await rounds("hidden");
    return { windows: BRIDGE_WINDOWS, rounds: BRIDGE_ROUNDS, bare_call_s: bare.call_s, shown, hidden };
  } finally {
    helper.stdin.end();
    await stopBrowser(driver, browser);
    await driver.child.stop();
    fixture.child.process.stdin.end();
    await fixture.child.exited;
  }
}

// --- idling: our window closed (hidden) with two global shortcuts; MiniBrowser minimised beside it ---

async function idle(desktop) {
  const app = await App.launch(desktop);
  const ourWindow = await app.mainWindow();
  const driver = await WebDriver.attach(desktop, app.inspectorPort);
  const session = await driver.session();
  await session.pageReady();
  await inPage(
    session,
    `const done = arguments[0];
     window.pavrin.invoke("global_shortcut.register", { shortcuts: ["ctrl+alt+KeyJ", "ctrl+alt+KeyK"], handler: () => {} })
       .then(() => done({ ok: true }), (error) => done({ ok: false, error: String(error) }));`,
  );
  // WM_DELETE_WINDOW through the window manager, as its close button sends it.
  await desktop.x("wmctrl", "-i", "-c", ourWindow);
  await waitFor("our window to hide", async () => (await windowInfo(desktop, ourWindow)).mapState === "IsUnMapped");
  await session.close();
  await driver.child.stop();
  if (!app.child.running) throw new Error("the program ended when its window was closed");

  // MiniBrowser goes through the same automation steps, then is minimised (closing would end it).
  const miniPort = await freePort();
  const mini = desktop.spawn(MINIBROWSER, ["--automation"], { env: { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${miniPort}` } });
  await waitFor("MiniBrowser's inspector server", () => connects(miniPort));
  const miniDriver = await WebDriver.attach(desktop, miniPort);
  const miniSession = await miniDriver.session({ browserName: "MiniBrowser" });
  await miniSession.navigate(PAGE_URL);
  await inPage(miniSession, READY_MINI);
  await miniSession.close();
  await miniDriver.child.stop();
  const miniWindow = (await desktop.x("xdotool", "search", "--sync", "--onlyvisible", "--pid", String(mini.pid))).trim().split("\n")[0];
  await desktop.x("xdotool", "windowminimize", "--sync", miniWindow);

  // Start-up and hiding work (caches, memory released after hiding, timers that fire once) is over by then.
  await pause(SETTLE_MS);
  const trees = { ours: tree(app.child.pid), mini: tree(mini.pid) };
  const before = { ours: threads(trees.ours), mini: threads(trees.mini) };
  log(`idling ${IDLE_S} s`);
  await pause(IDLE_S * 1000);
  const after = { ours: threads(trees.ours), mini: threads(trees.mini) };
  const result = {};
  for (const which of ["ours", "mini"]) {
    const delta = threadDelta(before[which], after[which]);
    const sum = (list, key) => list.reduce((total, t) => total + t[key], 0);
    const main = trees[which][0];
    const uiProcess = delta.filter((t) => t.pid === main);
    // Only now, since attaching a debugger wakes every thread.
    const owners = await threadOwners(main);
    const owner = (t) => (t.pid === main ? owners.get(t.tid) ?? { owner: "?", where: "?" } : { owner: "WebKit", where: t.process });
    // Our threads besides the UI thread (single instance, shortcut grabber); the UI thread also runs
    // the engine's timers, so it is compared with MiniBrowser's instead.
    const own = uiProcess.filter((t) => t.tid !== main && owner(t).owner === "ours");
    result[which] = {
      seconds: IDLE_S,
      cpu_s: sum(delta, "cpu_s"),
      run_s: sum(delta, "run_s"),
      wakeups: sum(delta, "wakeups"),
      ui_process: { cpu_s: sum(uiProcess, "cpu_s"), run_s: sum(uiProcess, "run_s"), wakeups: sum(uiProcess, "wakeups") },
      main_thread_wakeups: uiProcess.find((t) => t.tid === main)?.wakeups ?? 0,
      own_threads: owners.size ? { count: own.length, wakeups: sum(own, "wakeups"), run_s: sum(own, "run_s") } : null,
      threads: delta
        .filter((t) => t.wakeups > 0 || t.run_s > 0)
        .map(({ process, thread, tid, pid, wakeups, run_s }) => ({ process, thread, pid, tid, wakeups, run_s, ...owner({ pid, tid, process }) })),
    };
  }
  await mini.stop();
  await app.child.stop();
  return result;
}

const desktop = await Desktop.start();
try {
  const results = {};
  // A few windows for list_windows to report while the commands run.
  const listed = await fixtureWindows(desktop, ["--title", "one", "--program", "sleep infinity", "--window", "--title", "two", "--program", "sleep infinity", "--window", "--title", "three", "--program", "sleep infinity"]);
  Object.assign(results, await startUpAndMemory(desktop));
  listed.child.process.stdin.end();
  await listed.child.exited;
  results.bridge = await bridgeCost(desktop);
  results.idle = await idle(desktop);
  process.stdout.write(`${JSON.stringify(results, null, 2)}\n`);
} finally {
  await desktop.stop();
}
