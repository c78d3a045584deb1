// The StatusNotifierWatcher double on the private bus, and window checks the desktop tests share.
import { fileURLToPath } from "node:url";

import { waitFor, windowInfo } from "./harness.mjs";

export const WATCHER = fileURLToPath(new URL("../support/status_notifier_watcher.py", import.meta.url));
// Debian's python, which has the GObject bindings the double uses.
const PYTHON = "/usr/bin/python3";

// Resolves once a line of the stream passes `match`.
export function lineMatching(stream, match, what, timeout = 20000) {
  return new Promise((resolve, reject) => {
    let buffer = "";
    const timer = setTimeout(() => reject(new Error(`no line from ${what}; got: ${buffer}`)), timeout);
    const onData = (chunk) => {
      buffer += chunk.toString();
      const line = buffer.split("\n").find((l) => match(l));
      if (line !== undefined) {
        clearTimeout(timer);
        stream.off("data", onData);
        resolve(line);
      }
    };
    stream.on("data", onData);
  });
}

// Owns org.kde.StatusNotifierWatcher before the program starts, so its indicator registers there.
export async function startTrayHost(desktop) {
  const host = desktop.spawn(PYTHON, [WATCHER, "serve"]);
  host.output = "";
  host.process.stdout.on("data", (chunk) => (host.output += chunk.toString()));
  await lineMatching(host.process.stdout, (l) => l === "ready", "the StatusNotifierWatcher double");
  return host;
}

// Runs one client command of the double (wait-item, item, menu, wait-menu, click).
export async function trayHost(desktop, ...args) {
  return (await desktop.x(PYTHON, WATCHER, ...args)).trim();
}

export async function trayMenu(desktop) {
  return JSON.parse(await trayHost(desktop, "menu"));
}

export async function mapState(desktop, id) {
  return (await windowInfo(desktop, id)).mapState;
}

export function waitForMapState(desktop, id, state) {
  return waitFor(`window ${id} to be ${state}`, async () => (await mapState(desktop, id)) === state);
}

export async function activeWindow(desktop) {
  return (await desktop.x("xdotool", "getactivewindow")).trim();
}

// The close button's path: the window manager asks the window to close, the program hides it.
export async function closeWindow(desktop, id) {
  await desktop.x("wmctrl", "-i", "-c", id);
  await waitForMapState(desktop, id, "IsUnMapped");
}

export async function minimizeWindow(desktop, id) {
  await desktop.x("xdotool", "windowminimize", id);
  await waitForMapState(desktop, id, "IsUnMapped");
}

// Shown, and holding the input focus.
export async function waitForFront(desktop, id) {
  await waitForMapState(desktop, id, "IsViewable");
  await waitFor(`window ${id} to have the focus`, async () => (await activeWindow(desktop)) === id);
}
