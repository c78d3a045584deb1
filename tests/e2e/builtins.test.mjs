// The shell's built-in groups through the real page bridge: every granted operation, every
// refusal, page resources and their lifetime, page trays on a tray host, popups and menu bars.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

import { Desktop, startProgram, waitFor, windowInfo } from "./harness.mjs";
import { startTrayHost, trayHost } from "./tray_host.mjs";

// "group.operation" for every row granted in a table of operations under the folder.
function grantedOperations(folder) {
  const names = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.isDirectory()) {
      names.push(...grantedOperations(new URL(`${entry.name}/`, folder)));
      continue;
    }
    if (!entry.name.endsWith(".cpp")) continue;
    const source = readFileSync(new URL(entry.name, folder), "utf8");
    const group = source.match(/kGroup = "(\w+)"|name\(\) const override \{ return "(\w+)"; \}/);
    if (!group) continue;
    for (const row of source.matchAll(/\{"(\w+)", true, /g)) names.push(`${group[1] ?? group[2]}.${row[1]}`);
  }
  return names;
}

// PNG's chunk checksum (zlib's crc32 arrived only after Node 18).
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A PNG of straight RGBA rows, as an image file or as bytes would carry it.
function png(width, height, rgba) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per sample
  header[9] = 6; // RGBA
  const rows = [];
  for (let y = 0; y < height; y++) rows.push(0, ...rgba.slice(y * width * 4, (y + 1) * width * 4));
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.from(rows))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const PIXELS = [255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40];
const PNG = png(2, 2, PIXELS);
const ACL = (name) => `Command ${name} not allowed by ACL`;
const TEMP_DIR_REFUSED =
  "托盘图标文件只保存在本程序的私有文件夹中，页面不能另选目录。";

// Listens in the page for one event name; `next()` resolves with the next payload.
async function eventQueue(session, name) {
  const key = JSON.stringify(name);
  const answer = await session.executeAsync(
    `const [name, done] = arguments;
     const state = (window.__queues ??= {})[name] = { seen: [], waiter: null };
     window.pavrin.invoke("event.listen", { event: name, handler: (e) => {
       if (state.waiter) { const w = state.waiter; state.waiter = null; w(e.payload); } else state.seen.push(e.payload);
     } }).then(() => done(true), (e) => done(String(e)));`,
    [name],
  );
  assert.equal(answer, true);
  return {
    next: () =>
      session.executeAsync(
        `const [name, done] = arguments;
         const state = window.__queues[name];
         if (state.seen.length) done(state.seen.shift()); else state.waiter = done;`,
        [name],
      ),
    pending: () => session.execute(`return window.__queues[${key}].seen;`),
  };
}

describe("built-in operations", () => {
  let desktop;
  let run;
  let host;
  let call;
  let imageFile;
  const saved = {};

  before(async () => {
    desktop = await Desktop.start();
    // The user's special folders, as the desktop's user-dirs tool would write them.
    writeFileSync(
      join(desktop.env.XDG_CONFIG_HOME, "user-dirs.dirs"),
      'XDG_DOWNLOAD_DIR="$HOME/下载"\nXDG_PICTURES_DIR="$HOME/Pictures"\n',
    );
    imageFile = join(desktop.dir, "picture.png");
    writeFileSync(imageFile, PNG);
    host = await startTrayHost(desktop);
    run = await startProgram({ desktop });
    await trayHost(desktop, "wait-item", "--item-id", "main-tray");
    call = (name, args) => run.session.invoke(name, args);
  });
  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  // In order: later rows use the resources earlier rows made ($name is the id saved as name).
  const granted = [
    ["webview.list", {}, ["main"]],
    ["webview.position", {}, { x: 0, y: 0 }],
    ["webview.size", {}, { width: 760, height: 690 }],
    ["webview.toggle_devtools", {}, true],
    ["image.new", { rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1 }, Number, "pixels"],
    ["image.size", { rid: "$pixels" }, { width: 2, height: 1 }],
    ["image.rgba", { rid: "$pixels" }, [1, 2, 3, 4, 5, 6, 7, 8]],
    ["image.from_bytes", { bytes: [...PNG] }, Number, "decoded"],
    ["image.from_path", { path: "@imageFile" }, Number, "file"],
    ["menu.new", { kind: "normal", id: "open", text: "Open", accelerator: "ctrl+KeyO" }, Number, "open"],
    ["menu.new", { kind: "check", id: "pin", text: "Pin", checked: true }, Number, "pin"],
    ["menu.new", { kind: "icon", id: "pic", text: "Picture", icon: "$pixels" }, Number, "pic"],
    ["menu.new", { kind: "submenu", id: "more", text: "More", items: [{ id: "deep", text: "Deep" }] }, Number, "more"],
    ["menu.new", {}, Number, "menu"],
    ["menu.append", { rid: "$menu", item: "$open" }, null],
    ["menu.prepend", { rid: "$menu", item: "$pin" }, null],
    ["menu.insert", { rid: "$menu", item: "$pic", position: 1 }, null],
    ["menu.append", { rid: "$menu", item: "$more" }, null],
    ["menu.remove", { rid: "$menu", item: "$open" }, null],
    ["menu.remove_at", { rid: "$menu", position: 0 }, "$pin"],
    ["menu.items", { rid: "$menu" }, (items) => assert.deepEqual(items.map((i) => [i.id, i.kind]), [["pic", "icon"], ["more", "submenu"]])],
    ["menu.get", { rid: "$menu", id: "deep" }, (item) => assert.deepEqual([item.id, item.kind, item.text], ["deep", "normal", "Deep"])],
    ["menu.text", { rid: "$pic" }, "Picture"],
    ["menu.set_text", { rid: "$pic", text: "图片" }, null],
    ["menu.set_icon", { rid: "$pic", icon: "$decoded" }, null],
    ["menu.is_enabled", { rid: "$pic" }, true],
    ["menu.set_enabled", { rid: "$pic", enabled: false }, null],
    ["menu.is_checked", { rid: "$pin" }, true],
    ["menu.set_checked", { rid: "$pin", checked: false }, null],
    ["menu.set_accelerator", { rid: "$open", accelerator: "ctrl+shift+KeyO" }, null],
    ["menu.create_default", {}, Number, "default"],
    ["menu.new", { items: [{ id: "popped", text: "Popped" }] }, Number, "popupMenu"],
    ["menu.popup", { rid: "$popupMenu", at: { x: 10, y: 10 } }, null],
    ["menu.set_as_window_menu", { rid: "$menu" }, null],
    ["menu.set_as_app_menu", { rid: "$default" }, null],
    ["menu.set_as_windows_menu_for_nsapp", { rid: "$menu" }, { error: "这个平台不支持 menu.set_as_windows_menu_for_nsapp。" }],
    ["menu.set_as_help_menu_for_nsapp", { rid: "$menu" }, { error: "这个平台不支持 menu.set_as_help_menu_for_nsapp。" }],
    ["path.resolve_directory", { directory: "home" }, "@HOME"],
    ["path.resolve_directory", { directory: "download" }, "@HOME/下载"],
    ["path.resolve_directory", { directory: "app_config", path: "a/../settings.json" }, "@XDG_CONFIG_HOME/com.zelto.pavrin/settings.json"],
    ["path.resolve", { paths: ["/srv", "www", "../log", "today"] }, "/srv/log/today"],
    ["path.normalize", { path: "/a//b/./c/.." }, "/a/b"],
    ["path.join", { paths: ["a", "b", "../c"] }, "a/c"],
    ["path.dirname", { path: "/a/b/c.txt" }, "/a/b"],
    ["path.extname", { path: "/a/b/c.txt" }, ".txt"],
    ["path.basename", { path: "/a/b/c.txt", ext: ".txt" }, "c"],
    ["path.is_absolute", { path: "a/b" }, false],
    ["menu.new", { items: [{ id: "tray-first", text: "First" }, { kind: "check", id: "tray-check", text: "Check" }] }, Number, "trayMenu"],
    ["tray.new", { id: "page-tray", icon: "$pixels", menu: "$trayMenu", tooltip: "Page tray", title: "PT" }, Number, "tray"],
    ["tray.get_by_id", { id: "page-tray" }, Number],
    ["tray.get_by_id", { id: "no-such-tray" }, null],
    // Whether a host shows it: the real answers are followed in no_tray_host.test.mjs.
    ["tray.is_shown_by_host", { id: "page-tray" }, (shown) => assert.equal(typeof shown, "boolean")],
    ["tray.is_shown_by_host", { id: "no-such-tray" }, { error: '没有托盘图标“no-such-tray”。' }],
    ["tray.set_icon", { rid: "$tray", icon: "$decoded" }, null],
    ["tray.set_icon_as_template", { rid: "$tray", asTemplate: true }, null],
    ["tray.set_menu", { rid: "$tray", menu: "$trayMenu" }, null],
    ["tray.set_show_menu_on_left_click", { rid: "$tray", show: true }, null],
    ["tray.set_temp_dir_path", { rid: "$tray", path: "/tmp" }, { error: TEMP_DIR_REFUSED }],
    ["tray.set_title", { rid: "$tray", title: "Page" }, null],
    ["tray.set_tooltip", { rid: "$tray", tooltip: "Tip" }, null],
    ["tray.set_visible", { rid: "$tray", visible: true }, null],
    ["tray.new", { id: "short-lived" }, Number],
    ["tray.remove_by_id", { id: "short-lived" }, null],
    ["resource.close", { rid: "$file" }, null],
  ];

  function fill(value) {
    if (typeof value === "string" && value.startsWith("$")) return saved[value.slice(1)];
    if (typeof value === "string" && value.startsWith("@")) {
      const [name, ...rest] = value.slice(1).split("/");
      const base = name === "imageFile" ? imageFile : desktop.env[name];
      return [base, ...rest].join("/");
    }
    if (Array.isArray(value)) return value.map(fill);
    if (value && typeof value === "object") return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, fill(v)]));
    return value;
  }

  test("every granted operation answers", async () => {
    for (const [name, args, expected, saveAs] of granted) {
      const answer = await call(name, fill(args));
      const where = `${name} ${JSON.stringify(args)}: ${JSON.stringify(answer)}`;
      if (expected && expected.error) {
        assert.deepEqual(answer, { ok: false, error: expected.error, type: "string" }, where);
        continue;
      }
      assert.equal(answer.ok, true, where);
      if (expected === Number) assert.equal(typeof answer.value, "number", where);
      else if (typeof expected === "function") expected(answer.value);
      else assert.deepEqual(answer.value, fill(expected), where);
      if (saveAs) saved[saveAs] = answer.value;
    }
    assert.deepEqual(await call("webview.toggle_devtools"), { ok: true, value: false });
    await desktop.x("xdotool", "key", "Escape");  // closes the popup menu
  });

  test("images keep their pixels, whether given, decoded or read from a file", async () => {
    for (const rid of [saved.decoded]) {
      assert.deepEqual(await call("image.size", { rid }), { ok: true, value: { width: 2, height: 2 } });
      assert.deepEqual(await call("image.rgba", { rid }), { ok: true, value: PIXELS });
    }
    const again = await call("image.from_path", { path: imageFile });
    assert.deepEqual(await call("image.rgba", { rid: again.value }), { ok: true, value: PIXELS });
  });

  test("a menu bar takes its place above the page, which keeps working", async () => {
    const position = (await call("webview.position")).value;
    const size = (await call("webview.size")).value;
    assert.equal(position.x, 0);
    assert.ok(position.y > 0, `view at ${JSON.stringify(position)}`);
    assert.equal(size.height + position.y, 690);
    assert.equal(await run.session.execute("return document.documentElement.clientHeight"), size.height);
    // A menu in a bar lends it its items: it can neither pop up nor be a tray menu meanwhile.
    assert.deepEqual(await call("menu.popup", { rid: saved.default }), {
      ok: false,
      error: "这个菜单正作为菜单栏显示，不能弹出。",
      type: "string",
    });
    assert.deepEqual(await call("tray.set_menu", { rid: saved.tray, menu: saved.default }), {
      ok: false,
      error: "这个菜单正作为菜单栏显示，不能作为托盘菜单。",
      type: "string",
    });
  });

  const refused = [
    ["window.show"],
    ["window.hide"],
    ["window.close"],
    ["window.set_position", { x: 0, y: 0 }],
    ["window.set_size", { width: 100, height: 100 }],
    ["window.set_always_on_top", { alwaysOnTop: true }],
    ["window.minimize"],
    ["window.set_icon", { image: 1 }],
    ["app.hide"],
    ["app.show"],
    ["app.exit", { code: 0 }],
    ["app.default_window_icon"],
    ["global_shortcut.is_registered", { shortcut: "ctrl+KeyK" }],
    ["global_shortcut.register_all", { shortcuts: ["ctrl+KeyK"] }],
    ["global_shortcut.unregister_all"],
    ["webview.create", { label: "second" }],
    ["webview.close"],
    ["webview.set_size", { width: 10, height: 10 }],
    ["menu.destroy", { rid: 1 }],
    ["tray.destroy", { rid: 1 }],
    ["image.save", { rid: 1, path: "/tmp/x.png" }],
    ["path.read_dir", { path: "/" }],
    ["resource.close_all"],
  ];

  test("every refused operation answers the access-list text and changes nothing", async () => {
    const id = run.app.windowId;
    const before = await windowInfo(desktop, id);
    for (const [name, args] of refused) {
      assert.deepEqual(await call(name, args), { ok: false, error: ACL(name), type: "string" }, name);
    }
    // Anything a refused call could have posted has run by the time a later call is answered.
    assert.deepEqual(await call("app.name"), { ok: true, value: "Lurvik" });
    assert.deepEqual(await windowInfo(desktop, id), before);
    assert.ok(run.app.child.running);
  });

  test("resources: closed, never issued and wrong-kind ids are clear errors", async () => {
    const image = (await call("image.new", { rgba: [0, 0, 0, 0], width: 1, height: 1 })).value;
    assert.deepEqual(await call("resource.close", { rid: image }), { ok: true, value: null });
    const stale = `资源 ${image} 不存在或已经关闭。`;
    const cases = [
      ["image.size", { rid: image }, stale],
      ["resource.close", { rid: image }, stale],
      ["menu.set_icon", { rid: saved.pic, icon: image }, stale],
      ["image.rgba", { rid: 4000000000 }, "资源 4000000000 不存在或已经关闭。"],
      ["image.size", { rid: saved.menu }, `资源 ${saved.menu} 是菜单，不是图片。`],
      ["menu.text", { rid: saved.menu }, `资源 ${saved.menu} 是菜单，不是菜单项。`],
      ["menu.append", { rid: saved.pixels, item: saved.pin }, `资源 ${saved.pixels} 是图片，不是菜单。`],
      ["menu.append", { rid: saved.pin, item: saved.open }, `资源 ${saved.pin} 是没有子菜单的菜单项，不是菜单。`],
      ["tray.set_title", { rid: saved.menu, title: "x" }, `资源 ${saved.menu} 是菜单，不是托盘图标。`],
      ["tray.set_menu", { rid: saved.tray, menu: saved.pic }, `资源 ${saved.pic} 是菜单项，不是菜单。`],
      ["image.size", { rid: -1 }, "参数“rid”应为 0 到 4294967295 之间的整数，实际是 -1。"],
      ["image.size", { rid: "1" }, "参数“rid”应为 0 到 4294967295 之间的整数，实际是字符串。"],
      ["image.size", {}, "缺少必需的参数“rid”。"],
    ];
    for (const [name, args, error] of cases) {
      assert.deepEqual(await call(name, args), { ok: false, error, type: "string" }, `${name} ${JSON.stringify(args)}`);
    }
    // An item stays in its menu after the page closed its id; listing gives it a fresh one.
    const item = (await call("menu.new", { kind: "normal", id: "kept", text: "Kept" })).value;
    const menu = (await call("menu.new", { items: [item] })).value;
    assert.deepEqual(await call("resource.close", { rid: item }), { ok: true, value: null });
    const [listed] = (await call("menu.items", { rid: menu })).value;
    assert.equal(listed.id, "kept");
    assert.notEqual(listed.rid, item);
    assert.deepEqual(await call("menu.text", { rid: listed.rid }), { ok: true, value: "Kept" });
  });

  test("bad arguments are refused, images before anything is decoded", async () => {
    const fifo = join(desktop.dir, "fifo.png");
    await desktop.x("mkfifo", fifo);
    mkdirSync(join(desktop.dir, "folder.png"));
    writeFileSync(join(desktop.dir, "text.png"), "not a picture");
    const loop = (await call("menu.new", { kind: "submenu", id: "loop", items: [{ kind: "submenu", id: "inner" }] })).value;
    const inner = (await call("menu.get", { rid: loop, id: "inner" })).value.rid;
    const cases = [
      ["image.new", { rgba: [1, 2, 3], width: 1, height: 1 }, /^1 × 1 图片的 RGBA 数据应为 4 字节，实际是 3 字节。$/],
      ["image.new", { rgba: [], width: 0, height: 0 }, /^图片的宽和高必须在 1 到 8192 像素之间/],
      ["image.new", { rgba: [1, 2, 3, 4], width: 4294967297, height: 4294967297 }, /^图片的宽和高/],
      ["image.new", { rgba: [1, 2, 3, 256], width: 1, height: 1 }, /^参数“rgba”应为 0 到 255 之间的整数组成的数组。$/],
      ["image.new", { rgba: [1, 2, 3, 4.5], width: 1, height: 1 }, /^参数“rgba”/],
      ["image.new", { rgba: "AAAA", width: 1, height: 1 }, /^参数“rgba”/],
      ["image.from_bytes", { bytes: [] }, /^图片数据是空的。$/],
      ["image.from_bytes", { bytes: [1, 2, 3, 4, 5] }, /^这些数据不是图片。$/],
      ["image.from_bytes", { bytes: [...png(9000, 1, new Array(9000 * 4).fill(0))] }, /^图片的宽和高必须在 1 到 8192 像素之间。$/],
      ["image.from_path", { path: "picture.png" }, /^图片路径必须是绝对路径，实际是“picture.png”。$/],
      ["image.from_path", { path: join(desktop.dir, "missing.png") }, /”不是可读取的图片文件。$/],
      ["image.from_path", { path: join(desktop.dir, "folder.png") }, /”不是可读取的图片文件。$/],
      ["image.from_path", { path: join(desktop.dir, "text.png") }, /”不是图片文件。$/],
      ["path.resolve_directory", { directory: "music" }, /^用户没有 music 目录。$/],
      ["path.resolve_directory", { directory: "appData" }, /^基础目录“appData”不存在；可用的有 home、/],
      ["path.resolve_directory", { directory: "home", path: "/etc" }, /^参数“path”应为相对路径。$/],
      ["path.join", { paths: ["a", 1] }, /^参数“paths”应为字符串数组，其中却有整数。$/],
      ["menu.new", { kind: "radio" }, /^菜单种类“radio”不存在；/],
      ["menu.new", { kind: "normal", accelerator: "ctrl+Nope" }, /^快捷键“ctrl\+Nope”无效：/],
      ["menu.new", { kind: "normal", icon: saved.pixels }, /^只有 icon 类菜单项才有图标，normal 类没有。$/],
      ["menu.is_checked", { rid: saved.pic }, /^只有 check 类菜单项才有勾选标记，icon 类没有。$/],
      ["menu.insert", { rid: saved.menu, item: saved.pic, position: 0 }, /^菜单项“pic”已经属于一个菜单，请先从那里移除。$/],
      ["menu.append", { rid: loop, item: loop }, /^子菜单“loop”不能放进它自己。$/],
      ["menu.append", { rid: inner, item: loop }, /^子菜单“loop”不能放进它自己。$/],
      ["menu.remove_at", { rid: saved.menu, position: 9 }, /^位置 9 超出了菜单的 2 项。$/],
      ["menu.remove", { rid: saved.trayMenu, item: saved.pic }, /^菜单项“pic”不在这个菜单里。$/],
      ["menu.popup", { rid: saved.trayMenu, window: "nope" }, /^找不到窗口“nope”。$/],
      ["menu.popup", { rid: saved.trayMenu, at: { x: "1", y: 2 } }, /^参数“at”应为/],
      ["menu.popup", { rid: saved.trayMenu, at: { x: 1e300, y: 2 } }, /^参数“at”应为/],
      ["menu.new", { items: [4294967296 + saved.pic] }, /^参数“items”的每一项/],
      ["menu.new", { items: ["pic"] }, /^参数“items”的每一项/],
      ["menu.new", { kind: "separator", items: [] }, /^separator 类菜单项不能包含子项。$/],
      ["tray.new", { id: "main-tray" }, /^标识为“main-tray”的托盘图标已经存在。$/],
      ["tray.new", { id: "page-tray" }, /^标识为“page-tray”的托盘图标已经存在。$/],
      ["webview.size", { label: "nope" }, /^找不到网页视图“nope”。$/],
    ];
    for (const [name, args, error] of cases) {
      const answer = await call(name, args);
      assert.equal(answer.ok, false, `${name} ${JSON.stringify(args).slice(0, 200)}`);
      assert.match(answer.error, error, name);
    }
    // A named pipe would block a reader forever; it is never opened.
    assert.match((await call("image.from_path", { path: fifo })).error, /”不是可读取的图片文件。$/);
  });

  test("the program's tray can be found but neither changed nor removed by the page", async () => {
    const main = (await call("tray.get_by_id", { id: "main-tray" })).value;
    assert.equal(typeof main, "number");
    const owned = "托盘图标“main-tray”属于本程序，页面只能更改自己创建的托盘图标。";
    for (const [name, args] of [
      ["tray.set_title", { title: "hijacked" }],
      ["tray.set_menu", { menu: saved.trayMenu }],
      ["tray.set_visible", { visible: false }],
      ["tray.set_icon", {}],
    ]) {
      assert.deepEqual(await call(name, { rid: main, ...args }), { ok: false, error: owned, type: "string" }, name);
    }
    assert.deepEqual(await call("tray.remove_by_id", { id: "main-tray" }), {
      ok: false,
      error: "托盘图标“main-tray”属于本程序，页面只能移除自己创建的托盘图标。",
      type: "string",
    });
    assert.deepEqual(await call("tray.remove_by_id", { id: "nothing" }), {
      ok: false,
      error: "没有托盘图标“nothing”。",
      type: "string",
    });
    const item = JSON.parse(await trayHost(desktop, "item", "--item-id", "main-tray"));
    assert.equal(item.Status, "Active");
    assert.deepEqual(JSON.parse(await trayHost(desktop, "menu", "--item-id", "main-tray")).map((e) => e.label), ["显示主窗口", "退出程序"]);
  });

  test("a page tray shows on the host and its menu selections reach the page", async () => {
    const events = await eventQueue(run.session, "pavrin://menu-event");
    const item = JSON.parse(await trayHost(desktop, "item", "--item-id", "page-tray"));
    assert.equal(item.Status, "Active");
    assert.equal(item.Id, "page-tray");
    const menu = JSON.parse(await trayHost(desktop, "wait-menu", "First", "Check", "--item-id", "page-tray"));
    await trayHost(desktop, "click", "1", "--item-id", "page-tray");
    assert.deepEqual(await events.next(), { id: "tray-check" });
    // The selection toggled the mark, as a click on a check item does.
    const check = (await call("menu.get", { rid: saved.trayMenu, id: "tray-check" })).value;
    assert.equal(check.checked, true);
    await trayHost(desktop, "click", "0", "--item-id", "page-tray");
    assert.deepEqual(await events.next(), { id: "tray-first" });
    // Changing the mark from the page is no selection.
    assert.deepEqual(await call("menu.set_checked", { rid: check.rid, checked: false }), { ok: true, value: null });
    await call("app.name");
    assert.deepEqual(await events.pending(), []);
    assert.equal(menu.length, 2);
  });

  test("a middle click and the wheel over a page tray reach the page as tray events and select nothing", async () => {
    const events = await eventQueue(run.session, "pavrin://tray-event");
    const selections = await eventQueue(run.session, "pavrin://menu-event");
    await trayHost(desktop, "secondary-activate", "--item-id", "page-tray");
    assert.deepEqual(await events.next(), { id: "page-tray", kind: "Click", button: "Middle", buttonState: "Up" });
    await trayHost(desktop, "scroll", "-3", "vertical", "--item-id", "page-tray");
    assert.deepEqual(await events.next(), { id: "page-tray", kind: "Scroll", delta: 3, direction: "Up" });
    // The program's own tray keeps its icon events to itself: only the page tray's second scroll arrives.
    await trayHost(desktop, "scroll", "1", "horizontal", "--item-id", "main-tray");
    await trayHost(desktop, "scroll", "1", "horizontal", "--item-id", "page-tray");
    assert.deepEqual(await events.next(), { id: "page-tray", kind: "Scroll", delta: 1, direction: "Right" });
    assert.deepEqual(await events.pending(), []);
    assert.deepEqual(await selections.pending(), []);
  });

  test("a removed page tray leaves the host and its ids go stale", async () => {
    const rid = (await call("tray.new", { id: "brief", menu: saved.trayMenu })).value;
    await trayHost(desktop, "wait-item", "--item-id", "brief");
    assert.deepEqual(await call("tray.remove_by_id", { id: "brief" }), { ok: true, value: null });
    assert.deepEqual(await call("tray.set_title", { rid, title: "again" }), {
      ok: false,
      error: "托盘图标“brief”已经移除。",
      type: "string",
    });
    assert.deepEqual(await call("tray.get_by_id", { id: "brief" }), { ok: true, value: null });
    // A new tray of the same id is a different tray; the old id does not reach it.
    await call("tray.new", { id: "brief" });
    assert.equal((await call("tray.set_title", { rid, title: "again" })).error, "托盘图标“brief”已经移除。");
  });

  test("a popup menu opens at the asked place and reports the item clicked", async () => {
    const events = await eventQueue(run.session, "pavrin://menu-event");
    const menu = (await call("menu.new", { items: [{ id: "popup-first", text: "First item" }] })).value;
    const visible = async () =>
      new Set((await desktop.x("xdotool", "search", "--onlyvisible", "--class", "Pavrin-app").catch(() => "")).split("\n").filter(Boolean));
    const before = await visible();
    assert.deepEqual(await call("menu.popup", { rid: menu, at: { x: 40, y: 30 } }), { ok: true, value: null });
    const popup = await waitFor("the popup menu to map", async () => [...(await visible())].find((id) => !before.has(id)));
    const place = await windowInfo(desktop, popup);
    const view = await windowInfo(desktop, run.app.windowId);
    const bar = (await call("webview.position")).value.y;
    assert.ok(Math.abs(place.x - (view.x + 40)) <= 8 && Math.abs(place.y - (view.y + 30)) <= 8,
      `popup at ${place.x},${place.y}, window at ${view.x},${view.y} (bar ${bar})`);
    await desktop.x("xdotool", "mousemove", String(place.x + 30), String(place.y + 12), "click", "1");
    assert.deepEqual(await events.next(), { id: "popup-first" });
  });

  test("every granted operation answers hostile arguments with a short sentence in the program's language", async () => {
    // The operations as the shell grants them, read from the groups' tables (a built-in group names
    // itself in kGroup, a facility's plugin in name()); the three that act on the window whatever they
    // are given are left out.
    const granted = grantedOperations(new URL("../../src/shell/", import.meta.url));
    assert.ok(granted.includes("tray.is_shown_by_host") && granted.length > 80, `read ${granted.length} operations`);
    // At most as long as the native tests allow (tests/support/hostile_inputs.hpp).
    const operations = granted.filter((name) => !["webview.toggle_devtools", "window.toggle_maximize", "window.set_focus"].includes(name));
    const problems = await run.session.executeAsync(
      `const [operations, done] = arguments;
       const long = "\\u0001\\n" + "長".repeat(3000) + "\\u202e";
       let nested = [];
       for (let i = 0; i < 40; i++) nested = [nested];
       const values = [-1, 1e300, 2 ** 64, 0.5, {}, [], null, true, long, "\\ud800", nested, { __pavrin_callback: 424242 }];
       const keys = ["rid", "id", "item", "menu", "icon", "position", "text", "path", "paths", "ext", "directory", "event",
         "target", "eventId", "payload", "bytes", "rgba", "width", "height", "kind", "items", "accelerator", "checked",
         "enabled", "show", "visible", "title", "tooltip", "asTemplate", "handler", "shortcuts", "shortcut", "x", "y", "at",
         "label", "iconSize", "size"];
       const bytes = (text) => new TextEncoder().encode(text).length;
       (async () => {
         const problems = [];
         for (const name of operations) {
           for (const value of values) {
             const args = Object.fromEntries(keys.map((key) => [key, value]));
             try {
               await window.pavrin.invoke(name, args);
             } catch (error) {
               const fine = typeof error === "string" && bytes(error) <= 512 && /[\\u4e00-\\u9fff]/.test(error) && error.endsWith("。");
               if (!fine) problems.push(name + " with " + JSON.stringify(value).slice(0, 40) + ": " + String(error).slice(0, 200));
             }
           }
         }
         done(problems);
       })().catch((e) => done(["the sweep failed: " + String(e)]));`,
      [operations],
    );
    assert.deepEqual(problems, []);
  });

  test("at exit the page's resources are released: its tray leaves the host and its icon file goes", async () => {
    const item = JSON.parse(await trayHost(desktop, "item", "--item-id", "page-tray"));
    const icon = join(item.IconThemePath, item.IconName + ".png");
    assert.ok(existsSync(icon), icon);
    run.app.child.process.kill("SIGTERM");
    assert.deepEqual(await run.app.child.exited, { code: 0, signal: null });
    assert.equal(existsSync(icon), false);
    await trayHost(desktop, "wait-item", "--gone");
    // Menus moved between bars and popups, trays made and removed: the toolkit never complained.
    // The one line left out is the indicator library's own race with a host that is already there
    // (its bus connection arrives after the host), which the tray's registration check mends by
    // making the indicator again (tests/desktop/tray_registration_test.cpp forces it).
    const knownRace = /^.*g_dbus_proxy_new: assertion 'G_IS_DBUS_CONNECTION \(connection\)' failed\n?/gm;
    assert.doesNotMatch(run.app.child.stderrText.replace(knownRace, ""), /CRITICAL|WARNING/);
  });
});
