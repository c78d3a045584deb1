// How closely and how cheaply the lists follow the desktop: latency from a change to the page's
// DOM, what describing a window costs, a churning desktop, scrolling 500 rows, and the cost of a
// shown idle page and of a hidden one beside MiniBrowser showing the same page.
//
// Environment: PAVRIN_APP (testing build), PAVRIN_FIXTURE_WINDOW, PAVRIN_PAGE_DIR (the page files
// the program embeds; MiniBrowser loads the same). Prints one JSON object on standard output.
import { connect } from "node:net";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { App, Desktop, WebDriver, fixtureWindows, freePort, waitFor, windowInfo } from "../tests/e2e/harness.mjs";
import { privateDataDir } from "../tests/e2e/desktop_entry.mjs";
import { memory, threadDelta, threads, tree } from "./proc_tree.mjs";

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const PAGE_URL = pathToFileURL(join(process.env.PAVRIN_PAGE_DIR, "index.html")).href;
const QUICK = process.env.PAVRIN_BENCH_QUICK === "1";
// make test's run: only that every part works.
const SMOKE = process.env.PAVRIN_BENCH_SMOKE === "1";
const TRIALS = SMOKE ? 2 : QUICK ? 5 : 50;
const CHURN_S = SMOKE ? 1 : QUICK ? 5 : 30;
const SHOWN_IDLE_S = SMOKE ? 1 : QUICK ? 5 : 60;
const HIDDEN_S = SMOKE ? 1 : QUICK ? 10 : 120;
const SETTLE_MS = SMOKE ? 100 : QUICK ? 2000 : 15000;
const ROWS = SMOKE ? 50 : 500; // the churn's and the scrolling's desktop
const BACKGROUNDS = SMOKE ? [10] : [10, 100]; // windows beside the one whose change is timed
// PAVRIN_BENCH_PARTS=scrolling,churn: only these parts (latency, details, scrolling, churn, idle).
const PARTS = new Set((process.env.PAVRIN_BENCH_PARTS || "latency,details,scrolling,churn,idle").split(","));

const log = (text) => process.stderr.write(`watch bench: ${text}\n`);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const summary = (values) => ({ n: values.length, p50: percentile(values, 50), p95: percentile(values, 95), max: Math.max(...values) });

async function inPage(session, script, args = []) {
  const answer = await session.executeAsync(script, args);
  if (!answer?.ok) throw new Error(`page script failed: ${answer?.error}`);
  return answer;
}

// Records in the page the wall-clock moment a title appears or leaves; the change is made after.
const WATCH_TITLE = `const [title, present] = arguments;
  const shown = () => [...document.querySelectorAll(".row-title")].some((e) => e.textContent === title);
  window.__seen = new Promise((resolve) => {
    const observer = new MutationObserver(() => { if (shown() === present) { observer.disconnect(); resolve(Date.now()); } });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  });`;
const SEEN = `const done = arguments[0]; window.__seen.then((at) => done({ ok: true, at }));`;

async function latency(desktop, session, background) {
  const fill = await fixtureWindows(desktop, Array.from({ length: background }, (_, i) => [...(i ? ["--window"] : []), "--title", `Fill ${i}`]).flat());
  await inPage(session, `const done = arguments[0]; const n = arguments[0];
    const check = () => document.querySelectorAll(".row-title").length >= ${background};
    if (check()) { done({ ok: true }); } else { const o = new MutationObserver(() => { if (check()) { o.disconnect(); done({ ok: true }); } });
    o.observe(document.body, { subtree: true, childList: true }); }`);
  const result = { map_ms: [], rename_ms: [], close_ms: [] };
  for (let trial = 0; trial < TRIALS; trial++) {
    const title = `Trial ${background} ${trial}`;
    await session.execute(WATCH_TITLE, [title, true]);
    // Mapped and in the client list by the time the fixture prints its id.
    const { child, ids } = await fixtureWindows(desktop, ["--title", title]);
    const mapped = Date.now();
    result.map_ms.push((await inPage(session, SEEN)).at - mapped);

    await session.execute(WATCH_TITLE, [`${title} renamed`, true]);
    const renamed = Date.now();
    await desktop.x("xprop", "-id", `0x${ids[0]}`, "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", `${title} renamed`);
    result.rename_ms.push((await inPage(session, SEEN)).at - renamed);

    await session.execute(WATCH_TITLE, [`${title} renamed`, false]);
    const closed = Date.now();
    await child.stop();
    result.close_ms.push((await inPage(session, SEEN)).at - closed);
  }
  await fill.child.stop();
  return { windows: background, map: summary(result.map_ms), rename: summary(result.rename_ms), close: summary(result.close_ms) };
}

async function statistics(session) {
  const answer = await session.invoke("desktop_watch.statistics", {});
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

// 500 windows; every second 20 windows come and the 20 of the second before go, while the page
// calls app.name one call after another.
async function churn(desktop, session) {
  const fill = await fixtureWindows(desktop, Array.from({ length: ROWS }, (_, i) => [...(i ? ["--window"] : []), "--title", `Stay ${i}`]).flat());
  const before = await statistics(session);
  await session.execute(`window.__calls = []; window.__churning = true;
    (async () => { while (window.__churning) { const s = performance.now(); await window.pavrin.invoke("app.name"); window.__calls.push(performance.now() - s); } })();`);
  let previous = null;
  const started = Date.now();
  for (let second = 0; second < CHURN_S; second++) {
    const next = desktop.spawn(process.env.PAVRIN_FIXTURE_WINDOW,
      Array.from({ length: 20 }, (_, i) => [...(i ? ["--window"] : []), "--title", `Churn ${second} ${i}`]).flat(),
      { stdio: ["pipe", "ignore", "pipe"] });
    if (previous) void previous.stop();
    previous = next;
    await pause(Math.max(0, started + (second + 1) * 1000 - Date.now()));
  }
  await previous?.stop();
  const calls = await session.execute(`window.__churning = false; return window.__calls;`);
  const after = await statistics(session);
  await fill.child.stop();
  return {
    seconds: CHURN_S,
    app_name_ms: summary(calls),
    events_sent: after.events_sent - before.events_sent,
    commands_run: after.commands_run - before.commands_run,
  };
}

// Frame times while the list of 500 rows is scrolled from top to bottom, one step per frame.
// One call from the page, timed in the page, so the driver's own traffic is not counted.
const TIMED_CALL = `const [name, args, done] = arguments;
  const started = performance.now();
  window.pavrin.invoke(name, args).then(
    (value) => done({ ok: true, ms: performance.now() - started, count: Array.isArray(value) ? value.length : 0 }),
    (error) => done({ ok: false, error }));`;

// describe_windows for 100 windows with pictures of three sizes and a class that an installed
// application names: first asked at a size (nothing cached for it), then asked again, beside
// list_windows over the same desktop.
async function details(desktop, session) {
  const n = 100;
  const { child, ids } = await fixtureWindows(
    desktop,
    Array.from({ length: n }, (_, i) => [
      ...(i ? ["--window"] : []), "--title", `Described ${i}`, "--class", "lurvik-fixture,LurvikFixture",
      "--icon", "16:ff000000,48:ff20a040,128:ff0000ff",
    ]).flat(),
  );
  const result = { windows: n, first_ms: [], again_ms: [], list_ms: [] };
  for (let trial = 0; trial < TRIALS; trial++) {
    // A size the page never asks for, different each time: every window is described afresh.
    const iconSize = 40 + trial;
    const first = await inPage(session, TIMED_CALL, ["describe_windows", { ids, iconSize }]);
    if (first.count !== n) throw new Error(`describe_windows answered ${first.count} of ${n}`);
    result.first_ms.push(first.ms);
    result.again_ms.push((await inPage(session, TIMED_CALL, ["describe_windows", { ids, iconSize }])).ms);
    result.list_ms.push((await inPage(session, TIMED_CALL, ["list_windows", {}])).ms);
  }
  await child.stop();
  return { windows: n, first_ms: summary(result.first_ms), again_ms: summary(result.again_ms), list_ms: summary(result.list_ms) };
}

async function scrolling(desktop, session) {
  const fill = await fixtureWindows(desktop, Array.from({ length: ROWS }, (_, i) => [...(i ? ["--window"] : []), "--title", `Row ${i}`]).flat());
  await inPage(session, `const done = arguments[0];
    const check = () => document.querySelectorAll(".row-title").length >= ${ROWS};
    if (check()) { done({ ok: true }); } else { const o = new MutationObserver(() => { if (check()) { o.disconnect(); done({ ok: true }); } });
    o.observe(document.body, { subtree: true, childList: true }); }`);
  const answer = await inPage(session, `const done = arguments[0];
    const row = document.querySelector(".row-title");
    let box = row; while (box && !(box.scrollHeight > box.clientHeight + 1 && getComputedStyle(box).overflowY !== "visible")) box = box.parentElement;
    box ??= document.scrollingElement;
    box.scrollTop = 0;
    // The same number of frames without scrolling first: what the machine gives any frame.
    const still = []; let last = null;
    const wait = (now) => {
      if (last !== null) still.push(now - last);
      last = now;
      if (still.length < 120) { requestAnimationFrame(wait); return; }
      last = null;
      requestAnimationFrame(step);
    };
    const frames = [];
    const step = (now) => {
      if (last !== null) frames.push(now - last);
      last = now;
      if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1 || frames.length > 2000) { done({ ok: true, frames, still, height: box.scrollHeight }); return; }
      box.scrollTop += 40;
      requestAnimationFrame(step);
    };
    requestAnimationFrame(wait);`);
  await fill.child.stop();
  const long = answer.frames.filter((ms) => ms > 1000 / 30).length;
  return {
    rows: ROWS,
    scroll_height_px: answer.height,
    frame_ms: summary(answer.frames),
    frames_over_33ms: long,
    still_frame_ms: summary(answer.still),
  };
}

function connects(port) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.on("connect", () => socket.end(() => resolve(true)));
    socket.on("error", () => resolve(false));
  });
}

async function startMini(desktop) {
  const port = await freePort();
  const mini = desktop.spawn(MINIBROWSER, ["--automation"], { env: { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}` } });
  await waitFor("MiniBrowser's inspector server", () => connects(port));
  const driver = await WebDriver.attach(desktop, port);
  const session = await driver.session({ browserName: "MiniBrowser" });
  await session.navigate(PAGE_URL);
  await session.executeAsync(`const done = arguments[0]; if (document.readyState === "complete") done(); else addEventListener("load", () => done());`);
  await session.close();
  await driver.child.stop();
  const window = (await desktop.x("xdotool", "search", "--sync", "--onlyvisible", "--pid", String(mini.pid))).trim().split("\n")[0];
  return { mini, window };
}

function cost(pids, before, after) {
  const delta = threadDelta(before, after);
  const sum = (key) => delta.reduce((total, t) => total + t[key], 0);
  return { cpu_s: sum("run_s"), wakeups: sum("wakeups"), ...memory(pids) };
}

// A fresh program and MiniBrowser, both shown and idle, then ours closed to the tray and
// MiniBrowser minimised. No WebDriver session stays open on either.
async function idling(desktop) {
  const app = await App.launch(desktop);
  const ourWindow = await app.mainWindow();
  const driver = await WebDriver.attach(desktop, app.inspectorPort);
  const session = await driver.session();
  await session.pageReady();
  await session.close();
  await driver.child.stop();
  const { mini, window: miniWindow } = await startMini(desktop);
  const trees = { ours: tree(app.child.pid), mini: tree(mini.pid) };
  await pause(SETTLE_MS);
  let before = { ours: threads(trees.ours), mini: threads(trees.mini) };
  log(`shown and idle ${SHOWN_IDLE_S} s`);
  await pause(SHOWN_IDLE_S * 1000);
  let after = { ours: threads(tree(app.child.pid)), mini: threads(tree(mini.pid)) };
  const shown = { seconds: SHOWN_IDLE_S, ours: cost(tree(app.child.pid), before.ours, after.ours), mini: cost(tree(mini.pid), before.mini, after.mini) };

  await desktop.x("wmctrl", "-i", "-c", ourWindow);
  await waitFor("our window to hide", async () => (await windowInfo(desktop, ourWindow)).mapState === "IsUnMapped");
  await desktop.x("xdotool", "windowminimize", "--sync", miniWindow);
  await pause(SETTLE_MS);
  before = { ours: threads(tree(app.child.pid)), mini: threads(tree(mini.pid)) };
  log(`hidden ${HIDDEN_S} s`);
  await pause(HIDDEN_S * 1000);
  after = { ours: threads(tree(app.child.pid)), mini: threads(tree(mini.pid)) };
  const hidden = { seconds: HIDDEN_S, ours: cost(tree(app.child.pid), before.ours, after.ours), mini: cost(tree(mini.pid), before.mini, after.mini) };
  await mini.stop();
  await app.child.stop();
  return { shown, hidden };
}

const desktop = await Desktop.start();
try {
  const app = await App.launch(desktop, { env: { XDG_DATA_DIRS: privateDataDir(desktop) } });
  const ourWindow = await app.mainWindow();
  const driver = await WebDriver.attach(desktop, app.inspectorPort);
  const session = await driver.session();
  await session.pageReady();
  await session.request("POST", "/timeouts", { script: 300000 });
  const results = {};
  if (PARTS.has("latency")) results.latency = [];
  for (const background of PARTS.has("latency") ? BACKGROUNDS : []) {
    log(`latency at ${background} windows`);
    results.latency.push(await latency(desktop, session, background));
    log(JSON.stringify(results.latency.at(-1)));
  }
  if (PARTS.has("details")) {
    log("describing 100 windows");
    results.details = await details(desktop, session);
    log(JSON.stringify(results.details));
  }
  if (PARTS.has("scrolling")) {
    log(`scrolling ${ROWS} rows`);
    results.scrolling = await scrolling(desktop, session);
    log(JSON.stringify(results.scrolling));
  }
  if (PARTS.has("churn")) {
    log(`churn for ${CHURN_S} s`);
    results.churn = await churn(desktop, session);
    log(JSON.stringify(results.churn));
  }
  await session.close();
  await driver.child.stop();
  await app.child.stop();
  if (PARTS.has("idle")) results.idle = await idling(desktop);
  process.stdout.write(`${JSON.stringify(results, null, 2)}\n`);
} finally {
  await desktop.stop();
}
