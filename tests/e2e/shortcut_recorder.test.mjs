// Program shortcuts that never silently die: a combination another program holds, one the window
// manager has taken, and a second combination for a program, with real keys through XTEST.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { Desktop, KEY_HOLDER, fixtureWindows, startProgram, waitFor, windowInfo } from "./harness.mjs";

// Another client's passive grab of `combination`, held until `release()` has been confirmed.
async function holdKeys(desktop, combination) {
  const child = desktop.spawn(KEY_HOLDER, [combination], { stdio: ["pipe", "pipe", "pipe"] });
  const lines = [];
  let buffer = "";
  let notify = () => {};
  child.process.stdout.on("data", (chunk) => {
    buffer += chunk.toString();
    const parts = buffer.split("\n");
    buffer = parts.pop();
    lines.push(...parts);
    notify();
  });
  const line = (wanted) =>
    new Promise((resolve, reject) => {
      const check = () => lines.includes(wanted) && resolve();
      notify = check;
      check();
      child.exited.then(({ code }) => !lines.includes(wanted) && reject(new Error(`key holder ended (${code}): ${child.stderrText}`)));
    });
  await line("held");
  return {
    async release() {
      child.process.stdin.end();
      await line("released");
      await child.exited;
    },
  };
}

describe("program shortcuts that never silently die", () => {
  let desktop;
  let run;
  let session;
  let mail;

  before(async () => {
    desktop = await Desktop.start();
    const { ids } = await fixtureWindows(desktop, ["--title", "Beta mail", "--program", "cat"]);
    mail = `0x${ids[0]}`;
    run = await startProgram({ desktop });
    session = run.session;
    await session.freshEnglishPage();
    await waitFor("the window list", () => session.execute("return document.querySelector('.group') !== null;"));
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  const find = (css) => session.find(css);

  const click = (css) => session.click(css);

  const text = (css) => session.execute("return document.querySelector(arguments[0])?.textContent ?? null;", [css]);
  const keys = (combination) => desktop.x("xdotool", "key", combination);
  const mapState = async () => (await windowInfo(desktop, mail)).mapState;

  // As a user records one: the field listens (the keyboard held for it), then the real keys.
  async function record(combination, label) {
    await waitFor("the keyboard held for the recorder", () =>
      session.execute("return document.getElementById('shortcut-keys').dataset.keyboard === 'held';"),
    );
    await keys(combination);
    await waitFor(`the recorder to show ${label}`, async () =>
      (await session.execute("return document.getElementById('shortcut-keys').value;")) === label,
    );
  }

  async function recordAgain(combination, label) {
    await click("#shortcut-keys");
    await record(combination, label);
  }

  // The row as the user reads it: the combination in effect, its state, a waiting one and the notes.
  const row = () =>
    session.execute(
      `const row = document.querySelector('.shortcut-list .row');
       return row && {
         keys: [...row.querySelectorAll('kbd')].map((k) => k.textContent),
         badges: [...row.querySelectorAll('.badge')].map((b) => b.textContent),
         notes: [...row.querySelectorAll('.note-text')].map((n) => n.textContent),
       };`,
    );

  // Whether the facility would give the combination to anyone now, asked the way the page asks.
  const free = (accelerator) =>
    session.executeAsync(
      `const [accelerator, done] = arguments;
       window.pavrin.invoke("global_shortcut.register", { shortcuts: [accelerator], handler: () => {} }).then(
         () => window.pavrin.invoke("global_shortcut.unregister", { shortcuts: [accelerator] }).then(() => done(true)),
         () => done(false));`,
      [accelerator],
    );

  async function toggledBy(combination) {
    await keys(combination);
    await waitFor(`Beta mail hidden by ${combination}`, async () => (await mapState()) === "IsUnMapped");
    await keys(combination);
    await waitFor(`Beta mail shown by ${combination}`, async () => (await mapState()) === "IsViewable");
  }

  test("a combination another program holds is reported, keeps the working one, and takes over once free", async () => {
    await click('button[aria-label="Set a shortcut for cat"]');
    await record("ctrl+alt+y", "Ctrl + Alt + Y");
    await click(".shortcut-form button[type=submit]");
    await waitFor("Ctrl + Alt + Y active", async () => (await row())?.badges.join() === "Active");

    const holder = await holdKeys(desktop, "control+alt+u");
    await recordAgain("ctrl+alt+u", "Ctrl + Alt + U");
    const taken = "Cannot register the shortcut “Ctrl + Alt + U”: another X program already uses this key combination.";
    await waitFor("the recorder to say the keys are taken", async () => (await text("[data-note=shortcut-taken] .note-text")) === taken);
    await click(".shortcut-form button[type=submit]");
    await waitFor("the new combination waiting beside the old", async () => (await row())?.badges.join() === "Active,Not active");
    assert.deepEqual(await row(), {
      keys: ["Ctrl + Alt + Y", "Ctrl + Alt + U"],
      badges: ["Active", "Not active"],
      notes: [
        taken,
        "Ctrl + Alt + U is not active yet, so Ctrl + Alt + Y stays in effect. Lurvik tries Ctrl + Alt + U again when its window is shown or focused, or when you click this row.",
      ],
    });
    assert.doesNotMatch(await text("body"), /control\+alt|KeyU/);
    await toggledBy("ctrl+alt+y");

    await holder.release();
    await click(".shortcut-list .row-title");
    await waitFor("Ctrl + Alt + U in effect", async () => (await row())?.keys.join() === "Ctrl + Alt + U");
    assert.deepEqual(await row(), {
      keys: ["Ctrl + Alt + U"],
      badges: ["Active"],
      notes: ["Ctrl + Alt + U is active now, in place of Ctrl + Alt + Y."],
    });
    assert.deepEqual(JSON.parse(await session.execute("return localStorage.getItem('lurvik.shortcuts');")).map((s) => s.accelerator), [
      "Control+Alt+KeyU",
    ]);
    await toggledBy("ctrl+alt+u");
    assert.equal(await free("Control+Alt+KeyY"), true);
  });

  test("a waiting combination is tried again when the window gets the focus back", async () => {
    const holder = await holdKeys(desktop, "control+alt+i");
    await recordAgain("ctrl+alt+i", "Ctrl + Alt + I");
    await click(".shortcut-form button[type=submit]");
    await waitFor("Ctrl + Alt + I waiting", async () => (await row())?.keys.join() === "Ctrl + Alt + U,Ctrl + Alt + I");
    await holder.release();
    await desktop.x("xdotool", "windowactivate", "--sync", mail);
    await desktop.x("xdotool", "windowactivate", "--sync", run.app.windowId);
    await waitFor("Ctrl + Alt + I in effect", async () => (await row())?.keys.join() === "Ctrl + Alt + I");
    assert.deepEqual((await row()).badges, ["Active"]);
    await toggledBy("ctrl+alt+i");
    assert.equal(await free("Control+Alt+KeyU"), true);
  });

  test("a second combination that is free takes the place of the first at once", async () => {
    await recordAgain("ctrl+alt+o", "Ctrl + Alt + O");
    await click(".shortcut-form button[type=submit]");
    await waitFor("Ctrl + Alt + O in effect", async () => (await row())?.keys.join() === "Ctrl + Alt + O");
    assert.deepEqual(await row(), {
      keys: ["Ctrl + Alt + O"],
      badges: ["Active"],
      notes: ["Ctrl + Alt + O is active now, in place of Ctrl + Alt + I."],
    });
    await toggledBy("ctrl+alt+o");
    assert.equal(await free("Control+Alt+KeyI"), true);
  });

  test("a combination the window manager owns reaches the recorder, is reported as taken and does not fire", async () => {
    // Openbox goes one workspace right on Ctrl+Alt+→; every change of workspace is seen here in order.
    const spy = desktop.spawn("xprop", ["-root", "-spy", "_NET_CURRENT_DESKTOP"]);
    let seen = "";
    spy.process.stdout.on("data", (chunk) => (seen += chunk.toString()));
    const workspaces = () => [...seen.matchAll(/= (\d+)/g)].map((m) => Number(m[1]));
    await waitFor("the first workspace", () => workspaces().join() === "0");

    await recordAgain("ctrl+alt+Right", "Ctrl + Alt + →");
    await waitFor("the recorder to say the keys are taken", async () =>
      (await text("[data-note=shortcut-taken] .note-text")) ===
        "Cannot register the shortcut “Ctrl + Alt + →”: another X program already uses this key combination.",
    );
    // Openbox handles its keys in order: once this one has moved to the third workspace, a
    // Ctrl+Alt+→ that reached it would have shown as a move to the second before.
    await keys("super+F3");
    await waitFor("the third workspace", () => workspaces().at(-1) === 2);
    assert.deepEqual(workspaces(), [0, 2]);
    await keys("super+F1");
    await waitFor("the first workspace again", () => workspaces().at(-1) === 0);
    await spy.stop();
  });
});
