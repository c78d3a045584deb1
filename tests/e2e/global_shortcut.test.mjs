// Global shortcuts end to end: the page registers through its bridge, XTEST presses the keys.
import { test, describe, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";

import { startProgram } from "./harness.mjs";
import { closeWindow } from "./tray_host.mjs";

const K = { shortcut: "shift+control+KeyK", id: 3 * 2 ** 32 + 0x6b };
const F9 = { shortcut: "alt+F9", id: 4 * 2 ** 32 + 0xffc6 };

function pressed(s) {
  return { ...s, state: "Pressed" };
}
function released(s) {
  return { ...s, state: "Released" };
}

// Registers with a page handler that records every event it is given.
function register(session, shortcuts) {
  return session.executeAsync(
    `const [shortcuts, done] = arguments;
     window.__shortcutEvents ??= [];
     const record = (event) => { window.__shortcutEvents.push(event); document.dispatchEvent(new Event("shortcut-event")); };
     window.pavrin.invoke("global_shortcut.register", { shortcuts, handler: record }).then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    [shortcuts],
  );
}

// Resolves with the recorded events once there are `count` of them, and starts a new record.
function takeEvents(session, count) {
  return session.executeAsync(
    `const [count, done] = arguments;
     const check = () => {
       if ((window.__shortcutEvents ?? []).length < count) return false;
       done(window.__shortcutEvents.splice(0));
       return true;
     };
     if (!check()) document.addEventListener("shortcut-event", function on() {
       if (check()) document.removeEventListener("shortcut-event", on);
     });`,
    [count],
  );
}

describe("global shortcuts from the page", () => {
  let run;
  const key = (...args) => run.desktop.x("xdotool", ...args);
  // The F9 shortcut closes each case: X delivers events in order, so once its release is in,
  // everything the case's own keys caused is in too.
  const pressWithSentinel = async (...args) => {
    await key(...args);
    await key("key", "alt+F9");
  };

  before(async () => {
    run = await startProgram();
    assert.deepEqual(await register(run.session, ["ctrl+shift+KeyK", "alt+F9"]), { ok: true, value: null });
  });
  after(async () => run?.stop());
  beforeEach(async () => {
    // Every case starts and ends with the lock keys off.
    const locks = await run.desktop.x("xset", "q");
    if (/Num Lock:\s+on/.test(locks)) await key("key", "Num_Lock");
    if (/Caps Lock:\s+on/.test(locks)) await key("key", "Caps_Lock");
  });

  const cases = [
    { name: "with no lock key on", setup: [] },
    { name: "with Num Lock on", setup: [["key", "Num_Lock"]] },
    { name: "with Caps Lock and Num Lock on", setup: [["key", "Caps_Lock"], ["key", "Num_Lock"]] },
  ];
  for (const c of cases) {
    test(`a press and release give one Pressed and one Released ${c.name}`, async () => {
      for (const step of c.setup) await key(...step);
      await pressWithSentinel("key", "ctrl+shift+k");
      assert.deepEqual(await takeEvents(run.session, 4), [pressed(K), released(K), pressed(F9), released(F9)]);
    });
  }

  test("holding the shortcut while the key repeats still gives one Pressed and one Released", async () => {
    await run.desktop.x("xset", "r", "rate", "100", "40");
    // Held for half a second: some fifteen repeats at this rate.
    await pressWithSentinel("keydown", "ctrl+shift+k", "sleep", "0.5", "keyup", "k", "keyup", "shift", "keyup", "ctrl");
    assert.deepEqual(await takeEvents(run.session, 4), [pressed(K), released(K), pressed(F9), released(F9)]);
  });

  test("events reach the page while its window is hidden", async () => {
    const id = run.app.windowId;
    await closeWindow(run.desktop, id);
    await pressWithSentinel("key", "ctrl+shift+k");
    assert.deepEqual(await takeEvents(run.session, 4), [pressed(K), released(K), pressed(F9), released(F9)]);
  });

  const failures = [
    {
      what: "a second registration of the same shortcut",
      shortcuts: ["control+shift+k"],
      error: '快捷键“shift+control+KeyK”已经注册。',
    },
    {
      what: "an unknown key",
      shortcuts: ["ctrl+KeyQQ"],
      error: '快捷键“ctrl+KeyQQ”无效：没有名为“KeyQQ”的键。',
    },
    {
      what: "a combination the window manager has grabbed",
      shortcuts: ["ctrl+alt+KeyJ", "ctrl+alt+ArrowLeft"],
      error: '无法注册快捷键“control+alt+ArrowLeft”：这个组合键已被其他 X 客户端占用。',
    },
  ];
  for (const f of failures) {
    test(`${f.what} is refused with its text`, async () => {
      assert.deepEqual(await register(run.session, f.shortcuts), { ok: false, error: f.error });
    });
  }

  test("the operations the page is not granted are refused by the access list", async () => {
    for (const [name, args] of [
      ["global_shortcut.is_registered", { shortcut: "ctrl+shift+KeyK" }],
      ["global_shortcut.unregister_all", {}],
    ]) {
      assert.deepEqual(await run.session.invoke(name, args), {
        ok: false,
        error: `Command ${name} not allowed by ACL`,
        type: "string",
      });
    }
    // unregister_all was refused, so the shortcut still fires.
    await pressWithSentinel("key", "ctrl+shift+k");
    assert.deepEqual(await takeEvents(run.session, 4), [pressed(K), released(K), pressed(F9), released(F9)]);
  });

  test("a refused registration leaves none of its shortcuts registered", async () => {
    // ctrl+alt+KeyJ came in the same call as the refused ctrl+alt+ArrowLeft.
    await pressWithSentinel("key", "ctrl+alt+j");
    assert.deepEqual(await takeEvents(run.session, 2), [pressed(F9), released(F9)]);
    assert.deepEqual(await register(run.session, ["ctrl+alt+KeyJ"]), { ok: true, value: null });
    const J = { shortcut: "control+alt+KeyJ", id: 6 * 2 ** 32 + 0x6a };
    await pressWithSentinel("key", "ctrl+alt+j");
    assert.deepEqual(await takeEvents(run.session, 4), [pressed(J), released(J), pressed(F9), released(F9)]);
  });

  test("unregister stops the events; a second unregister is refused", async () => {
    assert.deepEqual(await run.session.invoke("global_shortcut.unregister", { shortcuts: ["ctrl+shift+KeyK"] }), {
      ok: true,
      value: null,
    });
    await pressWithSentinel("key", "ctrl+shift+k");
    assert.deepEqual(await takeEvents(run.session, 2), [pressed(F9), released(F9)]);
    assert.deepEqual(await run.session.invoke("global_shortcut.unregister", { shortcuts: ["ctrl+shift+KeyK"] }), {
      ok: false,
      error: '快捷键“shift+control+KeyK”没有注册。',
      type: "string",
    });
  });
});
