// The shell end to end: the real program in a private desktop, driven through its page.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync } from "node:fs";
import { join } from "node:path";

import {
  APP,
  PAGE_URL,
  Desktop,
  App,
  WebDriver,
  fixtureWindows,
  property,
  rootSize,
  startProgram,
  waitFor,
  windowInfo,
} from "./harness.mjs";

describe("main window", () => {
  let run;
  before(async () => (run = await startProgram()));
  after(async () => run?.stop());

  test("opens titled Lurvik at 760×690, centred", async () => {
    const id = run.app.windowId;
    assert.equal(await property(run.desktop, id, "_NET_WM_NAME"), '"Lurvik"');
    const info = await windowInfo(run.desktop, id);
    assert.equal(info.width, 760);
    assert.equal(info.height, 690);
    // The client area is centred up to the decorations the window manager adds around it.
    const [left, right, top, bottom] = (await property(run.desktop, id, "_NET_FRAME_EXTENTS")).split(",").map(Number);
    const screen = await rootSize(run.desktop);
    assert.ok(Math.abs(info.x + info.width / 2 - screen.width / 2) <= left + right + 1, `x ${info.x}`);
    assert.ok(Math.abs(info.y + info.height / 2 - screen.height / 2) <= top + bottom + 1, `y ${info.y}`);
    // The default icon is the window's icon: 32×32 ARGB cardinals after width and height.
    const icon = (await property(run.desktop, id, "_NET_WM_ICON")).split(",").map((v) => Number(v.trim()));
    assert.deepEqual(icon.slice(0, 2), [32, 32]);
    assert.equal(icon.length, 2 + 32 * 32);
  });

  test("cannot be made smaller than 660×640", async () => {
    const id = run.app.windowId;
    const before = await windowInfo(run.desktop, id);
    await run.desktop.x("xdotool", "windowsize", id, "300", "200");
    const after = await waitFor("the window manager to answer the resize", async () => {
      const now = await windowInfo(run.desktop, id);
      return now.width !== before.width || now.height !== before.height ? now : null;
    });
    assert.equal(after.width, 660);
    assert.equal(after.height, 640);
  });
});

describe("page calls", () => {
  let run;
  let foreign;
  let foreignRequests = [];
  before(async () => {
    run = await startProgram();
    foreign = createServer((request, response) => {
      foreignRequests.push(request.url);
      response.end("<!doctype html><title>foreign</title>");
    });
    await new Promise((resolve) => foreign.listen(0, "127.0.0.1", resolve));
  });
  after(async () => {
    foreign?.close();
    await run?.stop();
  });

  const cases = [
    { name: "no_such_command", error: "Command no_such_command not found" },
    { name: "nosuchgroup.op", error: "Command nosuchgroup.op not found" },
    { name: "window.hide", error: "Command window.hide not allowed by ACL" },
    { name: "window.close", error: "Command window.close not allowed by ACL" },
    { name: "window.set_always_on_top", args: { alwaysOnTop: true }, error: "Command window.set_always_on_top not allowed by ACL" },
    { name: "window.no_such_op", error: "Command window.no_such_op not allowed by ACL" },
    { name: "app.exit", args: { code: 3 }, error: "Command app.exit not allowed by ACL" },
    { name: "app.default_window_icon", error: "Command app.default_window_icon not allowed by ACL" },
    { name: "global_shortcut.is_registered", args: { shortcut: "ctrl+k" }, error: "Command global_shortcut.is_registered not allowed by ACL" },
    { name: "global_shortcut.unregister_all", error: "Command global_shortcut.unregister_all not allowed by ACL" },
    { name: "app.name", value: "Lurvik" },
    { name: "app.version", value: "0.2.0" },
    { name: "app.identifier", value: "com.zelto.pavrin" },
    { name: "window.is_visible", value: true },
    { name: "window.is_decorated", value: true },
    { name: "window.is_resizable", value: true },
    { name: "window.title", value: "Lurvik" },
    { name: "window.list", value: ["main"] },
    { name: "window.is_visible", args: { label: "nope" }, error: "找不到窗口“nope”。" },
    { name: "window.is_document_edited", error: "这个平台不支持 window.is_document_edited。" },
    { name: "list_windows", value: [] },
  ];
  for (const c of cases) {
    test(`${c.name} ${c.error ? "is refused" : "is answered"}`, async () => {
      const answer = await run.session.invoke(c.name, c.args);
      if (c.error) {
        // The promise fails with the text itself, not with an Error object.
        assert.deepEqual(answer, { ok: false, error: c.error, type: "string" });
      } else {
        assert.deepEqual(answer, { ok: true, value: c.value });
      }
    });
  }

  test("a refused window.hide leaves the window shown", async () => {
    assert.equal((await run.session.invoke("window.hide")).ok, false);
    // window.title is answered on the UI loop after anything the refused call could have posted.
    await run.session.invoke("window.title");
    assert.equal((await windowInfo(run.desktop, run.app.windowId)).mapState, "IsViewable");
  });

  test("argument errors are the shell's own texts, as sentences", async () => {
    const opacityText = "透明度必须是 0 到 100 之间的整数。";
    const table = [
      ["set_window_opacity", { id: "1", opacity: 50.5 }, opacityText],
      ["set_window_opacity", { id: "1", opacity: -1 }, opacityText],
      ["set_window_opacity", { id: "1", opacity: 256 }, opacityText],
      ["set_window_opacity", { id: "1", opacity: "50" }, opacityText],
      ["set_window_opacity", { opacity: 50 }, "缺少必需的参数“id”。"],
      ["set_window_topmost", { id: "1", topmost: "yes" }, "参数“topmost”应为 true 或 false，实际是字符串。"],
      ["hide_program_windows", { programPath: 3 }, "参数“programPath”应为字符串，实际是整数。"],
    ];
    for (const [name, args, error] of table) {
      assert.deepEqual(await run.session.invoke(name, args), { ok: false, error, type: "string" }, JSON.stringify(args));
    }
  });

  test("events reach the page's listeners, and emit_to only the named window's", async () => {
    const got = await run.session.executeAsync(
      `const done = arguments[0];
       const seen = [];
       (async () => {
         const id = await window.pavrin.invoke("event.listen", { event: "ping", handler: (e) => seen.push(e) });
         await window.pavrin.invoke("event.emit_to", { target: "elsewhere", event: "ping", payload: 1 });
         await window.pavrin.invoke("event.emit", { event: "ping", payload: { n: 2 } });
         await window.pavrin.invoke("event.emit_to", { target: "main", event: "ping", payload: "three" });
         await window.pavrin.invoke("event.unlisten", { event: "ping", eventId: id });
         await window.pavrin.invoke("event.emit", { event: "ping", payload: 4 });
         // Callbacks arrive through the UI loop; one more round trip lets every posted one land.
         await window.pavrin.invoke("app.name");
         done({ id, seen });
       })().catch((e) => done({ error: String(e) }));`,
    );
    assert.equal(typeof got.id, "number");
    assert.deepEqual(got.seen, [
      { event: "ping", id: got.id, payload: { n: 2 } },
      { event: "ping", id: got.id, payload: "three" },
    ]);
  });

  test("a message without the bridge's token is refused", async () => {
    const answer = await run.session.executeAsync(
      `const done = arguments[0];
       window.webkit.messageHandlers.pavrin
         .postMessage(JSON.stringify({ token: "guess", name: "list_windows", args: {} }))
         .then((reply) => done(JSON.parse(reply)), (e) => done({ rejected: String(e) }));`,
    );
    assert.equal(answer.ok, false);
    assert.equal(answer.error, "只接受本程序自己页面发来的调用。");
  });

  test("a callback the call did not make and a value the program cannot read are refused with sentences", async () => {
    const answers = await run.session.executeAsync(
      `const done = arguments[0];
       const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
       (async () => {
         const listened = await window.pavrin.invoke("event.listen", { event: "ping", handler: () => {} });
         // A real id, made by the call before, and one no call made.
         const [made] = Object.keys(window.pavrin.__callbacks).map(Number);
         const borrowed = await settle(window.pavrin.invoke("event.listen", { event: "ping", handler: { __pavrin_callback: made } }));
         const invented = await settle(window.pavrin.invoke("event.listen", { event: "ping", handler: { __pavrin_callback: 999999 } }));
         const surrogate = await settle(window.pavrin.invoke("hide_window", { id: "\\ud800" }));
         await window.pavrin.invoke("event.unlisten", { event: "ping", eventId: listened });
         done({ borrowed, invented, surrogate });
       })().catch((e) => done({ failed: String(e) }));`,
    );
    assert.deepEqual(answers, {
      borrowed: { error: "参数“handler”应为函数，实际是对象。" },
      invented: { error: "参数“handler”应为函数，实际是对象。" },
      surrogate: { error: "参数“id”的值无法读取：字符串里有不成对的 UTF-16 代理项。" },
    });
  });

  test("frames and new windows of other origins are not loaded; frames get no bridge", async () => {
    const foreignUrl = `http://127.0.0.1:${foreign.address().port}/`;
    const opened = await run.session.executeAsync(
      `const [url, done] = arguments;
       const frame = document.createElement("iframe");
       frame.src = url + "frame";
       document.body.appendChild(frame);
       const popup = window.open(url + "popup");
       // A same-origin frame asked for afterwards loads after the foreign one would have.
       const mine = document.createElement("iframe");
       mine.onload = () => done({
         popup: popup === null,
         framed: mine.contentWindow.location.href,
         bridgeInFrame: mine.contentWindow.pavrin !== undefined,
       });
       mine.src = "index.html?probe";
       document.body.appendChild(mine);`,
      [foreignUrl],
    );
    // The bridge is given to the top frame only, even for a frame of our own origin.
    assert.deepEqual(opened, { popup: true, framed: PAGE_URL + "?probe", bridgeInFrame: false });
    assert.deepEqual(foreignRequests, []);
  });

  test("the page cannot be navigated to another origin", async () => {
    const foreignUrl = `http://127.0.0.1:${foreign.address().port}/page`;
    // An allowed navigation to the local server completes at once; a refused one never does.
    await run.session.request("POST", "/timeouts", { pageLoad: 3000 });
    await run.session.navigate(foreignUrl).catch(() => {});
    assert.equal(await run.session.url(), PAGE_URL);
    assert.deepEqual(foreignRequests, []);
    assert.deepEqual(await run.session.invoke("app.name"), { ok: true, value: "Lurvik" });
  });

  test("the page's files carry the content security policy and their types", async () => {
    // Whatever page is embedded: its document, its first script and stylesheet, and a missing file.
    const heads = await run.session.executeAsync(
      `const done = arguments[0];
       const script = document.querySelector("script[src]");
       const style = document.querySelector("link[rel=stylesheet]");
       const files = [location.href, script && script.src, style && style.href, "/no-such-file.txt"];
       Promise.all(files.map((f) => f === null ? null :
         fetch(f).then((r) => ({ status: r.status, type: r.headers.get("content-type"), csp: r.headers.get("content-security-policy") }))))
         .then(done, (e) => done(String(e)));`,
    );
    const csp = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'";
    const [page, script, style, missing] = heads;
    assert.deepEqual(page, { status: 200, type: "text/html; charset=utf-8", csp });
    assert.deepEqual(script, { status: 200, type: "text/javascript; charset=utf-8", csp });
    if (style !== null) assert.deepEqual(style, { status: 200, type: "text/css; charset=utf-8", csp });
    assert.deepEqual(missing, { status: 404, type: "text/plain; charset=utf-8", csp });
  });

  // No tray host runs here, so the close leaves the window in the task bar (with a host it hides:
  // tray.test.mjs, no_tray_host.test.mjs).
  test("the window closes to minimised, not closed, and the program keeps running", async () => {
    const id = run.app.windowId;
    await run.desktop.x("wmctrl", "-i", "-c", id);
    await waitFor("the window to unmap", async () => (await windowInfo(run.desktop, id)).mapState === "IsUnMapped");
    assert.ok(run.app.child.running);
    await waitFor("the window to know it is minimised", async () => (await run.session.invoke("window.is_minimized")).value === true);
    assert.deepEqual(await run.session.invoke("window.is_visible"), { ok: true, value: true });
  });
});

describe("exit", () => {
  test("SIGTERM runs the exit pass: changed windows are put back, status 0", async () => {
    const desktop = await Desktop.start();
    try {
      const { ids } = await fixtureWindows(desktop, ["--title", "Fixture One", "--window", "--title", "Fixture Two"]);
      const [one, two] = ids;
      // The program's window id text is hexadecimal without prefix; the X tools want the prefix.
      const [xOne, xTwo] = ids.map((id) => `0x${id}`);
      const run = await startProgram({ desktop });
      try {
        assert.deepEqual(await run.session.invoke("set_window_opacity", { id: one, opacity: 50 }), { ok: true, value: null });
        assert.deepEqual(await run.session.invoke("set_window_topmost", { id: one, topmost: true }), { ok: true, value: null });
        assert.deepEqual(await run.session.invoke("hide_window", { id: two }), { ok: true, value: null });
        assert.equal(await property(desktop, xOne, "_NET_WM_WINDOW_OPACITY"), "2147483648");
        await waitFor("the window manager to raise Fixture One", async () =>
          (await property(desktop, xOne, "_NET_WM_STATE"))?.includes("_NET_WM_STATE_ABOVE"));
        await waitFor("Fixture Two to unmap", async () => (await windowInfo(desktop, xTwo)).mapState !== "IsViewable");

        await run.session.execute("localStorage.setItem('kept', 'yes')");

        run.app.child.process.kill("SIGTERM");
        assert.deepEqual(await run.app.child.exited, { code: 0, signal: null });
        assert.equal(await property(desktop, xOne, "_NET_WM_WINDOW_OPACITY"), null);
        await waitFor("Fixture One to leave always-on-top", async () =>
          !((await property(desktop, xOne, "_NET_WM_STATE")) ?? "").includes("_NET_WM_STATE_ABOVE"));
        await waitFor("Fixture Two to map again", async () => (await windowInfo(desktop, xTwo)).mapState === "IsViewable");
      } finally {
        await run.stop();
      }
      // Local storage is kept under the identifier in the user's data directory, so a new start sees it.
      assert.ok(existsSync(join(desktop.env.XDG_DATA_HOME, "com.zelto.pavrin")));
      const again = await startProgram({ desktop });
      try {
        assert.equal(await again.session.execute("return localStorage.getItem('kept')"), "yes");
      } finally {
        await again.stop();
      }
    } finally {
      await desktop.stop();
    }
  });

  test("without a display the build fails: message on stderr, then abort", async () => {
    const desktop = await Desktop.start();
    try {
      const env = { ...desktop.env };
      delete env.DISPLAY;
      const child = desktop.spawn(APP, [], { env: { DISPLAY: "", WAYLAND_DISPLAY: "" } });
      const end = await child.exited;
      assert.deepEqual(end, { code: null, signal: "SIGABRT" });
      assert.match(child.stderrText, /failed to build the application: .+/);
    } finally {
      await desktop.stop();
    }
  });
});

describe("WebDriver launch", () => {
  test("the driver starts the testing build itself and drives its page", async () => {
    const desktop = await Desktop.start();
    try {
      const driver = await WebDriver.launcher(desktop);
      const session = await driver.session({ "webkitgtk:browserOptions": { binary: APP, args: ["--automation"] } });
      try {
        assert.equal(session.capabilities.browserName, "pavrin-app");
        await session.pageReady();
        assert.deepEqual(await session.invoke("app.name"), { ok: true, value: "Lurvik" });
      } finally {
        await session.close();
      }
      // Ending the session ends the program it started, as a quit does: its window leaves the desktop
      // (a driver left waiting for it would poll the window for minutes, then kill it).
      try {
        await waitFor("the program to end with its session", async () => !(await desktop.x("wmctrl", "-l")).includes("Lurvik"));
      } finally {
        await driver.child.stop();
      }
    } finally {
      await desktop.stop();
    }
  });
});
