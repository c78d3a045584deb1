// The program in KDE Plasma's Wayland session: its own window native on a headless KWin, the page
// driving native Wayland and XWayland windows, every outcome read back from KWin's own state.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { App, ELEMENT, WebDriver, waitFor } from "./harness.mjs";
import { KWinDesktop } from "./kwin_desktop.mjs";

// One window of each kind a Plasma desktop holds: GTK and Qt on Wayland, and X11 through XWayland.
const CLIENTS = [
  { kind: "gtk", caption: "GTK 笔记 on Wayland", x11: false },
  { kind: "qt", caption: "Qt board on Wayland", x11: false },
  { kind: "xterm", caption: "xterm on XWayland", x11: true },
];
const [GTK, QT, XTERM] = CLIENTS.map((c) => c.caption);

describe("under KWin's Wayland session", () => {
  let desktop;
  let app;
  let driver;
  let session;

  before(async () => {
    desktop = await KWinDesktop.start();
    for (const { kind, caption, x11 } of CLIENTS) {
      const window = await desktop.startClient(kind, caption);
      assert.equal(window.x11, x11, caption);
    }
    // No GDK_BACKEND: GTK takes Wayland by itself when WAYLAND_DISPLAY is set, as in a real session.
    app = await App.launch(desktop);
    const own = await desktop.awaitWindow("Lurvik");
    assert.equal(own.pid, app.child.pid);
    assert.equal(own.x11, false, "the program's own window is a native Wayland one");
    driver = await WebDriver.attach(desktop, app.inspectorPort);
    session = await driver.session();
    await session.pageReady();
    await session.freshEnglishPage();
  });

  after(async () => {
    await session?.close();
    await driver?.child.stop();
    await app?.child.stop();
    await desktop?.stop();
  });

  const kwin = async (caption) => {
    const window = await desktop.window(caption);
    assert.ok(window, `KWin lists no window “${caption}”`);
    return window;
  };

  // KWin's state offers the test no event of its own; it is read inside KWin until it holds.
  const kwinReaches = (what, caption, check) => waitFor(`${caption}: ${what}`, async () => check(await kwin(caption)));

  async function showTab(id) {
    await session.click(`#tab-${id}`);
    await waitFor(`the ${id} view`, () => session.execute(`return document.getElementById('panel-${id}') !== null;`));
  }

  test("the Windows list shows the native GTK, native Qt and XWayland windows, never the program's own", async () => {
    await session.rowsSatisfy([GTK, QT, XTERM], ["Lurvik"]);
    const listed = await session.invoke("list_windows", {});
    assert.equal(listed.ok, true, JSON.stringify(listed));
    assert.equal(listed.value.some((r) => r.title === "Lurvik"), false);
    for (const caption of [GTK, QT, XTERM]) {
      const record = listed.value.find((r) => r.title === caption);
      assert.ok(record, `list_windows has no “${caption}”`);
      assert.equal(record.process_id, (await kwin(caption)).pid, caption);
    }
    // KWin does list the program's window: leaving it out is the program's doing.
    assert.ok((await desktop.windows()).some((w) => w.caption === "Lurvik" && w.pid === app.child.pid));
  });

  test("desktop_facts: KWin carries out every command, and shortcuts work everywhere", async () => {
    assert.deepEqual(await session.invoke("desktop_facts", {}), {
      ok: true,
      value: {
        window_manager: { name: "KWin", client_list: true, iconify: true, always_on_top: true },
        compositing: true,
        wayland: false,
        shortcuts: { available: true, where: "everywhere" },
      },
    });
  });

  test("Hide minimises the window in KWin and lists it as hidden; Restore brings it back", async () => {
    for (const caption of [GTK, XTERM]) {
      await session.click(`button[aria-label="Hide window “${caption}”"]`);
      await kwinReaches("minimised", caption, (w) => w.minimized);
      await showTab("hidden");
      await session.rowsSatisfy([caption], []);
      await session.click(`button[aria-label="Restore window “${caption}”"]`);
      await kwinReaches("shown again", caption, (w) => !w.minimized);
      await showTab("windows");
      await session.rowsSatisfy([caption], []);
    }
  });

  test("always on top and opacity from the page are KWin's own state", async () => {
    const toggle = `label.switch[title="Keep “${QT}” always on top"]`;
    await session.click(toggle);
    await kwinReaches("kept above", QT, (w) => w.keep_above);
    await waitFor("the switch on", () => session.execute(`return document.querySelector(arguments[0] + " input").checked;`, [toggle]));
    await session.click(toggle);
    await kwinReaches("no longer above", QT, (w) => !w.keep_above);

    const slider = `label[title="Opacity of “${XTERM}”"] input`;
    await session.execute(
      `const input = document.querySelector(arguments[0]);
       input.value = '50';
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      [slider],
    );
    await kwinReaches("half transparent", XTERM, (w) => Math.abs(w.opacity - 0.5) < 0.01);
    await session.click(`button[aria-label="Restore the original opacity of “${XTERM}”"]`);
    await kwinReaches("opaque again", XTERM, (w) => w.opacity === 1);
  });

  test("the page's Quit puts every change back in KWin before the program ends", async () => {
    await session.click(`button[aria-label="Hide window “${GTK}”"]`);
    await session.click(`label.switch[title="Keep “${QT}” always on top"]`);
    const slider = `label[title="Opacity of “${XTERM}”"] input`;
    await session.execute(
      `const input = document.querySelector(arguments[0]);
       input.value = '30';
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      [slider],
    );
    await kwinReaches("minimised", GTK, (w) => w.minimized);
    await kwinReaches("kept above", QT, (w) => w.keep_above);
    await kwinReaches("faded", XTERM, (w) => Math.abs(w.opacity - 0.3) < 0.01);

    const quit = await session.request("POST", "/element", { using: "css selector", value: 'button[data-action="quit"]' });
    assert.ok(quit?.[ELEMENT], "the page offers Quit");
    try {
      await session.request("POST", `/element/${quit[ELEMENT]}/click`, {});
    } catch {
      // The program may end before the driver has answered the click.
    }
    assert.deepEqual(await app.child.exited, { code: 0, signal: null });
    // The exit pass waited for KWin to carry out each undo, so its state is already back.
    assert.equal((await kwin(GTK)).minimized, false);
    assert.equal((await kwin(QT)).keep_above, false);
    assert.equal((await kwin(XTERM)).opacity, 1);
    assert.equal(await desktop.awaitGone("Lurvik"), "ok");
    assert.deepEqual(
      (await desktop.windows()).map((w) => w.caption).sort(),
      [GTK, QT, XTERM].sort(),
      "the clients are still there, and nothing else",
    );
  });
});
