// Takes ui/screenshots/ from the real program (testing build) against real client windows on
// private X servers, in light and dark and in both languages.
// Usage: PAVRIN_APP=… PAVRIN_FIXTURE_WINDOW=… node scripts/take-screenshots.mjs <folder>   (or `make screenshots`)
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { Desktop, fixtureWindows, startProgram, waitFor } from "../tests/e2e/harness.mjs";
import { privateDataDir } from "../tests/e2e/desktop_entry.mjs";
import { startTrayHost, trayHost } from "../tests/e2e/tray_host.mjs";

const out = resolve(process.argv[2] ?? "ui/screenshots");
mkdirSync(out, { recursive: true });

// The page settles when nothing is loading, every listed window has been described and two
// frames have been drawn since.
const SETTLED = `const done = arguments[0];
  const ready = () =>
    !document.querySelector('.is-spinning') &&
    document.querySelectorAll('.row').length > 0 &&
    [...document.querySelectorAll('.group-icon, .row-icon')].every((i) => i.tagName !== 'IMG' || i.complete);
  const wait = () => (ready() ? requestAnimationFrame(() => requestAnimationFrame(() => done(true))) : setTimeout(wait, 50));
  wait();`;

// The window as the X server holds it: WebDriver's own screenshot waits for a frame that a page
// at rest never draws.
async function shoot(run, file) {
  await run.session.executeAsync(SETTLED);
  await run.desktop.x("import", "-window", run.app.windowId, join(out, file));
  console.log(join(out, file));
}

async function pageIn(run, language, { shortcuts } = {}) {
  await run.session.execute(
    `const [language, shortcuts] = arguments;
     localStorage.clear();
     localStorage.setItem('lurvik.language', language);
     if (shortcuts) localStorage.setItem('lurvik.shortcuts', JSON.stringify(shortcuts));
     location.reload();`,
    [language, shortcuts ?? null],
  );
  await run.session.pageReady();
}

const click = (run, selector, text) =>
  run.session.execute(
    `const [selector, text] = arguments;
     const found = [...document.querySelectorAll(selector)].find((e) => text === null || e.textContent.includes(text));
     if (!found) throw new Error('nothing matches ' + selector + ' ' + text);
     found.click();`,
    [selector, text ?? null],
  );

const tab = (run, name) => click(run, `#tab-${name}`);

// The group heading's action of the group whose name is `name`.
const groupAction = (run, name) =>
  run.session.execute(
    `const [name] = arguments;
     [...document.querySelectorAll('.group')]
       .find((g) => g.querySelector('.group-name > span')?.textContent === name)
       .querySelector('[data-group-action]').click();`,
    [name],
  );

const rowControl = (run, title, selector) =>
  run.session.execute(
    `const [title, selector] = arguments;
     const row = [...document.querySelectorAll('.row')].find((r) => r.querySelector('.row-title')?.textContent === title);
     row.querySelector(selector).click();`,
    [title, selector],
  );

async function setOpacity(run, title, percent) {
  await run.session.execute(
    `const [title, percent] = arguments;
     const row = [...document.querySelectorAll('.row')].find((r) => r.querySelector('.row-title')?.textContent === title);
     const slider = row.querySelector('input[type=range]');
     slider.value = String(percent);
     slider.dispatchEvent(new Event('input', { bubbles: true }));`,
    [title, percent],
  );
}

function darkSetting(desktop, dark) {
  const folder = join(desktop.dir, "config", "gtk-3.0");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "settings.ini"), `[Settings]\ngtk-application-prefer-dark-theme=${dark ? 1 : 0}\n`);
}

async function settledList(run, titles) {
  await waitFor("every window in the page", () =>
    run.session.execute(
      `return arguments[0].every((t) => [...document.querySelectorAll('.row-title')].some((e) => e.textContent === t));`,
      [titles],
    ),
  );
}

const TITLES = ["build — make test", "日志 viewer", "Quarterly report", "Calculator", "xeyes"];

// The page once the program has seen the tray host show its icon, or found none.
const trayNote = (run, shown) =>
  waitFor(`the tray host note ${shown ? "shown" : "absent"}`, async () =>
    (await run.session.invoke("tray.is_shown_by_host", { id: "main-tray" })).value === !shown &&
    (await run.session.execute("return !!document.querySelector('[data-note=\"tray-host\"]');")) === shown,
  );

// A desktop as users have it: openbox with a compositor and a tray, xterm, two xcalc, xeyes, and
// a program installed with a desktop entry and icon.
async function workDesktop() {
  const desktop = await Desktop.start();
  desktop.spawn("xcompmgr", []);
  await startTrayHost(desktop);
  const dataDirs = privateDataDir(desktop);
  await fixtureWindows(desktop, [
    "--title", "Quarterly report", "--class", "lurvik-fixture,LurvikFixture",
    "--icon", "16:ff20a040,48:ff20a040",
  ]);
  desktop.spawn("xterm", ["-T", "build — make test"]);
  desktop.spawn("xterm", ["-T", "日志 viewer"]);
  desktop.spawn("xcalc", []);
  desktop.spawn("xcalc", []);
  desktop.spawn("xeyes", []);
  return { desktop, env: { XDG_DATA_DIRS: dataDirs } };
}

async function workScenes() {
  const { desktop, env } = await workDesktop();
  try {
    for (const theme of ["light", "dark"]) {
      darkSetting(desktop, theme === "dark");
      const run = await startProgram({ desktop, env });
      try {
        for (const language of ["zh", "en"]) {
          const suffix = `${theme}-${language}`;
          await pageIn(run, language, {
            shortcuts: [
              { programPath: "/usr/bin/xterm", accelerator: "Control+Alt+KeyT" },
              { windowClass: "XCalc", accelerator: "Control+Alt+KeyC" },
              // openbox keeps Super+F2 for its second desktop: the page shows the refusal.
              { windowClass: "XEyes", accelerator: "Super+F2" },
            ],
          });
          await settledList(run, TITLES);
          await trayHost(desktop, "wait-item");
          await trayNote(run, false);
          await rowControl(run, "build — make test", 'input[role="switch"]');
          await setOpacity(run, "build — make test", 70);
          await shoot(run, `windows-${suffix}.png`);

          // Hide keeps the row in place with Undo for a moment.
          await rowControl(run, "xeyes", "[data-row-action]");
          await waitFor("the row kept in place", () => run.session.execute("return !!document.querySelector('[data-lingering]');"));
          await shoot(run, `hide-undo-${suffix}.png`);

          await groupAction(run, "XCalc");
          await waitFor("the xcalc windows hidden", () =>
            run.session.execute("return [...document.querySelectorAll('.row-title')].every((e) => e.textContent !== 'Calculator');"),
          );
          await tab(run, "hidden");
          await shoot(run, `hidden-${suffix}.png`);
          await tab(run, "shortcuts");
          await shoot(run, `shortcuts-${suffix}.png`);
          // Everything back for the next language.
          const hidden = await run.session.invoke("list_hidden_windows", {});
          for (const w of hidden.value) await run.session.invoke("restore_hidden_window", { id: w.id });
          await run.session.invoke("set_window_topmost", {
            id: (await run.session.invoke("list_windows", {})).value.find((w) => w.title === "build — make test").id,
            topmost: false,
          });
        }
      } finally {
        await run.stop();
      }
    }
  } finally {
    await desktop.stop();
  }
}

// dwm declares neither hiding nor always on top, no compositor runs, and no tray shows icons.
async function limitedWindowManager() {
  const desktop = await Desktop.start({ windowManager: "dwm" });
  try {
    desktop.spawn("xterm", ["-T", "build — make test"]);
    desktop.spawn("xcalc", []);
    for (const [theme, language] of [["light", "en"], ["dark", "zh"]]) {
      darkSetting(desktop, theme === "dark");
      const run = await startProgram({ desktop });
      try {
        await pageIn(run, language);
        await settledList(run, ["build — make test", "Calculator"]);
        await waitFor("the window manager note", () => run.session.execute("return !!document.querySelector('[data-note=\"window-manager\"]');"));
        await trayNote(run, true);
        await shoot(run, `dwm-no-compositor-${theme}-${language}.png`);
      } finally {
        await run.stop();
      }
    }
  } finally {
    await desktop.stop();
  }
}

// A Wayland session: only X11 programs are listed, shortcuts need an X11 window focused.
async function waylandSession() {
  const desktop = await Desktop.start();
  try {
    desktop.spawn("xcompmgr", []);
    await startTrayHost(desktop);
    desktop.spawn("xterm", ["-T", "build — make test"]);
    for (const [theme, language] of [["light", "zh"], ["dark", "en"]]) {
      darkSetting(desktop, theme === "dark");
      const run = await startProgram({ desktop, env: { WAYLAND_DISPLAY: "wayland-0", XDG_SESSION_TYPE: "wayland" } });
      try {
        await pageIn(run, language, { shortcuts: [{ programPath: "/usr/bin/xterm", accelerator: "Control+Alt+KeyT" }] });
        await settledList(run, ["build — make test"]);
        await trayNote(run, false);
        await shoot(run, `wayland-${theme}-${language}.png`);
        await tab(run, "shortcuts");
        await shoot(run, `wayland-shortcuts-${theme}-${language}.png`);
      } finally {
        await run.stop();
      }
    }
  } finally {
    await desktop.stop();
  }
}

await workScenes();
await limitedWindowManager();
await waylandSession();
