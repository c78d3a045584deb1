#!/usr/bin/env python3
"""The include rules hold for src/, and each kind of crossing planted into a copy is named."""
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import check_includes  # noqa: E402

SRC = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else Path(__file__).parents[2] / "src"

# (file to plant into, line, what the report must name)
PLANTED = [
    ("commands/tray_locale.cpp", '#include "desktop/main_tray.hpp"', "src/commands may not include from src/desktop"),
    ("desktop/main_window.cpp", '#include "commands/commands.hpp"', "src/desktop may not include from src/commands"),
    ("app/exit_pass.cpp", '#include "desktop/main_window.hpp"', "src/app may not include from src/desktop"),
    ("platform/window_id.cpp", '#include "shell/core/shell_handle.hpp"', "src/platform may not include from src/shell/core"),
    ("shell/core/fatal.cpp", '#include "platform/window_id.hpp"', "src/shell/core may not include from src/platform"),
    ("shell/core/fatal.cpp", '#include "shell/tray/tray_icon.hpp"', "src/shell/core may not include from src/shell/tray"),
    ("os/private_files.cpp", '#include "platform/window_id.hpp"', "src/os may not include from src/platform"),
    ("platform/window_identity.cpp", '#include "platform/xcb/x11_connection.hpp"',
     "src/platform may not include from src/platform/xcb"),
    ("commands/target.cpp", '#include "platform/xcb/x11_window_control.hpp"',
     "src/commands may not include from src/platform/xcb"),
    ("app/exit_pass.cpp", '#include "platform/xcb/x11_connection.hpp"', "src/app may not include from src/platform/xcb"),
    ("state/change_journal.cpp", '#include "platform/xcb/server_token.hpp"',
     "src/state may not include from src/platform/xcb"),
    ("shell/web/mime_type.cpp", "#include <xcb/xcb.h>", "<xcb/xcb.h> belongs to src/platform/xcb only"),
    ("platform/xcb/window_queries.cpp", "#include <gtk/gtk.h>", "<gtk/gtk.h> belongs to src/shell only"),
    ("commands/hiding.cpp", "#include <webkit2/webkit2.h>", "<webkit2/webkit2.h> belongs to src/shell only"),
    ("desktop/main_tray.cpp", "#include <glib.h>", "<glib.h> belongs to src/shell and src/platform/kwin only"),
    ("platform/xcb/operations.cpp", "#include <gio/gio.h>", "<gio/gio.h> belongs to src/shell and src/platform/kwin only"),
    ("platform/kwin/kwin_link.cpp", "#include <gtk/gtk.h>", "<gtk/gtk.h> belongs to src/shell only"),
    ("platform/kwin/kwin_link.cpp", '#include "platform/xcb/x11_connection.hpp"',
     "src/platform/kwin may not include from src/platform/xcb"),
    ("commands/target.cpp", '#include "platform/kwin/kwin_link.hpp"',
     "src/commands may not include from src/platform/kwin"),
    ("commands/listing.cpp", '#include "commands/nonexistent.hpp"', "no such file under src/"),
    ("shell/tray/tray_icon.cpp", "#include <X11/Xlib.h>",
     "<X11/Xlib.h> belongs to src/shell/xlib and src/shell/global_shortcut and src/shell/desktop_watch only"),
    ("shell/menu/tray_menu.cpp", "#include <X11/Xlib.h>",
     "<X11/Xlib.h> belongs to src/shell/xlib and src/shell/global_shortcut and src/shell/desktop_watch only"),
    ("shell/global_shortcut/grabber.cpp", '#include "shell/desktop_watch/change_coalescer.hpp"',
     "src/shell/global_shortcut may not include from src/shell/desktop_watch"),
    ("shell/menu/tray_menu.cpp", '#include "shell/global_shortcut/grabber.hpp"',
     "src/shell/menu may not include from src/shell/global_shortcut"),
    ("shell/menu/page_menu.cpp", '#include "shell/xlib/xlib_library.hpp"',
     "src/shell/menu may not include from src/shell/xlib"),
    ("shell/shortcut_text/syntax.cpp", '#include "shell/xlib/xlib_library.hpp"',
     "src/shell/shortcut_text may not include from src/shell/xlib"),
    ("shell/xlib/xlib_library.cpp", '#include "shell/global_shortcut/grabber.hpp"',
     "src/shell/xlib may not include from src/shell/global_shortcut"),
]


class IncludeRules(unittest.TestCase):
    def test_the_tree_keeps_the_rules(self):
        self.assertEqual(check_includes.check(SRC), [])

    def test_each_planted_crossing_is_named_with_its_file_and_line(self):
        for relative, line, expected in PLANTED:
            with self.subTest(relative=relative, line=line), tempfile.TemporaryDirectory() as temp:
                copy = Path(temp) / "src"
                shutil.copytree(SRC, copy)
                target = copy / relative
                target.write_text(line + "\n" + target.read_text(encoding="utf-8"), encoding="utf-8")
                problems = check_includes.check(copy)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(f"{relative}:1: {line}", problems[0])
                self.assertIn(expected, problems[0])


if __name__ == "__main__":
    unittest.main()
