// The main window reopens where the user left it, at the size they left it: written a moment after a
// move (so a killed run keeps it too) and at quit; a place on monitors that are gone comes back on
// screen, and a file that is not a place is passed over without a word.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { App, Desktop, property, rootSize, startProgram, waitFor, windowInfo } from "./harness.mjs";

describe("the main window's place", () => {
  let desktop;
  let running;
  // Where the first start, with nothing kept, put the window.
  let defaultPlace;

  before(async () => {
    desktop = await Desktop.start();
  });

  after(async () => {
    await running?.child.stop();
    await desktop?.stop();
  });

  const folder = () => join(desktop.env.HOME, ".local", "state", "com.zelto.pavrin");
  const placeFile = () => join(folder(), "main-window.json");
  const keptPlace = () => {
    try {
      return JSON.parse(readFileSync(placeFile(), "utf8"));
    } catch {
      return null;
    }
  };

  // The contents' place on the screen, and the frame's around it.
  async function place(id) {
    const { x, y, width, height } = await windowInfo(desktop, id);
    const [left, right, top, bottom] = (await property(desktop, id, "_NET_FRAME_EXTENTS")).split(",").map(Number);
    return { x, y, width, height, frame: { x: x - left, y: y - top, width: width + left + right, height: height + top + bottom } };
  }

  async function launch() {
    running = await App.launch(desktop);
    await running.mainWindow();
    return running;
  }

  async function quit(app) {
    await app.child.stop();
    assert.deepEqual(await app.child.exited, { code: 0, signal: null });
    running = undefined;
  }

  // Through the window manager, as a user's drag does: _NET_MOVERESIZE_WINDOW for the frame's corner
  // and the contents' size.
  const moveResize = (id, x, y, width, height) => desktop.x("wmctrl", "-i", "-r", id, "-e", `0,${x},${y},${width},${height}`);

  test("moved and resized through the window manager, it reopens there after a quit", async () => {
    const run = await startProgram({ desktop });
    const id = run.app.windowId;
    defaultPlace = await place(id);
    assert.deepEqual([defaultPlace.width, defaultPlace.height], [760, 690]);

    await moveResize(id, 150, 90, 900, 720);
    await waitFor("the window manager's move", async () => {
      const now = await place(id);
      return now.frame.x === 150 && now.frame.y === 90 && now.width === 900 && now.height === 720;
    });
    // The page has the new size once the program has taken in the move; quit at once after it, before
    // the place was due to be written, so that the quit must write it.
    await waitFor("the program to see its new size", async () =>
      (await run.session.execute("return [innerWidth, innerHeight].join();")) === "900,720");
    const left = await place(id);
    await run.session.close();
    await run.driver.child.stop();
    await quit(run.app);
    assert.equal((await keptPlace())?.width, 900);

    const again = await launch();
    assert.deepEqual(await place(again.windowId), left);
  });

  test("a place written while it runs is kept by a run that is killed", async () => {
    const id = running.windowId;
    await moveResize(id, 420, 230, 700, 660);
    await waitFor("the place written", () => keptPlace()?.width === 700 && keptPlace()?.x === 420);
    const left = await place(id);
    await running.child.stop("SIGKILL");
    running = undefined;

    const again = await launch();
    assert.deepEqual(await place(again.windowId), left);
    await quit(again);
  });

  test("a place from monitors that are gone comes back on the screen", async () => {
    const screen = await rootSize(desktop);
    const cases = [
      { what: "beyond the screen's corner", kept: { x: 2500, y: 1800, width: 1000, height: 800 }, size: [1000, 800] },
      { what: "larger than the screen", kept: { x: -500, y: -300, width: 3000, height: 2000 }, size: null },
    ];
    for (const { what, kept, size } of cases) {
      writeFileSync(placeFile(), JSON.stringify({ ...kept, frame_width: kept.width + 2, frame_height: kept.height + 23 }));
      const app = await launch();
      const { width, height, frame } = await place(app.windowId);
      assert.ok(
        frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width && frame.y + frame.height <= screen.height,
        `${what}: the frame ${JSON.stringify(frame)} is not within the ${screen.width}x${screen.height} screen`,
      );
      if (size) assert.deepEqual([width, height], size, what);
      else assert.ok(width < kept.width && height < kept.height && width >= 660 && height >= 640, `${what}: ${width}x${height}`);
      await quit(app);
    }
  });

  test("a file that is not a place is passed over silently, and replaced", async () => {
    mkdirSync(folder(), { recursive: true });
    for (const broken of ["{\"x\": 10, \"y\"", "", "[1, 2, 3]", "{\"x\":10,\"y\":10,\"width\":-5,\"height\":700,\"frame_width\":1,\"frame_height\":723}"]) {
      writeFileSync(placeFile(), broken);
      const app = await launch();
      assert.deepEqual(await place(app.windowId), defaultPlace, JSON.stringify(broken));
      await waitFor("a place written over it", () => keptPlace()?.width === 760);
      await quit(app);
      assert.equal(app.child.stderrText, "", JSON.stringify(broken));
    }
  });
});
