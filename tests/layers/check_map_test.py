#!/usr/bin/env python3
"""HACKING.md names every source file, and a file planted into a copy of the tree is reported."""
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import check_map  # noqa: E402

ROOT = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else Path(__file__).parents[2]


class MapNamesEveryFile(unittest.TestCase):
    def test_the_map_names_every_file_of_the_tree(self):
        self.assertEqual(check_map.unnamed(ROOT), [])

    def test_planted_files_are_reported_by_path(self):
        with tempfile.TemporaryDirectory() as work:
            copy = Path(work)
            shutil.copy(ROOT / "HACKING.md", copy / "HACKING.md")
            for folder in check_map.MAPPED_FOLDERS:
                shutil.copytree(ROOT / folder, copy / folder)
            planted = [
                "src/commands/undocumented_command.cpp",
                "src/platform/xcb/stray.hpp",
                "ui/src/components/Orphan.tsx",
            ]
            for relative in planted:
                (copy / relative).write_text("// planted\n", encoding="utf-8")
            # A file whose name only appears inside another name is not named either.
            (copy / "src/os/files.cpp").write_text("// planted\n", encoding="utf-8")
            self.assertEqual(sorted(check_map.unnamed(copy)), sorted(planted + ["src/os/files.cpp"]))

    def test_a_stem_with_a_star_names_the_header_and_the_source(self):
        with tempfile.TemporaryDirectory() as work:
            copy = Path(work)
            (copy / "src/app").mkdir(parents=True)
            (copy / "ui/src").mkdir(parents=True)
            for name in ("exit_pass.hpp", "exit_pass.cpp", "exit_passage.cpp"):
                (copy / "src/app" / name).write_text("", encoding="utf-8")
            (copy / "HACKING.md").write_text("`app/`: `exit_pass.*` undoes changes.\n", encoding="utf-8")
            self.assertEqual(check_map.unnamed(copy), ["src/app/exit_passage.cpp"])


if __name__ == "__main__":
    unittest.main()
