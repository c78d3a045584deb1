#!/usr/bin/env python3
"""Fails, naming each offending line, when a source file includes across a layer boundary.

Run as: check_includes.py <src folder>. The rules are the table below; HACKING.md draws them.
"""
import re
import sys
from pathlib import Path

# Which folders of src/ a folder may include from. A folder always may include itself.
# The program: run.cpp on top; commands and desktop are peers that only reach down;
# app (configuration, exit pass, recovery) below them; shell and platform are peers below that;
# os (plain POSIX: private files, process identity) is the floor that any of them may use.
SHELL_KERNEL = {"shell/core", "shell/web", "shell/bridge", "os"}
ALLOWED = {
    ".": {"*"},
    "commands": {"app", "state", "platform", "shell/core", "shell/bridge"},
    "desktop": {"app", "platform", "shell/core", "shell/menu", "shell/tray",
                "shell/single_instance", "shell/global_shortcut", "shell/desktop_watch"},
    "app": {"state", "platform", "shell/core", "os"},
    "state": {"platform", "os"},
    "platform": {"os"},
    "platform/xcb": {"platform", "os"},
    "platform/kwin": {"platform", "os"},
    "platform/wlroots": {"platform", "os"},
    # The window-control backends (xcb today) live in platform's subfolders; what is above platform
    # reaches windows only through the interface in platform/window_control.hpp.
    "os": set(),
    # Inside the shell, the kernel (application core, web windows, page bridge) is one unit;
    # the facilities build on it and none of it reaches a facility: the built-in groups hand the
    # bridge their tables of operations, registered by whoever assembles the application.
    "shell/core": SHELL_KERNEL,
    "shell/web": SHELL_KERNEL,
    "shell/bridge": SHELL_KERNEL,
    "shell/builtins": SHELL_KERNEL | {"shell/menu", "shell/tray", "shell/global_shortcut"},
    # Menu accelerators are written in the shortcut texts the global shortcuts take.
    "shell/menu": SHELL_KERNEL | {"shell/shortcut_text"},
    "shell/tray": SHELL_KERNEL | {"shell/menu"},
    "shell/single_instance": SHELL_KERNEL,
    # The facilities on a libX11 connection of their own share its loader, error router and wake.
    "shell/global_shortcut": SHELL_KERNEL | {"shell/xlib", "shell/shortcut_text"},
    "shell/desktop_watch": SHELL_KERNEL | {"shell/xlib"},
    "shell/desktop_apps": SHELL_KERNEL,
    "shell/xlib": SHELL_KERNEL,
    "shell/shortcut_text": SHELL_KERNEL,
}

# Single files that may reach further than their folder: the one place that chooses the
# window-control backend.
FILE_EXTRA = {
    "platform/window_control.cpp": {"platform/xcb", "platform/kwin", "platform/wlroots"},
}

# System headers that only some layers may use.
SYSTEM_OWNERS = [
    (re.compile(r"^xcb/"), ("platform/xcb",)),
    (re.compile(r"^(gtk|gdk|gdk-pixbuf|webkit2|jsc|libsoup|cairo)/"), ("shell",)),
    # The KWin backend speaks to KWin over D-Bus with GDBus, on a connection of its own.
    (re.compile(r"^gio/|^glib[-./]|^glib-object\.h$|^glib-unix\.h$"), ("shell", "platform/kwin")),
    # The wlroots backend speaks Wayland on a connection of its own.
    (re.compile(r"^wayland-|-client-protocol\.h$"), ("platform/wlroots",)),
    # libX11 is opened at run time by the xlib room; two facilities use it, each on its own connection.
    (re.compile(r"^X11/"), ("shell/xlib", "shell/global_shortcut", "shell/desktop_watch")),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def owner_matches(folder: str, owner: str) -> bool:
    return folder == owner or folder.startswith(owner + "/")


def check(src: Path) -> list[str]:
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".cpp", ".hpp", ".h", ".in"} or not path.is_file():
            continue
        folder = path.parent.relative_to(src).as_posix()
        if folder not in ALLOWED:
            problems.append(f"{path.relative_to(src)}: folder {folder!r} has no include rule")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            where = f"{path.relative_to(src)}:{number}: {line.strip()}"
            kind, name = match.groups()
            if kind == "<":
                for pattern, owners in SYSTEM_OWNERS:
                    if pattern.search(name) and not any(owner_matches(folder, owner) for owner in owners):
                        named = " and ".join(f"src/{owner}" for owner in owners)
                        problems.append(f"{where}: <{name}> belongs to {named} only")
                continue
            target = str(Path(name).parent.as_posix())
            if target == "." and name not in {"run.hpp"}:
                problems.append(f"{where}: includes are written from src/")
                continue
            allowed = ALLOWED[folder] | FILE_EXTRA.get(path.relative_to(src).as_posix(), set())
            if target == folder or "*" in allowed or target in allowed:
                if not (src / name).is_file():
                    problems.append(f"{where}: no such file under src/")
                continue
            problems.append(f"{where}: src/{folder} may not include from src/{target}")
    return problems


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
