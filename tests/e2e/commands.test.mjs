// The program's commands through the real page bridge: answers arrive as JSON, errors as the texts themselves.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { Desktop, fixtureWindows, property, startProgram, waitFor } from "./harness.mjs";
import { closeWindow, waitForMapState } from "./tray_host.mjs";

describe("commands through the page bridge", () => {
  let desktop;
  let run;
  let ids;
  let fixture;

  before(async () => {
    desktop = await Desktop.start();
    ({ ids, child: fixture } = await fixtureWindows(desktop, [
      "--title", "Ärger – 报告.odt", "--program", "sleep infinity",
      "--window", "--title", "   ",
      "--window", "--title", "Closing soon",
    ]));
    run = await startProgram({ desktop });
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  const ok = (value) => ({ ok: true, value });
  const failed = (error) => ({ ok: false, error, type: "string" });
  const mapState = async (id) => (await desktop.x("xwininfo", "-id", `0x${id}`)).match(/Map State: (\w+)/)[1];

  test("list_windows answers the window records as JSON", async () => {
    // Read as the page parsed it: key order survives only inside the page.
    const text = await run.session.executeAsync(
      `const done = arguments[0];
       window.pavrin.invoke("list_windows", {}).then((v) => done(JSON.stringify(v)), (e) => done("failed: " + e));`,
    );
    const records = JSON.parse(text).filter((r) => ids.includes(r.id));
    const sleep = records.find((r) => r.id === ids[0]);
    assert.deepEqual(Object.keys(sleep), ["id", "title", "process_id", "program_path", "is_topmost", "desktop", "desktop_name"]);
    assert.equal(sleep.title, "Ärger – 报告.odt");
    assert.ok(sleep.process_id > 0);
    assert.match(sleep.program_path, /\/sleep$/);
    assert.equal(sleep.is_topmost, false);
    assert.deepEqual(records.find((r) => r.id === ids[1]), {
      id: ids[1], title: "（无标题窗口）", process_id: 0, program_path: "", is_topmost: false,
      // Openbox's first workspace, named as openbox names workspaces nobody named.
      desktop: 0, desktop_name: "desktop 1",
    });
    // The program's own window is never listed.
    assert.equal(JSON.parse(text).some((r) => r.title === "Lurvik"), false);
  });

  test("error texts reach the page unchanged, as strings", async () => {
    const cases = [
      ["hide_window", { id: "0x1F" }, "窗口标识无效，请刷新窗口列表。"],
      ["restore_hidden_window", { id: ids[0] }, "这个窗口不在隐藏列表中。"],
      ["restore_window_opacity", { id: ids[0] }, "这个窗口还没有通过本工具修改过。"],
      ["set_window_opacity", { id: ids[0], opacity: 150 }, "透明度必须是 0 到 100 之间的整数。"],
      ["set_window_opacity", { id: ids[0], opacity: 256 }, "透明度必须是 0 到 100 之间的整数。"],
      ["set_window_opacity", { id: ids[0], opacity: -1 }, "透明度必须是 0 到 100 之间的整数。"],
      ["set_window_opacity", { id: ids[0], opacity: 50.5 }, "透明度必须是 0 到 100 之间的整数。"],
      ["hide_window", {}, "缺少必需的参数“id”。"],
      ["set_window_topmost", { id: "0", topmost: true }, "所选窗口已经关闭，请刷新列表。"],
      ["set_window_topmost", { id: "1FFFFFF", topmost: true }, "所选窗口已经关闭，请刷新列表。"],
      ["no_such_command", {}, "Command no_such_command not found"],
    ];
    for (const [name, args, error] of cases) {
      assert.deepEqual(await run.session.invoke(name, args), failed(error), name);
    }
  });

  test("hide, list hidden and restore through the bridge", async () => {
    const [id] = ids;
    assert.deepEqual(await run.session.invoke("hide_window", { id: id.toLowerCase() }), ok(null));
    await waitFor("the window manager to iconify it", async () => (await mapState(id)) === "IsUnMapped");
    const hidden = await run.session.invoke("list_hidden_windows", {});
    assert.deepEqual(hidden.value.map((r) => r.id), [id]);
    assert.equal(hidden.value[0].title, "Ärger – 报告.odt");
    assert.deepEqual(await run.session.invoke("hide_window", { id }), failed("这个窗口已经关闭或隐藏。"));
    assert.deepEqual(await run.session.invoke("show_program_windows", { programPath: hidden.value[0].program_path }), ok(1));
    await waitFor("the window to be shown again", async () => (await mapState(id)) === "IsViewable");
    assert.deepEqual(await run.session.invoke("list_hidden_windows", {}), ok([]));
  });

  test("opacity and always-on-top through the bridge", async () => {
    const id = ids[2];
    assert.deepEqual(await run.session.invoke("set_window_opacity", { id, opacity: 50 }), ok(null));
    assert.equal(await property(desktop, `0x${id}`, "_NET_WM_WINDOW_OPACITY"), "2147483648");
    assert.deepEqual(await run.session.invoke("restore_window_opacity", { id }), ok(null));
    assert.equal(await property(desktop, `0x${id}`, "_NET_WM_WINDOW_OPACITY"), null);
    assert.deepEqual(await run.session.invoke("set_window_topmost", { id, topmost: true }), ok(null));
    await waitFor("always on top", async () => ((await property(desktop, `0x${id}`, "_NET_WM_STATE")) ?? "").includes("_NET_WM_STATE_ABOVE"));
  });

  test("the root window and the program's own window are refused, and nothing changes", async () => {
    const own = Number(await run.app.mainWindow()).toString(16).toUpperCase();
    const root = (await desktop.x("xwininfo", "-root")).match(/Window id: 0x([0-9a-f]+)/)[1].toUpperCase();
    const texts = { [root]: "这是桌面的根窗口，不能对它进行操作。", [own]: "这是本程序自己的窗口，不能对它进行操作。" };
    for (const id of [root, own]) {
      for (const [name, args] of [
        ["hide_window", { id }],
        ["set_window_opacity", { id, opacity: 0 }],
        ["set_window_topmost", { id, topmost: true }],
        ["restore_hidden_window", { id }],
        ["restore_window_opacity", { id }],
      ]) {
        assert.deepEqual(await run.session.invoke(name, args), failed(texts[id]), `${name} ${id}`);
      }
      assert.equal(await property(desktop, `0x${id}`, "_NET_WM_WINDOW_OPACITY"), null);
    }
    assert.equal(await mapState(own), "IsViewable");
    assert.deepEqual(await run.session.invoke("list_hidden_windows", {}), ok([]));
  });

  test("a message nested 1,000,000 deep gets an error and the next call is answered", async () => {
    // Only the page's own script knows the token, so the nesting is slipped into the text it sends.
    const answers = await run.session.executeAsync(
      `const done = arguments[0];
       const deep = "[".repeat(1000000) + "]".repeat(1000000);
       const stringify = JSON.stringify;
       // The script writes the arguments on their own: their empty object becomes the deep one.
       JSON.stringify = (value, replacer) => {
         const text = stringify(value, replacer);
         return text === "{}" ? '{"id":' + deep + '}' : text;
       };
       const deepCall = window.pavrin.invoke("hide_window", {});
       JSON.stringify = stringify;
       const settle = (p) => p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
       settle(deepCall).then((first) => settle(window.pavrin.invoke("list_hidden_windows", {})).then((second) => done([first, second])));`,
    );
    assert.deepEqual(answers, [{ ok: false, error: "调用消息的嵌套超过 256 层，已拒绝。" }, { ok: true, value: [] }]);
  });

  test("a window that closed while hidden", async () => {
    // The page refreshes its lists while shown, which would drop the closed window's entry first.
    await closeWindow(desktop, run.app.windowId);
    await waitForMapState(desktop, run.app.windowId, "IsUnMapped");
    const id = ids[2];
    assert.deepEqual(await run.session.invoke("hide_window", { id }), ok(null));
    await waitFor("the window manager to iconify it", async () => (await mapState(id)) === "IsUnMapped");
    // The fixture's windows go with it.
    fixture.process.stdin.end();
    await waitFor("the window to be destroyed", () => desktop.x("xwininfo", "-id", `0x${id}`).then(() => false, () => true));
    assert.deepEqual(await run.session.invoke("restore_hidden_window", { id }), failed("窗口已经关闭，请刷新列表。"));
    assert.deepEqual(await run.session.invoke("list_hidden_windows", {}), ok([]));
    assert.deepEqual(await run.session.invoke("restore_hidden_window", { id }), failed("这个窗口不在隐藏列表中。"));
    assert.deepEqual(await run.session.invoke("hide_window", { id }), failed("所选窗口已经关闭，请刷新列表。"));
  });
});
