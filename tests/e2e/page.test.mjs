// The page end to end: the built user interface in the real program, against real client windows.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";

import { Desktop, fixtureWindows, property, startProgram, waitFor, windowInfo } from "./harness.mjs";
import { activeWindow, startTrayHost, trayHost } from "./tray_host.mjs";

// Two programs with windows of their own and one window that names no process.
const FIXTURES = [
  "--title", "Alpha notes", "--program", "sleep infinity",
  "--window", "--title", "Alpha todo", "--program", "sleep infinity",
  "--window", "--title", "Beta mail", "--program", "cat",
  "--window", "--title", "Gamma board",
];

describe("page", () => {
  let desktop;
  let run;
  let session;
  let ids;

  before(async () => {
    desktop = await Desktop.start();
    ({ ids } = await fixtureWindows(desktop, FIXTURES));
    // A tray host reads the menu, so a language switch can be seen where the user sees it.
    await startTrayHost(desktop);
    run = await startProgram({ desktop });
    await trayHost(desktop, "wait-item");
    session = run.session;
    // Start every test from the same language, whatever the machine's.
    await session.freshEnglishPage();
    await rowsShown();
  });

  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  // X tools read ids as decimal unless prefixed; the fixture prints bare hexadecimal.
  const [alphaNotes, alphaTodo, betaMail, gammaBoard] = [0, 1, 2, 3].map((i) => () => `0x${ids[i]}`);

  const find = (css) => session.find(css);

  const click = (css) => session.click(css);

  async function typeInto(css, text) {
    await session.request("POST", `/element/${await find(css)}/value`, { text });
  }

  const rowTitles = () => session.execute("return [...document.querySelectorAll('.row-title')].map((e) => e.textContent);");

  function rowsShown() {
    return waitFor("the window list", () => session.execute("return document.querySelector('.group, .empty:not(.is-loading)') !== null;"));
  }

  const mapState = async (id) => (await windowInfo(desktop, id)).mapState;

  async function showTab(id) {
    await click(`#tab-${id}`);
    await waitFor(`the ${id} view`, () => session.execute(`return document.getElementById('panel-${id}') !== null;`));
    if (id !== "shortcuts") await rowsShown();
  }

  test("lists the fixture windows grouped by program, the nameless one last", async () => {
    await waitFor("every fixture window", async () => (await rowTitles()).length === 4);
    const groups = await session.execute(
      `return [...document.querySelectorAll('.group')].map((g) => ({
         name: g.querySelector('.group-name > span').textContent,
         path: g.querySelector('.group-name').title,
         shownPath: g.querySelector('.group-path')?.textContent ?? null,
         titles: [...g.querySelectorAll('.row-title')].map((e) => e.textContent) }));`,
    );
    assert.deepEqual(groups.map((g) => [g.name, g.titles]), [
      ["cat", ["Beta mail"]],
      ["sleep", ["Alpha notes", "Alpha todo"]],
      ["Unknown program", ["Gamma board"]],
    ]);
    assert.match(groups[0].path, /\/cat$/);
    assert.equal(groups[0].shownPath, groups[0].path);
    assert.equal(await session.execute("return document.activeElement.classList.contains('search-input');"), true);
  });

  test("search filters by title and by program path as the user types", async () => {
    await typeInto(".search-input", "alpha");
    await waitFor("the filtered list", async () => (await rowTitles()).join() === "Alpha notes,Alpha todo");
    await click(".search .icon-button");
    await typeInto(".search-input", "/cat");
    await waitFor("the program path match", async () => (await rowTitles()).join() === "Beta mail");
    await click(".search .icon-button");
    await waitFor("the whole list", async () => (await rowTitles()).length === 4);
  });

  test("search finds a window by its group's class, without accents and by pinyin (ICU's, from the native side)", async () => {
    const title = "日志 Café résumé";
    const { child } = await fixtureWindows(desktop, ["--title", title, "--class", "logs,LogViewer"]);
    try {
      await waitFor("the new window", async () => (await rowTitles()).includes(title));
      for (const query of ["rizhi", "rz", "cafe resume", "logviewer"]) {
        await typeInto(".search-input", query);
        await waitFor(`“${query}” to find only the new window`, async () => (await rowTitles()).join() === title);
        await click(".search .icon-button");
      }
    } finally {
      await child.stop();
    }
    await waitFor("the window gone", async () => (await rowTitles()).length === 4);
  });

  test("hides a window at once and restores it from the hidden view", async () => {
    await click('button[aria-label="Hide window “Beta mail”"]');
    // WebKit's driver may answer the click before the page has handled it, so the row is awaited;
    // that it leaves before the native side answers is the page's own test (app.test.tsx).
    await waitFor("the row to leave", async () => !(await rowTitles()).includes("Beta mail"));
    await waitFor("Beta mail to be iconified", async () => (await mapState(betaMail())) === "IsUnMapped");
    await showTab("hidden");
    await waitFor("the hidden list", async () => (await rowTitles()).join() === "Beta mail");
    await click('button[aria-label="Restore window “Beta mail”"]');
    await waitFor("Beta mail to be shown", async () => (await mapState(betaMail())) === "IsViewable");
    // One window restored is the one the user wants: it comes to the front.
    await waitFor("Beta mail active", async () => Number(await activeWindow(desktop)) === Number(betaMail()));
    await waitFor("the empty hidden list", () => session.execute("return document.querySelector('.empty') !== null;"));
    await showTab("windows");
    await waitFor("Beta mail back in the list", async () => (await rowTitles()).includes("Beta mail"));
  });

  test("hides all windows of a program and shows them all again, the page's window staying in front", async () => {
    await click('button[aria-label="Hide all windows of sleep"]');
    // The group keeps its place for a moment, with one Undo for the lot.
    await waitFor("the group's Undo", () =>
      session.execute("return document.querySelector('button[aria-label=\"Undo hiding all windows of sleep\"]') !== null;"));
    await waitFor("both Alpha windows iconified", async () =>
      (await mapState(alphaNotes())) === "IsUnMapped" && (await mapState(alphaTodo())) === "IsUnMapped");
    assert.equal(await mapState(betaMail()), "IsViewable");
    await showTab("hidden");
    await waitFor("the program's hidden windows", async () => (await rowTitles()).join() === "Alpha notes,Alpha todo");
    await click('button[aria-label="Show all windows of sleep"]');
    await waitFor("both Alpha windows shown", async () =>
      (await mapState(alphaNotes())) === "IsViewable" && (await mapState(alphaTodo())) === "IsViewable");
    // The window manager activated each as it came back; the page's own window is in front again.
    await waitFor("the main window active and on top", async () => {
      const stacking = (await desktop.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")).match(/0x[0-9a-f]+/g).map(Number);
      const main = Number(run.app.windowId);
      return Number(await activeWindow(desktop)) === main &&
        stacking.indexOf(main) > Math.max(stacking.indexOf(Number(alphaNotes())), stacking.indexOf(Number(alphaTodo())));
    });
    await showTab("windows");
  });

  test("the opacity slider changes the window's opacity and restore puts it back", async () => {
    const slider = 'label[title="Opacity of “Gamma board”"] input';
    await session.execute(
      `const input = document.querySelector(arguments[0]);
       input.value = '50';
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      [slider],
    );
    await waitFor("the opacity property", async () =>
      (await property(desktop, gammaBoard(), "_NET_WM_WINDOW_OPACITY")) === "2147483648");
    await click('button[aria-label="Restore the original opacity of “Gamma board”"]');
    await waitFor("the property to go", async () => (await property(desktop, gammaBoard(), "_NET_WM_WINDOW_OPACITY")) === null);
    // The page redraws the slider once the command's answer is back, after the property is gone.
    await waitFor("the slider back at 100", async () =>
      (await session.execute(`return document.querySelector(arguments[0]).value;`, [slider])) === "100");
  });

  test("a nearly invisible opacity waits for confirmation", async () => {
    const slider = 'label[title="Opacity of “Gamma board”"] input';
    await session.execute(
      `const input = document.querySelector(arguments[0]);
       input.value = '4';
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
      [slider],
    );
    await waitFor("the question", () => session.execute("return document.querySelector('.confirm') !== null;"));
    // A round trip through the native side orders the check after anything the slider could have sent.
    await session.invoke("window.is_visible");
    assert.equal(await property(desktop, gammaBoard(), "_NET_WM_WINDOW_OPACITY"), null);
    await click(".confirm .button-danger");
    await waitFor("the confirmed opacity", async () =>
      (await property(desktop, gammaBoard(), "_NET_WM_WINDOW_OPACITY")) === String(Math.round(0xffffffff * 0.04)));
    await click('button[aria-label="Restore the original opacity of “Gamma board”"]');
    await waitFor("the property to go", async () => (await property(desktop, gammaBoard(), "_NET_WM_WINDOW_OPACITY")) === null);
  });

  test("the always-on-top switch sets and clears the window's state", async () => {
    // The label is what the pointer meets; the checkbox inside it is drawn as the switch.
    const toggle = 'label.switch[title="Keep “Beta mail” always on top"]';
    await click(toggle);
    await waitFor("_NET_WM_STATE_ABOVE", async () =>
      ((await property(desktop, betaMail(), "_NET_WM_STATE")) ?? "").includes("_NET_WM_STATE_ABOVE"));
    // As a user would, click again once the switch shows the window on top.
    await waitFor("the switch on", () => session.execute(`return document.querySelector(arguments[0] + " input").checked;`, [toggle]));
    await click(toggle);
    await waitFor("the state cleared", async () =>
      !((await property(desktop, betaMail(), "_NET_WM_STATE")) ?? "").includes("_NET_WM_STATE_ABOVE"));
  });

  test("switching the language relabels the page and is remembered", async () => {
    await session.execute(
      `const select = document.querySelector('select.language');
       select.value = 'zh';
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await waitFor("Chinese texts", () => session.execute("return document.getElementById('tab-windows').textContent.startsWith('窗口');"));
    assert.equal(await session.execute("return localStorage.getItem('lurvik.language');"), "zh");
    // The document language follows in an effect after the texts are drawn.
    await waitFor("the document language", async () => (await session.execute("return document.documentElement.lang;")) === "zh-CN");
    // The tray relabel succeeded: no message beside the switch, and the host reads the new menu.
    await session.invoke("window.is_visible");
    assert.equal(await session.execute("return document.querySelector('.notices .note-error');"), null);
    await trayHost(desktop, "wait-menu", "显示主窗口", "退出程序");
    await session.execute(
      `const select = document.querySelector('select.language');
       select.value = 'en';
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await waitFor("English texts", () => session.execute("return document.getElementById('tab-windows').textContent.startsWith('Windows');"));
    await trayHost(desktop, "wait-menu", "Show main window", "Quit");
  });

  test("a program shortcut pressed on the desktop hides the program's windows and shows them again", async () => {
    await click('button[aria-label="Set a shortcut for cat"]');
    await waitFor("the capture field", () => session.execute("return document.activeElement && document.activeElement.id === 'shortcut-keys';"));
    await session.execute(
      `document.activeElement.dispatchEvent(new KeyboardEvent('keydown',
         { code: 'KeyB', key: 'b', ctrlKey: true, altKey: true, bubbles: true, cancelable: true }));`,
    );
    await click(".shortcut-form button[type=submit]");
    await waitFor("the grab", () => session.execute("return document.querySelector('.badge-active') !== null;"));
    assert.deepEqual(JSON.parse(await session.execute("return localStorage.getItem('lurvik.shortcuts');")), [
      { programPath: await session.execute("return document.querySelector('.shortcut-list .row-meta').textContent;"), accelerator: "Control+Alt+KeyB" },
    ]);

    await desktop.x("xdotool", "key", "ctrl+alt+b");
    await waitFor("Beta mail iconified by the shortcut", async () => (await mapState(betaMail())) === "IsUnMapped");
    assert.equal(await mapState(alphaNotes()), "IsViewable");
    await desktop.x("xdotool", "key", "ctrl+alt+b");
    await waitFor("Beta mail shown by the shortcut", async () => (await mapState(betaMail())) === "IsViewable");

    await click('button[aria-label="Remove the shortcut Ctrl + Alt + B of cat"]');
    await waitFor("the shortcut gone", () => session.execute("return document.querySelector('.shortcut-list') === null;"));
    assert.equal(await session.execute("return document.querySelector('.note-error');"), null);
    assert.equal(await session.execute("return localStorage.getItem('lurvik.shortcuts');"), "[]");
  });
});
