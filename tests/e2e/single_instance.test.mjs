// Single instance end to end: later launches hand over on the private session bus and end with 0.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { APP, App, Desktop, startProgram, waitFor } from "./harness.mjs";
import {
  closeWindow,
  lineMatching,
  mapState,
  minimizeWindow,
  startTrayHost,
  trayHost,
  waitForFront,
} from "./tray_host.mjs";

const NAME = "com.zelto.pavrin.SingleInstance";
const PATH = "/com/zelto/pavrin/SingleInstance";

async function nameHasOwner(desktop) {
  const out = await desktop.x(
    "gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.NameHasOwner", NAME,
  );
  return out.trim() === "(true,)";
}

// A later launch, as a launcher would start it; resolves with how it ended.
async function launchAgain(desktop, args = [], options = {}) {
  const child = desktop.spawn(APP, args, options);
  return child.exited;
}

describe("a running first instance", () => {
  let desktop;
  let host;
  let run;
  before(async () => {
    desktop = await Desktop.start();
    host = await startTrayHost(desktop);
    run = await startProgram({ desktop });
    await trayHost(desktop, "wait-item");
  });
  after(async () => {
    await run?.stop();
    await desktop?.stop();
  });

  test("owns the bus name", async () => {
    assert.equal(await nameHasOwner(desktop), true);
  });

  test("is introspectable with the ExecuteCallback contract", async () => {
    const xml = await desktop.x("gdbus", "introspect", "--session", "--xml", "--dest", NAME, "--object-path", PATH);
    for (const iface of ["org.freedesktop.DBus.Peer", "org.freedesktop.DBus.Introspectable", "org.freedesktop.DBus.Properties"]) {
      assert.ok(xml.includes(`<interface name="${iface}">`), iface);
    }
    const ours = xml.match(/<interface name="org\.SingleInstance\.DBus">([\s\S]*?)<\/interface>/);
    assert.ok(ours, xml);
    const method = ours[1].match(/<method name="ExecuteCallback">([\s\S]*?)<\/method>/);
    assert.ok(method, ours[1]);
    const args = [...method[1].matchAll(/<arg ([^>]*?)\/?>/g)].map((m) => ({
      type: m[1].match(/type="([^"]*)"/)[1],
      name: m[1].match(/name="([^"]*)"/)[1],
      direction: m[1].match(/direction="([^"]*)"/)[1],
    }));
    assert.deepEqual(args, [
      { type: "as", name: "argv", direction: "in" },
      { type: "s", name: "cwd", direction: "in" },
    ]);
  });

  test("a second launch ends with 0 and brings the hidden window back, focused", async () => {
    const id = run.app.windowId;
    await closeWindow(desktop, id);
    const ended = await launchAgain(desktop, ["--some", "argument"], { cwd: desktop.dir });
    assert.deepEqual(ended, { code: 0, signal: null });
    await waitForFront(desktop, id);
  });

  test("a second launch restores the minimised window, focused", async () => {
    const id = run.app.windowId;
    await minimizeWindow(desktop, id);
    assert.deepEqual(await launchAgain(desktop), { code: 0, signal: null });
    await waitForFront(desktop, id);
  });

  test("later launches never create a tray item of their own", async () => {
    assert.deepEqual(await launchAgain(desktop), { code: 0, signal: null });
    // A call to the host after the launch ended is answered after anything that launch sent it.
    await trayHost(desktop, "wait-item");
    const registered = host.output.split("\n").filter((l) => l.startsWith("registered "));
    assert.equal(registered.length, 1, host.output);
  });

  test("arguments and directory that are not UTF-8 arrive with U+FFFD", async () => {
    const monitor = desktop.spawn("dbus-monitor", ["--session", "type='method_call',interface='org.SingleInstance.DBus'"]);
    let seen = "";
    monitor.process.stdout.on("data", (chunk) => (seen += chunk.toString()));
    // The monitor is in place once the bus has taken its ordinary name away again.
    await lineMatching(monitor.process.stdout, (l) => l.includes("member=NameLost"), "dbus-monitor");

    const base = join(desktop.dir, "cwd");
    mkdirSync(base);
    mkdirSync(Buffer.concat([Buffer.from(join(base, "d")), Buffer.from([0xff]), Buffer.from("r")]));
    const child = desktop.spawn("sh", [
      "-c",
      'cd "$(printf "%s/d\\377r" "$1")" && exec "$2" "$(printf "a\\377b")" "$(printf "caf\\303\\251")" plain',
      "sh",
      base,
      APP,
    ]);
    assert.deepEqual(await child.exited, { code: 0, signal: null });
    const call = await waitFor("the forwarded call in the monitor", () => {
      const at = seen.indexOf("member=ExecuteCallback");
      const rest = at >= 0 ? seen.slice(at) : "";
      return /\]\s*\n\s*string "[^"]*"/.test(rest) ? rest : null;
    });
    const strings = [...call.matchAll(/string "([^"]*)"/g)].map((m) => m[1]);
    assert.deepEqual(strings.slice(1, 4), ["a\uFFFDb", "caf\u00e9", "plain"]);
    assert.equal(strings[0], APP);
    assert.equal(strings[4], join(base, "d\uFFFDr"));
    await monitor.stop();
  });

  test("ExecuteCallback from gdbus is answered and shows the window", async () => {
    const id = run.app.windowId;
    await closeWindow(desktop, id);
    const out = await desktop.x(
      "gdbus", "call", "--session", "--dest", NAME, "--object-path", PATH,
      "--method", "org.SingleInstance.DBus.ExecuteCallback", "['x']", "/tmp",
    );
    assert.equal(out.trim(), "()");
    await waitForFront(desktop, id);
  });

  test("a call with the wrong signature is refused and changes nothing", async () => {
    const id = run.app.windowId;
    await closeWindow(desktop, id);
    await assert.rejects(
      desktop.x(
        "dbus-send", "--session", "--print-reply", `--dest=${NAME}`, PATH,
        "org.SingleInstance.DBus.ExecuteCallback", "string:/tmp",
      ),
      /org\.freedesktop\.DBus\.Error\.InvalidArgs/,
    );
    // Anything the refused call had posted to the UI loop has run once a page call is answered there.
    await run.session.invoke("window.title");
    assert.equal(await mapState(desktop, id), "IsUnMapped");
    await launchAgain(desktop);
    await waitForFront(desktop, id);
  });
});

describe("after the first instance quits", () => {
  test("the name is free and the next launch becomes the first instance", async () => {
    const desktop = await Desktop.start();
    let next;
    try {
      await startTrayHost(desktop);
      const run = await startProgram({ desktop });
      await trayHost(desktop, "wait-item");
      await run.session.close();
      await trayHost(desktop, "click", "1");
      assert.deepEqual(await run.app.child.exited, { code: 0, signal: null });
      assert.equal(await nameHasOwner(desktop), false);
      await run.stop();

      next = await App.launch(desktop);
      await next.mainWindow();
      await waitFor("the new instance to own the name", () => nameHasOwner(desktop));
      assert.equal(next.child.running, true);
    } finally {
      await next?.child.stop();
      await desktop.stop();
    }
  });
});

describe("when the name's owner does not answer the call", () => {
  test("start-up fails with the forwarding error", async () => {
    const desktop = await Desktop.start();
    try {
      // Holds the name but serves no object, so the bus answers the call with an error.
      const squatter = desktop.spawn("/usr/bin/python3", [
        "-c",
        `from gi.repository import Gio, GLib
loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "${NAME}", Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                 None, lambda *a: print("owned", flush=True), lambda *a: loop.quit())
loop.run()`,
      ]);
      await lineMatching(squatter.process.stdout, (l) => l === "owned", "the name's squatter");
      const child = desktop.spawn(APP, []);
      const ended = await child.exited;
      assert.equal(ended.signal, "SIGABRT");
      assert.match(
        child.stderrText,
        /failed to forward arguments to the running instance: GDBus\.Error:org\.freedesktop\.DBus\.Error\.Unknown(Method|Object)/,
      );
    } finally {
      await desktop.stop();
    }
  });
});

describe("without a usable session bus", () => {
  test("two launches run as two instances", async () => {
    const desktop = await Desktop.start();
    try {
      const env = { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" };
      // Windows come and go while a program starts; a search that met a vanished one is repeated.
      const first = await App.launch(desktop, { env });
      await waitFor("the first window", () => first.mainWindow());
      const second = await App.launch(desktop, { env });
      const secondWindow = await waitFor("the second window", () => second.mainWindow());
      assert.notEqual(secondWindow, first.windowId);
      assert.equal(first.child.running, true);
      assert.equal(second.child.running, true);
      // Neither says anything about the missing bus.
      assert.equal(first.child.stderrText, "");
      assert.equal(second.child.stderrText, "");
    } finally {
      await desktop.stop();
    }
  });
});
