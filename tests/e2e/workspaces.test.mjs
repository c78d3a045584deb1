// Windows on openbox's four workspaces, end to end: the page lists every one with a badge of its
// workspace, lists only the user's workspace on request and follows the user's switches, and a
// window hidden on another workspace comes to the user's when restored.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { Desktop, fixtureWindows, property, startProgram, waitFor } from "./harness.mjs";

const FILTER = ".view-options label.switch";

describe("workspaces", () => {
  let desktop;
  let run;
  let session;
  let ids;

  // Title, and the workspace it is put on (-1: every workspace), as the user would with a pager.
  const PLACES = [
    ["Desk one", 0],
    ["Desk three", 2],
    ["Desk everywhere", -1],
    ["Desk four", 3],
  ];
  const hex = (title) => `0x${ids[PLACES.findIndex(([t]) => t === title)]}`;

  before(async () => {
    desktop = await Desktop.start();
    await desktop.x("xdotool", "set_num_desktops", "4");
    await waitFor("four workspaces", async () => (await desktop.x("xprop", "-root", "_NET_NUMBER_OF_DESKTOPS")).includes("= 4"));
    ({ ids } = await fixtureWindows(desktop, PLACES.flatMap(([title], i) => [...(i ? ["--window"] : []), "--title", title])));
    for (const [title, place] of PLACES) {
      await desktop.x("xdotool", "set_desktop_for_window", hex(title), String(place));
      const expected = place < 0 ? "4294967295" : String(place);
      await waitFor(`${title} on workspace ${place}`, async () => (await property(desktop, hex(title), "_NET_WM_DESKTOP")) === expected);
    }
    run = await startProgram({ desktop });
    session = run.session;
    await session.freshEnglishPage();
    // On every workspace, so the page stays in view while the user switches.
    await desktop.x("xdotool", "set_desktop_for_window", run.app.windowId, "-1");
    await waitFor("the program's window on every workspace", async () =>
      (await desktop.x("xprop", "-id", run.app.windowId, "_NET_WM_DESKTOP")).includes("4294967295"));
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  const find = (css) => session.find(css);
  const click = (css) => session.click(css);

  // Each row's title with its badge's number and label, or null without a badge.
  const badges = () =>
    session.execute(
      `return Object.fromEntries([...document.querySelectorAll('.row')].map((row) => {
         const badge = row.querySelector('.workspace-badge');
         return [row.querySelector('.row-title')?.textContent, badge && badge.textContent + ' ' + badge.title];
       }));`,
    );
  const activeWindow = async () =>
    Number.parseInt((await desktop.x("xprop", "-root", "_NET_ACTIVE_WINDOW")).match(/# (0x[0-9a-f]+)/)?.[1], 16);
  const switchTo = (n) => desktop.x("xdotool", "set_desktop", String(n));
  const titles = PLACES.map(([title]) => title);

  test("every workspace's windows are listed, each with a badge of its workspace", async () => {
    await session.rowsSatisfy(titles, []);
    assert.deepEqual(await badges(), {
      "Desk one": "1 Workspace 1: desktop 1",
      "Desk three": "3 Workspace 3: desktop 3",
      "Desk everywhere": null,
      "Desk four": "4 Workspace 4: desktop 4",
    });
  });

  test("the filter lists only the user's workspace and follows the user's switches", async () => {
    // The label is what the pointer meets; the checkbox inside it is drawn as the switch.
    await click(FILTER);
    await session.rowsSatisfy(["Desk one", "Desk everywhere"], ["Desk three", "Desk four"]);
    await switchTo(2);
    await session.rowsSatisfy(["Desk three", "Desk everywhere"], ["Desk one", "Desk four"]);
    await switchTo(0);
    await session.rowsSatisfy(["Desk one", "Desk everywhere"], ["Desk three", "Desk four"]);
    await click(FILTER);
    await session.rowsSatisfy(titles, []);
  });

  test("a window hidden on another workspace is restored to the user's, active", async () => {
    await click('button[aria-label="Hide window “Desk four”"]');
    await waitFor("Desk four to be iconified", async () =>
      (await property(desktop, hex("Desk four"), "_NET_WM_STATE")).includes("_NET_WM_STATE_HIDDEN"));
    assert.equal(await property(desktop, hex("Desk four"), "_NET_WM_DESKTOP"), "3");
    await click("#tab-hidden");
    await session.rowsSatisfy(["Desk four"], ["Desk one"]);
    assert.equal((await badges())["Desk four"], "4 Workspace 4: desktop 4");
    await click('button[aria-label="Restore window “Desk four”"]');
    await waitFor("Desk four on the user's workspace, active", async () =>
      (await property(desktop, hex("Desk four"), "_NET_WM_DESKTOP")) === "0" &&
      (await activeWindow()) === Number.parseInt(hex("Desk four"), 16));
    // The window came to the user; the user was not taken to its workspace.
    assert.match(await desktop.x("xprop", "-root", "_NET_CURRENT_DESKTOP"), /= 0$/m);
    await click("#tab-windows");
    await session.rowsSatisfy(["Desk four"], []);
    await waitFor("the badge of the user's workspace", async () => (await badges())["Desk four"] === "1 Workspace 1: desktop 1");
  });
});
