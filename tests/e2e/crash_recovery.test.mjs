// The real program killed with SIGKILL after changing windows through its page: the next start puts
// every window back before its page loads, and the page says how many.
import { test } from "node:test";
import assert from "node:assert/strict";

import { Desktop, fixtureWindows, property, startProgram, waitFor } from "./harness.mjs";

test("after kill -9, the next start puts the windows back and tells the page once", async () => {
  const desktop = await Desktop.start();
  let first;
  let second;
  let fixture;
  try {
    fixture = await fixtureWindows(desktop, [
      "--title", "Hidden report", "--program", "sleep infinity",
      "--window", "--title", "Translucent notes", "--program", "sleep infinity",
      "--window", "--title", "Raised chat", "--program", "cat",
    ]);
    const [hidden, translucent, raised] = fixture.ids;
    const x = (id) => `0x${id}`;
    const mapState = async (id) => (await desktop.x("xwininfo", "-id", x(id))).match(/Map State: (\w+)/)[1];
    const above = async (id) => ((await property(desktop, x(id), "_NET_WM_STATE")) ?? "").includes("_NET_WM_STATE_ABOVE");

    first = await startProgram({ desktop });
    const ok = { ok: true, value: null };
    assert.deepEqual(await first.session.invoke("hide_window", { id: hidden }), ok);
    assert.deepEqual(await first.session.invoke("set_window_opacity", { id: translucent, opacity: 5 }), ok);
    assert.deepEqual(await first.session.invoke("set_window_topmost", { id: raised, topmost: true }), ok);
    await waitFor("the changes to show", async () =>
      (await mapState(hidden)) !== "IsViewable" && (await above(raised)));
    const report = await first.session.invoke("take_journal_report", {});
    assert.deepEqual(report, { ok: true, value: { replayedWindows: 0, journalProblem: null } });

    await first.app.child.stop("SIGKILL");
    await first.session.close();
    await first.driver.child.stop();
    assert.equal(await mapState(hidden), "IsUnMapped");
    assert.equal(await property(desktop, x(translucent), "_NET_WM_WINDOW_OPACITY"), "214748365");

    second = await startProgram({ desktop });
    // The opacity was put back before the page loaded; the window manager carries out the rest in its own time.
    assert.equal(await property(desktop, x(translucent), "_NET_WM_WINDOW_OPACITY"), null);
    await waitFor("the hidden window to be shown", async () => (await mapState(hidden)) === "IsViewable");
    await waitFor("always-on-top to be cleared", async () => !(await above(raised)));
    const notice = await waitFor("the notice", () =>
      second.session.execute("return document.querySelector('.notices .note-info .note-text')?.textContent ?? null"));
    assert.match(notice, /\b3\b/);
    assert.match(second.app.child.stderrText, /put back 3 of 3 windows changed by process \d+/);
  } finally {
    await second?.stop();
    await first?.stop();
    await fixture?.child.stop();
    await desktop.stop();
  }
});
