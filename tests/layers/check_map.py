#!/usr/bin/env python3
"""Every source file of the program and its page is named in HACKING.md, the map a newcomer reads.

A file counts as named when the map holds its file name (`bridge.cpp`) or its stem with a star for
its pair of header and source (`bridge.*`). Prints each file the map does not name; exit status 1
when there is one.
"""
import re
import sys
from pathlib import Path

# Folders whose files the map must name, relative to the checkout; tests live elsewhere.
MAPPED_FOLDERS = ("src", "ui/src")


def source_files(root: Path):
    for folder in MAPPED_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.is_file():
                yield path.relative_to(root)


def is_named(path: Path, map_text: str) -> bool:
    stem = path.name.split(".", 1)[0]
    # A whole name only: `files.cpp` is not named by `private_files.cpp`.
    forms = "|".join(re.escape(form) for form in (path.name, f"{stem}.*"))
    return re.search(rf"(?<![\w.-])(?:{forms})", map_text) is not None


def unnamed(root: Path):
    map_text = (root / "HACKING.md").read_text(encoding="utf-8")
    return [str(path) for path in source_files(root) if not is_named(path, map_text)]


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).parents[2]
    missing = unnamed(root)
    for path in missing:
        print(f"{path}: not named in HACKING.md; add it to the room it belongs to")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
