// A private desktop entry with its own icon, for windows whose WM_CLASS names an installed application.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const APP_ICON = fileURLToPath(new URL("../support/lurvik-fixture-app.png", import.meta.url));

// A desktop entry and its icon in a folder of their own, found through XDG_DATA_DIRS.
export function privateDataDir(desktop) {
  const data = join(desktop.dir, "xdg-data");
  mkdirSync(join(data, "applications"), { recursive: true });
  mkdirSync(join(data, "icons"), { recursive: true });
  copyFileSync(APP_ICON, join(data, "icons", "lurvik-fixture-app.png"));
  writeFileSync(
    join(data, "applications", "lurvik-fixture-viewer.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Fixture Viewer",
      "Exec=/bin/true",
      "Icon=lurvik-fixture-app",
      "StartupWMClass=LurvikFixture",
      "",
    ].join("\n"),
  );
  return `${data}:/usr/share`;
}
