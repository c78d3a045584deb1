// The lists follow the desktop: changes made by other clients (workspace switches included) reach
// the page without a refresh, in few events, never while the window is hidden, and windows that
// vanish early do no harm.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { Desktop, ELEMENT, fixtureWindows, startProgram, waitFor, windowInfo } from "./harness.mjs";
import { closeWindow } from "./tray_host.mjs";

describe("desktop watch", () => {
  let desktop;
  let run;
  let session;
  let anchor;

  before(async () => {
    desktop = await Desktop.start();
    run = await startProgram({ desktop });
    session = run.session;
    // The test's own listener records every event; the page's runs first, having listened first.
    // Focus is counted: the page also re-lists on focus, which must not be what makes a case pass.
    const listened = await session.executeAsync(
      `const done = arguments[0];
       window.__watch = { events: [], focus: 0 };
       addEventListener("focus", () => window.__watch.focus++);
       window.pavrin.invoke("desktop_watch.listen", { handler: (event) => {
         window.__watch.events.push(event);
         document.dispatchEvent(new Event("watch-event"));
       } }).then(() => done(true), (error) => done(error));`,
    );
    assert.equal(listened, true);
    // Openbox gives the focus back to the window focused before; this one takes it instead of the
    // program's window when a test window goes away.
    anchor = await fixtureWindows(desktop, ["--title", "Watch anchor"]);
    await session.rowsSatisfy(["Watch anchor"], []);
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  // Resolves once the test's listener has heard `count` more events than `seen`.
  function eventsAfter(seen, count = 1) {
    return session.executeAsync(
      `const [seen, count, done] = arguments;
       const check = () => window.__watch.events.length >= seen + count;
       if (check()) { done(window.__watch.events.length); return; }
       document.addEventListener("watch-event", function on() {
         if (check()) { document.removeEventListener("watch-event", on); done(window.__watch.events.length); }
       });`,
      [seen, count],
    );
  }

  const statistics = async () => {
    const answer = await session.invoke("desktop_watch.statistics", {});
    assert.equal(answer.ok, true, JSON.stringify(answer));
    return answer.value;
  };
  const focusCount = () => session.execute("return window.__watch.focus;");
  const heard = () => session.execute("return window.__watch.events.length;");
  const hex = (id) => `0x${id}`;
  const setTitle = (id, title) => desktop.x("xprop", "-id", hex(id), "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", title);

  test("a window created, renamed, iconified by another client and closed each shows without a refresh", async () => {
    const focusBefore = await focusCount();
    const { child, ids } = await fixtureWindows(desktop, ["--title", "Watch one", "--window", "--title", "Watch two"]);
    const steps = [
      { name: "created", act: async () => {}, present: ["Watch one", "Watch two"], absent: [] },
      { name: "renamed", act: () => setTitle(ids[0], "Watch one renamed"), present: ["Watch one renamed"], absent: ["Watch one"] },
      { name: "iconified", act: () => desktop.x("xdotool", "windowminimize", hex(ids[1])), present: [], absent: ["Watch two"] },
      { name: "closed", act: () => child.stop(), present: ["Watch anchor"], absent: ["Watch one renamed"] },
    ];
    for (const step of steps) {
      await step.act();
      await session.rowsSatisfy(step.present, step.absent);
    }
    assert.equal(await focusCount(), focusBefore, "the program's window was focused, which re-lists by itself");
  });

  test("a burst of 200 changes gives a few events, not one per change", async () => {
    const id = anchor.ids[0];
    const before = await statistics();
    const started = Date.now();
    const renames = [];
    for (let i = 1; i <= 200; i++) renames.push("set_window", "--name", `Burst ${i}`, hex(id));
    await desktop.x("xdotool", ...renames);
    const burstMs = Date.now() - started;
    await session.rowsSatisfy(["Burst 200"], []);
    await setTitle(id, "Watch anchor");
    await session.rowsSatisfy(["Watch anchor"], []);
    const sent = (await statistics()).events_sent - before.events_sent;
    // One event per 100 ms of the burst at most, one for its end, one for the title put back.
    const bound = Math.ceil(burstMs / 100) + 3;
    assert.ok(sent >= 2 && sent <= bound, `${sent} events for a burst of ${burstMs} ms (at most ${bound})`);
  });

  test("windows that vanish before they are asked about do no harm", async () => {
    const before = await statistics();
    // Ids of windows that no longer exist, put into the client list the watch follows; the window
    // manager writes its own list again at its next change.
    const { child, ids } = await fixtureWindows(desktop, ["--title", "Gone a", "--window", "--title", "Gone b"]);
    await session.rowsSatisfy(["Gone a", "Gone b"], []);
    await child.stop();
    await session.rowsSatisfy([], ["Gone a", "Gone b"]);
    const seen = await heard();
    await desktop.x("xprop", "-root", "-f", "_NET_CLIENT_LIST", "32x", "-set", "_NET_CLIENT_LIST", ids.map(hex).join(","));
    await eventsAfter(seen);
    // And windows created and destroyed faster than the watch can follow.
    for (let round = 0; round < 5; round++) {
      const burst = await fixtureWindows(desktop, Array.from({ length: 20 }, (_, i) => [...(i ? ["--window"] : []), "--title", `Flash ${i}`]).flat());
      await burst.child.stop();
    }
    const after = await statistics();
    assert.ok(after.x_errors_dropped > before.x_errors_dropped, JSON.stringify({ before, after }));
    // Still watching: a change after all that reaches the page.
    const { child: late } = await fixtureWindows(desktop, ["--title", "Watch late"]);
    await session.rowsSatisfy(["Watch late"], ["Flash 0"]);
    await late.stop();
    await session.rowsSatisfy([], ["Watch late"]);
    assert.ok(run.app.child.running);
  });

  test("a switch to another workspace and back reaches the page without a refresh", async () => {
    const { child } = await fixtureWindows(desktop, ["--title", "Watch elsewhere"]);
    await session.rowsSatisfy(["Watch elsewhere"], []);
    const seen = await heard();
    await desktop.x("xdotool", "set_desktop", "2");
    await eventsAfter(seen);
    // Back where the program's window is: the window opened on workspace 1 is listed still.
    await desktop.x("xdotool", "set_desktop", "0");
    await session.rowsSatisfy(["Watch anchor", "Watch elsewhere"], []);
    await child.stop();
    await session.rowsSatisfy([], ["Watch elsewhere"]);
  });

  test("a window hidden here and brought back through another program leaves the Hidden tab, counts adding up", async () => {
    const counts = () =>
      session.execute(
        `return ["windows", "hidden"].map((tab) => document.querySelector("#tab-" + tab + " .tab-count")?.textContent ?? null);`,
      );
    const [open, hidden] = (await counts()).map(Number);
    const { child, ids } = await fixtureWindows(desktop, ["--title", "Watch comeback"]);
    await waitFor("the new window counted", async () => (await counts()).join() === [open + 1, hidden].join());
    // Hidden through the page, as the user does: the row's own button.
    const button = await session.execute(
      `const row = [...document.querySelectorAll(".row")].find((r) => r.querySelector(".row-title").textContent === arguments[0]);
       const button = row.querySelector("[data-row-action]");
       button.scrollIntoView({ block: "center" });
       return button;`,
      ["Watch comeback"],
    );
    await session.request("POST", `/element/${button[ELEMENT]}/click`, {});
    await waitFor("the window hidden and counted so", async () =>
      (await windowInfo(desktop, hex(ids[0]))).mapState === "IsUnMapped" && (await counts()).join() === [open, hidden + 1].join(),
    );

    // Back through another program, as a task list does; the page hears of it only from the watch.
    const focusBefore = await focusCount();
    await desktop.x("wmctrl", "-i", "-a", hex(ids[0]));
    await waitFor("the counts to add up again", async () => (await counts()).join() === [open + 1, hidden].join());
    assert.equal((await windowInfo(desktop, hex(ids[0]))).mapState, "IsViewable");
    assert.equal(await focusCount(), focusBefore, "the program's window was focused, which re-lists by itself");
    await session.request("POST", `/element/${(await session.execute("return document.getElementById('tab-hidden');"))[ELEMENT]}/click`, {});
    await waitFor("the hidden view", () => session.execute("return document.getElementById('panel-hidden') !== null;"));
    assert.ok(!(await session.execute("return [...document.querySelectorAll('.row-title')].map((e) => e.textContent);")).includes("Watch comeback"));
    await session.execute("document.getElementById('tab-windows').click();");
    await child.stop();
    await session.rowsSatisfy([], ["Watch comeback"]);
  });

  test("while the window is hidden the desktop's changes run no command", async () => {
    await closeWindow(desktop, run.app.windowId);
    assert.equal(await session.execute("return document.visibilityState;"), "hidden");
    const before = await statistics();
    const seen = await heard();
    const { child, ids } = await fixtureWindows(desktop, ["--title", "Unseen"]);
    await setTitle(ids[0], "Unseen renamed");
    await child.stop();
    await eventsAfter(seen);
    // One more round trip through the page, so that anything the page started is in.
    const after = await statistics();
    assert.ok(after.events_sent > before.events_sent);
    assert.equal(after.commands_run, before.commands_run);
  });
});
