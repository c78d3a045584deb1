// Windows as users know them: icons, installed applications' names and classes, for real programs
// (xterm; xcalc and xeyes, which publish only WM_HINTS icon pixmaps; mousepad, whose settings entry
// shares its executable) and fixture windows matching a private desktop entry.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { Desktop, fixtureWindows, startProgram, waitFor } from "./harness.mjs";
import { decodePngDataUrl } from "./png_pixels.mjs";
import { privateDataDir } from "./desktop_entry.mjs";

// The colour of the private desktop entry's icon, and of the fixture window's own icon.
const APP_ICON_RGBA = [0xd0, 0x30, 0x90, 0xff];
const OWN_ICON_RGBA = [0x20, 0xa0, 0x40, 0xff];

async function listed(run, predicate, what) {
  return waitFor(what, async () => {
    const answer = await run.session.invoke("list_windows", {});
    const found = answer.ok ? answer.value.filter(predicate) : [];
    return found.length > 0 ? found : undefined;
  });
}

describe("describe_windows on a desktop with real programs", () => {
  let desktop;
  let run;
  let fixtureIds;

  before(async () => {
    desktop = await Desktop.start();
    const dataDirs = privateDataDir(desktop);
    ({ ids: fixtureIds } = await fixtureWindows(desktop, [
      "--title", "entry, no icon of its own", "--class", "lurvik-fixture,LurvikFixture",
      "--window", "--title", "entry and its own icon", "--class", "lurvik-fixture,LurvikFixture",
      "--icon", "16:ff000000,48:ff20a040,128:ff0000ff",
    ]));
    desktop.spawn("xterm", ["-T", "an xterm"]);
    desktop.spawn("xcalc", []);
    desktop.spawn("xcalc", []);
    desktop.spawn("xeyes", []);
    // Its settings live in memory: the private bus starts no settings service.
    desktop.spawn("mousepad", [], { env: { GSETTINGS_BACKEND: "memory" } });
    run = await startProgram({ desktop, env: { XDG_DATA_DIRS: dataDirs } });
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  const describeIds = async (ids, iconSize = 32) => {
    const answer = await run.session.invoke("describe_windows", { ids, iconSize });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    return answer.value;
  };

  test("a window matching a desktop entry by WM_CLASS gets its name and themed icon", async () => {
    const [bare, ownIcon] = await describeIds(fixtureIds);
    for (const record of [bare, ownIcon]) {
      assert.deepEqual(record.wm_class, { instance: "lurvik-fixture", class: "LurvikFixture" });
      assert.equal(record.app.id, "lurvik-fixture-viewer.desktop");
      assert.equal(record.app.name, "Fixture Viewer");
      assert.equal(record.app.matched_by, "startup_wm_class");
      assert.equal(record.display_name, "Fixture Viewer");
      const themed = decodePngDataUrl(record.app.icon);
      assert.deepEqual([themed.width, themed.height], [32, 32]);
      assert.deepEqual(themed.pixel(16, 16), APP_ICON_RGBA);
    }
    // The window's own pictures: the 48 scaled to 32, the 128 for a larger row.
    const own = decodePngDataUrl(ownIcon.icon);
    assert.deepEqual([own.width, own.height], [32, 32]);
    assert.deepEqual(own.pixel(16, 16), OWN_ICON_RGBA);
    const large = decodePngDataUrl((await describeIds([fixtureIds[1]], 100))[0].icon);
    assert.deepEqual([large.width, large.height, ...large.pixel(50, 50).slice(0, 3)], [100, 100, 0, 0, 0xff]);
  });

  test("xterm is named by its installed entry", async () => {
    const [xterm] = await listed(run, (r) => r.title === "an xterm", "the xterm window");
    const [record] = await describeIds([xterm.id]);
    assert.deepEqual(record.wm_class, { instance: "xterm", class: "XTerm" });
    assert.equal(record.app.id, "debian-xterm.desktop");
    assert.equal(record.display_name, "XTerm");
    assert.equal(record.window_type, "");
  });

  test("xcalc has no process id; both windows carry the class the page groups them by", async () => {
    const calcs = await waitFor("both xcalc windows", async () => {
      const answer = await run.session.invoke("list_windows", {});
      const found = answer.value.filter((r) => r.title === "Calculator");
      return found.length === 2 ? found : undefined;
    });
    assert.ok(calcs.every((r) => r.process_id === 0 && r.program_path === ""));
    const records = await describeIds(calcs.map((r) => r.id));
    assert.equal(records.length, 2);
    for (const record of records) {
      assert.deepEqual(record.wm_class, { instance: "xcalc", class: "XCalc" });
      assert.equal(record.display_name, "XCalc");
    }
  });

  test("mousepad is named by the entry its window names, not by its settings entry", async () => {
    const [window] = await listed(run, (r) => r.program_path.endsWith("/mousepad"), "the mousepad window");
    const [record] = await describeIds([window.id]);
    assert.equal(record.app.id, "org.xfce.mousepad.desktop");
    assert.equal(record.app.matched_by, "application_id");
    assert.equal(record.display_name, "Mousepad");
  });

  test("xcalc and xeyes show the pictures of their WM_HINTS icon pixmaps", async () => {
    const windows = await waitFor("xcalc and xeyes", async () => {
      const answer = await run.session.invoke("list_windows", {});
      const found = answer.ok ? answer.value.filter((r) => r.title === "Calculator" || r.title === "xeyes") : [];
      return new Set(found.map((r) => r.title)).size === 2 ? found : undefined;
    });
    for (const record of await describeIds(windows.map((r) => r.id), 48)) {
      assert.notEqual(record.icon, null, JSON.stringify(record.wm_class));
      const picture = decodePngDataUrl(record.icon);
      // Fitted to the size asked, in its own proportions (xcalc's picture is taller than wide).
      assert.equal(Math.max(picture.width, picture.height), 48, `${picture.width}×${picture.height}`);
      const alphas = new Set();
      const colours = new Set();
      for (let y = 0; y < picture.height; y++) {
        for (let x = 0; x < picture.width; x++) {
          const [r, g, b, a] = picture.pixel(x, y);
          alphas.add(a === 0 ? "clear" : "shown");
          if (a === 255) colours.add(`${r},${g},${b}`);
        }
      }
      assert.ok(colours.size >= 2, `${record.wm_class.instance}: a drawing, not a filled square`);
      if (record.wm_class.instance === "xeyes") assert.ok(alphas.has("clear"), "xeyes: its mask cuts the picture out");
    }
  });

  test("desktop_facts on openbox without a compositor", async () => {
    const answer = await run.session.invoke("desktop_facts", {});
    assert.deepEqual(answer, {
      ok: true,
      value: {
        window_manager: { name: "Openbox", client_list: true, iconify: true, always_on_top: true },
        compositing: false,
        wayland: false,
        shortcuts: { available: true, where: "everywhere" },
      },
    });
  });
});

// What the page reads from the DOM: group names with their paths and icons, and rows with icons.
const PAGE_GROUPS = `return [...document.querySelectorAll('.group')].map((g) => ({
  name: g.querySelector('.group-name > span')?.textContent,
  path: g.querySelector('.group-path')?.textContent ?? null,
  icon: g.querySelector('img.group-icon')?.getAttribute('src') ?? null,
  rows: [...g.querySelectorAll('.row')].map((r) => ({
    title: r.querySelector('.row-title')?.textContent,
    icon: r.querySelector('img.row-icon')?.getAttribute('src') ?? null,
  })),
  hideAll: [...g.querySelectorAll('button')].some((b) => b.textContent === 'Hide all'),
}));`;

describe("the page on a desktop with real programs", () => {
  let desktop;
  let run;

  before(async () => {
    desktop = await Desktop.start();
    const dataDirs = privateDataDir(desktop);
    await fixtureWindows(desktop, ["--title", "viewer window", "--class", "lurvik-fixture,LurvikFixture"]);
    desktop.spawn("xcalc", []);
    desktop.spawn("xcalc", []);
    run = await startProgram({ desktop, env: { XDG_DATA_DIRS: dataDirs } });
    await run.session.freshEnglishPage();
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  test("rows and groups carry icons and application names; both xcalc windows share their class's group", async () => {
    const groups = await waitFor("the groups with their details and xcalc's pictures", async () => {
      const found = await run.session.execute(PAGE_GROUPS);
      const calc = found.find((g) => g.name === "XCalc");
      const viewer = found.find((g) => g.name === "Fixture Viewer");
      // xcalc's rows show its own picture from its WM_HINTS pixmap, not the generic glyph.
      const calcPictures = calc?.rows.every((r) => r.icon?.startsWith("data:image/png"));
      return calc?.rows.length === 2 && calcPictures && viewer?.icon ? { calc, viewer } : undefined;
    });
    assert.equal(groups.calc.hideAll, true);
    assert.equal(groups.calc.path, null);
    const viewerIcon = decodePngDataUrl(groups.viewer.icon);
    assert.deepEqual(viewerIcon.pixel(16, 16), APP_ICON_RGBA);
    assert.ok(groups.viewer.rows.every((r) => r.icon !== null), JSON.stringify(groups.viewer.rows));
  });

  test("Hide all of a class group hides each of its windows", async () => {
    await run.session.execute(
      "[...document.querySelectorAll('.group')].find((g) => g.querySelector('.group-name > span')?.textContent === 'XCalc').querySelector('[data-group-action]').click();",
    );
    const hidden = await waitFor("both xcalc windows hidden", async () => {
      const answer = await run.session.invoke("list_hidden_windows", {});
      const calcs = answer.value.filter((r) => r.title === "Calculator");
      return calcs.length === 2 ? calcs : undefined;
    });
    assert.equal(hidden.length, 2);
  });

  test("without a compositor, the opacity control says so", async () => {
    const note = await waitFor("the compositor note", () =>
      run.session.execute("return document.querySelector('[data-note=\"no-compositor\"]')?.textContent;"),
    );
    assert.equal(note, "No compositing manager runs, so opacity changes have no visible effect.");
  });

  test("a shortcut given to the XCalc group hides both xcalc windows and shows them again", async () => {
    const calculators = async (command) => {
      const answer = await run.session.invoke(command, {});
      assert.equal(answer.ok, true, JSON.stringify(answer));
      return answer.value.filter((r) => r.title === "Calculator");
    };
    // Whatever earlier cases left hidden comes back first, so both start open.
    for (const calc of await calculators("list_hidden_windows")) {
      assert.equal((await run.session.invoke("restore_hidden_window", { id: calc.id })).ok, true);
    }
    await waitFor("both xcalc windows open", async () => (await calculators("list_windows")).length === 2);

    await run.session.execute("document.getElementById('tab-windows').click();");
    await waitFor("the XCalc group's shortcut button", () =>
      run.session.execute(
        "const b = document.querySelector('button[aria-label=\"Set a shortcut for XCalc\"]'); b?.click(); return Boolean(b);",
      ),
    );
    await waitFor("the capture field", () =>
      run.session.execute("return document.activeElement && document.activeElement.id === 'shortcut-keys';"),
    );
    assert.equal(await run.session.execute("return document.getElementById('shortcut-program').value;"), "class:XCalc");
    await run.session.execute(
      `document.activeElement.dispatchEvent(new KeyboardEvent('keydown',
         { code: 'KeyC', key: 'c', ctrlKey: true, altKey: true, bubbles: true, cancelable: true }));
       document.querySelector('.shortcut-form button[type=submit]').click();`,
    );
    await waitFor("the grab", () => run.session.execute("return document.querySelector('.badge-active') !== null;"));
    assert.deepEqual(JSON.parse(await run.session.execute("return localStorage.getItem('lurvik.shortcuts');")), [
      { windowClass: "XCalc", accelerator: "Control+Alt+KeyC" },
    ]);
    const said = (text) =>
      waitFor(`"${text}" beside the shortcut`, () =>
        run.session.execute("return document.querySelector('.shortcut-list .note-text')?.textContent === arguments[0];", [text]),
      );

    await run.desktop.x("xdotool", "key", "ctrl+alt+c");
    await waitFor("both xcalc windows hidden by the shortcut", async () => (await calculators("list_hidden_windows")).length === 2);
    assert.deepEqual(await calculators("list_windows"), []);
    await said("Hid 2 windows");

    await run.desktop.x("xdotool", "key", "ctrl+alt+c");
    await waitFor("both xcalc windows shown by the shortcut", async () => (await calculators("list_windows")).length === 2);
    assert.deepEqual(await calculators("list_hidden_windows"), []);
    await said("Showed 2 windows");
  });
});

describe("the page in a Wayland session", () => {
  test("says at the top that only X11 programs are shown, and where shortcuts work", async () => {
    const desktop = await Desktop.start();
    const run = await startProgram({ desktop, env: { WAYLAND_DISPLAY: "wayland-lurvik-test" } });
    try {
      await run.session.freshEnglishPage();
      const note = await waitFor("the Wayland note", () =>
        run.session.execute("return document.querySelector('[data-note=\"wayland\"]')?.textContent;"),
      );
      assert.match(note, /only X11 \(XWayland\) programs are shown/);
      await run.session.execute("document.getElementById('tab-shortcuts').click();");
      const where = await waitFor("the shortcuts note", () =>
        run.session.execute("return document.querySelector('[data-note=\"shortcuts-where\"]')?.textContent;"),
      );
      assert.equal(where, "Under Wayland, shortcuts work only while an X11 window has the focus.");
    } finally {
      await run.stop();
      await desktop.stop();
    }
  });
});

// Reads the window manager note and a row's controls by the row's title.
const ROW_CONTROLS = `const [title] = arguments;
  const row = [...document.querySelectorAll('.row')].find((r) => r.querySelector('.row-title')?.textContent === title);
  if (!row) return null;
  const hide = row.querySelector('[data-row-action]');
  const above = row.querySelector('input[role="switch"]');
  return {
    note: document.querySelector('[data-note="window-manager"]')?.textContent ?? null,
    hide: { disabled: hide.disabled, reason: hide.title },
    above: { disabled: above.disabled },
  };`;

describe("the page under a window manager that declares neither hiding nor always on top (dwm)", () => {
  let desktop;
  let run;

  before(async () => {
    desktop = await Desktop.start({ windowManager: "dwm" });
    await fixtureWindows(desktop, ["--title", "a work window"]);
    run = await startProgram({ desktop });
    await run.session.freshEnglishPage();
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  test("desktop_facts names dwm and what it lacks", async () => {
    const answer = await run.session.invoke("desktop_facts", {});
    assert.deepEqual(answer.value.window_manager, { name: "dwm", client_list: true, iconify: false, always_on_top: false });
  });

  test("the page says so once, and disables Hide and Always on top with the reason", async () => {
    const controls = await waitFor("the row and the window manager note", async () => {
      const found = await run.session.execute(ROW_CONTROLS, ["a work window"]);
      return found?.note ? found : undefined;
    });
    const noHide = "The window manager dwm cannot minimise windows, so they cannot be hidden.";
    assert.deepEqual(controls, {
      note: `${noHide} The window manager dwm does not support always on top.`,
      hide: { disabled: true, reason: noHide },
      above: { disabled: true },
    });
  });

  test("the native side refuses to hide there, and the window stays listed", async () => {
    const [record] = await listed(run, (r) => r.title === "a work window", "the work window");
    const answer = await run.session.invoke("hide_window", { id: record.id });
    assert.deepEqual(answer, {
      ok: false,
      error: "当前窗口管理器没有声明支持 _NET_WM_STATE_HIDDEN（隐藏窗口），无法隐藏窗口。",
      type: "string",
    });
    await listed(run, (r) => r.title === "a work window", "the work window, still open");
  });

  test("the opacity note follows a compositor that starts and stops while the page is open", async () => {
    const noteShown = () =>
      run.session.execute("return document.querySelector('[data-note=\"no-compositor\"]') !== null;");
    const refresh = () =>
      run.session.execute(`document.querySelector('button[aria-label="Refresh the lists (F5)"]').click();`);
    await waitFor("the no-compositor note", noteShown);
    const compositor = desktop.spawn("xcompmgr", []);
    await waitFor("the compositor to own its selection", async () => {
      const answer = await run.session.invoke("desktop_facts", {});
      return answer.value.compositing;
    });
    await refresh();
    await waitFor("the note to go", async () => !(await noteShown()));
    await compositor.stop();
    await refresh();
    await waitFor("the note to come back", noteShown);
  });
});
