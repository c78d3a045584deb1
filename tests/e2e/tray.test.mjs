// The tray end to end: the program's AppIndicator item as a StatusNotifier host reads and clicks it.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";

import { APP, Desktop, fixtureWindows, startProgram, waitFor } from "./harness.mjs";
import {
  closeWindow,
  lineMatching,
  mapState,
  minimizeWindow,
  startTrayHost,
  trayHost,
  trayMenu,
  waitForFront,
  waitForMapState,
} from "./tray_host.mjs";

const SHOW = 0;
const QUIT = 1;

async function startWithTray() {
  const desktop = await Desktop.start();
  const host = await startTrayHost(desktop);
  const run = await startProgram({ desktop });
  await trayHost(desktop, "wait-item");
  return {
    run,
    desktop,
    host,
    async stop() {
      await run.stop();
      await desktop.stop();
    },
  };
}

function labels(menu) {
  return menu.map((entry) => entry.label);
}

async function relabel(run, showLabel, quitLabel, tooltip) {
  const answer = await run.session.invoke("set_tray_locale", { showLabel, quitLabel, tooltip });
  assert.deepEqual(answer, { ok: true, value: null });
  return JSON.parse(await trayHost(run.desktop, "wait-menu", showLabel, quitLabel));
}

describe("tray item as the host sees it", () => {
  let t;
  before(async () => (t = await startWithTray()));
  after(async () => t?.stop());

  test("registers one item with the two default entries", async () => {
    const item = JSON.parse(await trayHost(t.desktop, "item"));
    assert.equal(item.Id, "main-tray");
    assert.equal(item.Status, "Active");
    // What hosts show on hovering and read aloud: the product's name, never the internal id.
    assert.equal(item.Title, "Lurvik");
    assert.equal(item.IconAccessibleDesc, "Lurvik");
    const menu = await trayMenu(t.desktop);
    assert.deepEqual(labels(menu), ["显示主窗口", "退出程序"]);
    assert.ok(menu.every((entry) => entry.enabled && entry.visible && entry.type === "standard"));
  });

  test("the icon is a 32×32 PNG in a private directory under the runtime directory", async () => {
    const item = JSON.parse(await trayHost(t.desktop, "item"));
    assert.equal(dirname(item.IconThemePath), t.desktop.env.XDG_RUNTIME_DIR);
    const folder = statSync(item.IconThemePath);
    assert.equal(folder.mode & 0o777, 0o700);
    assert.equal(folder.uid, process.getuid());
    const png = readFileSync(join(item.IconThemePath, item.IconName + ".png"));
    assert.deepEqual([...png.subarray(1, 4)], [...Buffer.from("PNG")]);
    assert.equal(png.readUInt32BE(16), 32);
    assert.equal(png.readUInt32BE(20), 32);
  });

  test("显示主窗口 brings back a hidden window, focused", async () => {
    const id = t.run.app.windowId;
    await closeWindow(t.desktop, id);
    await trayHost(t.desktop, "click", String(SHOW));
    await waitForFront(t.desktop, id);
  });

  test("显示主窗口 restores a minimised window, focused", async () => {
    const id = t.run.app.windowId;
    await minimizeWindow(t.desktop, id);
    await trayHost(t.desktop, "click", String(SHOW));
    await waitForFront(t.desktop, id);
  });

  test("a middle click (SecondaryActivate) brings back a hidden or minimised window, focused", async () => {
    const id = t.run.app.windowId;
    await closeWindow(t.desktop, id);
    await trayHost(t.desktop, "secondary-activate");
    await waitForFront(t.desktop, id);
    await minimizeWindow(t.desktop, id);
    await trayHost(t.desktop, "secondary-activate");
    await waitForFront(t.desktop, id);
  });

  test("set_tray_locale with English texts changes what the host reads; the entries and the middle click keep working", async () => {
    const menu = await relabel(t.run, "Show window", "Quit", "Lurvik in English");
    assert.deepEqual(labels(menu), ["Show window", "Quit"]);
    const item = JSON.parse(await trayHost(t.desktop, "item"));
    assert.equal(item.Title, "Lurvik in English");
    assert.equal(item.IconAccessibleDesc, "Lurvik in English");
    const id = t.run.app.windowId;
    await closeWindow(t.desktop, id);
    await trayHost(t.desktop, "click", String(SHOW));
    await waitForFront(t.desktop, id);
    await closeWindow(t.desktop, id);
    await trayHost(t.desktop, "secondary-activate");
    await waitForFront(t.desktop, id);
  });

  test("set_tray_locale with empty texts leaves two empty entries that still work", async () => {
    const menu = await relabel(t.run, "", "", "");
    assert.equal(menu.length, 2);
    assert.deepEqual(labels(menu), ["", ""]);
    const id = t.run.app.windowId;
    await closeWindow(t.desktop, id);
    await trayHost(t.desktop, "click", String(SHOW));
    await waitForFront(t.desktop, id);
  });

  test("repeated set_tray_locale calls leave only the last texts", async () => {
    await relabel(t.run, "一", "二", "x");
    await relabel(t.run, "Zeigen", "Beenden", "y");
    const menu = await relabel(t.run, "Afficher", "Quitter", "z");
    assert.deepEqual(labels(menu), ["Afficher", "Quitter"]);
  });

  test("set_tray_locale checks its arguments", async () => {
    const answer = await t.run.session.invoke("set_tray_locale", { showLabel: "Show", quitLabel: 3, tooltip: "" });
    assert.equal(answer.ok, false);
    assert.deepEqual(labels(await trayMenu(t.desktop)), ["Afficher", "Quitter"]);
  });
});

describe("quitting from the tray", () => {
  for (const variant of ["default texts", "English texts"]) {
    test(`退出程序 (${variant}) ends with status 0 after putting a hidden window back`, async () => {
      const t = await startWithTray();
      try {
        if (variant === "English texts") await relabel(t.run, "Show window", "Quit", "Lurvik");
        const { ids } = await fixtureWindows(t.desktop, ["--title", "fixture to restore"]);
        const fixtureId = String(parseInt(ids[0], 16));
        const hidden = await t.run.session.invoke("hide_window", { id: ids[0] });
        assert.deepEqual(hidden, { ok: true, value: null });
        await waitForMapState(t.desktop, fixtureId, "IsUnMapped");
        const icon = JSON.parse(await trayHost(t.desktop, "item"));
        const iconFile = join(icon.IconThemePath, icon.IconName + ".png");

        await t.run.session.close();
        await trayHost(t.desktop, "click", String(QUIT));
        const ended = await t.run.app.child.exited;
        assert.deepEqual(ended, { code: 0, signal: null });
        assert.equal(await mapState(t.desktop, fixtureId), "IsViewable");
        await trayHost(t.desktop, "wait-item", "--gone");
        assert.equal(existsSync(iconFile), false, "the icon file is removed at exit");
      } finally {
        await t.stop();
      }
    });
  }
});

describe("without an AppIndicator library", () => {
  const library = "/usr/lib/x86_64-linux-gnu/libayatana-appindicator3.so.1";
  const runnable = process.getuid() === 0 && existsSync(library);

  test("start-up aborts with the loader's errors", { skip: !runnable && "needs root to hide the library" }, async () => {
    const desktop = await Desktop.start();
    try {
      // A private mount namespace in which both library names lead to an empty file.
      const child = desktop.spawn("unshare", [
        "--mount",
        "sh",
        "-c",
        'mount --bind /dev/null "$(readlink -f "$1")" && exec "$2"',
        "sh",
        library,
        APP,
      ]);
      const line = await lineMatching(child.process.stderr, (l) => l.startsWith("Failed to setup app: "), "the program");
      assert.ok(
        line.startsWith("Failed to setup app: Failed to load ayatana-appindicator3 or appindicator3 dynamic library"),
        line,
      );
      const ended = await child.exited;
      assert.equal(ended.signal, "SIGABRT");
      await waitFor("the rest of the message", () => child.stderrText.includes("libappindicator3.so.1"));
      assert.match(child.stderrText, /libayatana-appindicator3\.so\.1: /);
    } finally {
      await desktop.stop();
    }
  });
});
