// Desktops without a tray host, and hosts that come and go: the window stays within reach, the
// page says when no tray icon can be seen, and its Quit puts every changed window back.
import { test, describe } from "node:test";
import assert from "node:assert/strict";

import { Desktop, ELEMENT, fixtureWindows, property, startProgram, waitFor } from "./harness.mjs";
import { startTrayHost, trayHost, waitForFront, waitForMapState } from "./tray_host.mjs";

const SHOW = 0;

// ICCCM's WM_STATE as the window manager keeps it: "Normal", "Iconic", "Withdrawn", or null.
async function wmState(desktop, id) {
  const out = await desktop.x("xprop", "-id", id, "WM_STATE");
  return out.match(/window state: (\w+)/)?.[1] ?? null;
}

// What task bars and window lists show: the window manager's client list.
async function inClientList(desktop, id) {
  const out = await desktop.x("xprop", "-root", "_NET_CLIENT_LIST");
  return (out.match(/0x[0-9a-f]+/gi) ?? []).map((x) => parseInt(x, 16)).includes(parseInt(id, 10));
}

// Minimised: iconic, and still listed for the task bar.
async function waitForMinimised(desktop, id) {
  await waitFor(`window ${id} to be iconic`, async () => (await wmState(desktop, id)) === "Iconic");
  assert.equal(await inClientList(desktop, id), true, "a minimised window stays in the task bar");
}

// Hidden in the tray: withdrawn, gone from the task bar.
async function waitForHidden(desktop, id) {
  await waitForMapState(desktop, id, "IsUnMapped");
  await waitFor(`window ${id} to be withdrawn`, async () => [null, "Withdrawn"].includes(await wmState(desktop, id)));
  assert.equal(await inClientList(desktop, id), false);
}

// The close button's path: the window manager asks the window to close.
const requestClose = (desktop, id) => desktop.x("wmctrl", "-i", "-c", id);

// What a task bar does on a click: asks the window manager to activate the window.
async function activateFromTaskBar(desktop, id) {
  await desktop.x("wmctrl", "-i", "-a", id);
  await waitForMapState(desktop, id, "IsViewable");
}

const noteShown = (session) => session.execute(`return document.querySelector('[data-note="tray-host"]')?.textContent ?? null;`);

async function waitForNote(session, shown) {
  const text = await waitFor(`the no-tray-host note to be ${shown ? "shown" : "gone"}`, async () => {
    const found = await noteShown(session);
    return (found !== null) === shown && (found ?? "none");
  });
  if (shown) assert.match(text, /gnome-shell-extension-appindicator/);
}

// The program's own view, for steps that must not run before it has seen the host.
const waitForHostShown = (session, shown) =>
  waitFor(`the program to see the host as ${shown ? "showing" : "not showing"} the icon`, async () => {
    const answer = await session.invoke("tray.is_shown_by_host", { id: "main-tray" });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    return answer.value === shown;
  });

// A fixture window whose opacity the program changed, so the exit pass has something to undo.
async function changedFixture(t) {
  const { ids } = await fixtureWindows(t.desktop, ["--title", "changed before quitting"]);
  const id = `0x${ids[0]}`;
  assert.deepEqual(await t.run.session.invoke("set_window_opacity", { id: ids[0], opacity: 40 }), { ok: true, value: null });
  assert.notEqual(await property(t.desktop, id, "_NET_WM_WINDOW_OPACITY"), null);
  return id;
}

// Clicks the page's Quit as the user would, in the shown window; the program must end with 0
// after putting the fixture back.
async function quitFromPage(t, fixture) {
  const session = t.run.session;
  const found = await session.request("POST", "/element", { using: "css selector", value: 'button[data-action="quit"]' });
  assert.ok(found?.[ELEMENT], "the page offers Quit");
  try {
    await session.request("POST", `/element/${found[ELEMENT]}/click`, {});
  } catch {
    // The program may end before the driver has answered the click.
  }
  assert.deepEqual(await t.run.app.child.exited, { code: 0, signal: null });
  assert.equal(await property(t.desktop, fixture, "_NET_WM_WINDOW_OPACITY"), null, "the opacity was put back");
}

async function start({ host: withHost }) {
  const desktop = await Desktop.start();
  const host = withHost ? await startTrayHost(desktop) : null;
  const run = await startProgram({ desktop });
  return {
    desktop,
    run,
    host,
    async stop() {
      await run.stop();
      await desktop.stop();
    },
  };
}

describe("without a tray host", () => {
  test("the page notes it, closing minimises the window into the task bar, and Quit puts the windows back", async () => {
    const t = await start({ host: false });
    try {
      const id = t.run.app.windowId;
      await waitForNote(t.run.session, true);
      const fixture = await changedFixture(t);
      await requestClose(t.desktop, id);
      await waitForMinimised(t.desktop, id);
      await activateFromTaskBar(t.desktop, id);
      // Closed twice: the second close is no different.
      await requestClose(t.desktop, id);
      await waitForMinimised(t.desktop, id);
      await activateFromTaskBar(t.desktop, id);
      await quitFromPage(t, fixture);
    } finally {
      await t.stop();
    }
  });
});

describe("a tray host that appears later", () => {
  test("the note goes, closing hides the window in the tray, the tray brings it back, and Quit still works", async () => {
    const t = await start({ host: false });
    try {
      const id = t.run.app.windowId;
      await waitForNote(t.run.session, true);
      t.host = await startTrayHost(t.desktop);
      await trayHost(t.desktop, "wait-item");
      await waitForNote(t.run.session, false);
      await waitForHostShown(t.run.session, true);
      const fixture = await changedFixture(t);
      await requestClose(t.desktop, id);
      await waitForHidden(t.desktop, id);
      await trayHost(t.desktop, "click", String(SHOW));
      await waitForFront(t.desktop, id);
      await quitFromPage(t, fixture);
    } finally {
      await t.stop();
    }
  });
});

describe("a tray host that goes away", () => {
  test("a window hidden in the tray comes back minimised, the note shows, and closing minimises from then on", async () => {
    const t = await start({ host: true });
    try {
      const id = t.run.app.windowId;
      await trayHost(t.desktop, "wait-item");
      await waitForHostShown(t.run.session, true);
      await waitForNote(t.run.session, false);
      const fixture = await changedFixture(t);
      await requestClose(t.desktop, id);
      await waitForHidden(t.desktop, id);

      await t.host.stop();
      await waitForMinimised(t.desktop, id);
      await waitForNote(t.run.session, true);
      await activateFromTaskBar(t.desktop, id);
      await requestClose(t.desktop, id);
      await waitForMinimised(t.desktop, id);
      await activateFromTaskBar(t.desktop, id);
      await quitFromPage(t, fixture);
    } finally {
      await t.stop();
    }
  });

  test("a window on screen when the host goes stays as it is", async () => {
    const t = await start({ host: true });
    try {
      const id = t.run.app.windowId;
      await trayHost(t.desktop, "wait-item");
      await waitForHostShown(t.run.session, true);
      await t.host.stop();
      await waitForHostShown(t.run.session, false);
      await waitForNote(t.run.session, true);
      assert.equal(await wmState(t.desktop, id), "Normal");
      await waitForMapState(t.desktop, id, "IsViewable");
    } finally {
      await t.stop();
    }
  });
});
