#!/usr/bin/env python3
"""Runs tools/check-layers.py over small planted trees: a tree that keeps
every rule passes, and each planted offence fails with its own line."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "tools", "check-layers.py")

# A tree that keeps every rule: the foundation includes its internal header
# and the Windows API, the graphics layer the kits, the platform the Windows
# API, and the engine the foundation's interface and system headers.
CLEAN_TREE = {
    "standin/win32/include/windows.h": "",
    "standin/directwrite/include/dwrite.h": "",
    "standin/skia/include/KitRaster.h": "",
    "foundation/include/QVValue.h": "",
    "foundation/src/QVValueInternal.h": '#include "QVValue.h"\n',
    "foundation/src/QVSystem.cpp": '#include "QVValueInternal.h"\n#include <windows.h>\n',
    "graphics/QVGPlatformText.cpp": '#include <dwrite.h>\n#include "KitRaster.h"\n',
    "engine/core/QVExecValue.h": '#include "QVValue.h"\n#include <string.h>\n',
    "engine/objects/QVStack.h": '#include "QVExecValue.h"\n',
    "platform/windows/QVWindowsMachine.cpp": '#include <windows.h>\n#include "QVStack.h"\n',
}

# One offence each: the file planted into the clean tree, its include line,
# and what the report must say.
PLANTED = [
    ("engine/core/QVUpward.h", '#include "QVStack.h"', "not below engine/core"),
    ("engine/core/QVPeek.h", '#include "QVValueInternal.h"',
     "an internal header of foundation/src"),
    ("engine/exec/QVPeek.cpp", '#  include "QVValueInternal.h"',
     "an internal header of foundation/src"),
    ("engine/script/QVDates.cpp", "#include <windows.h>",
     "a platform header of standin/win32/include"),
    ("engine/runtime/QVFonts.cpp", '#include "dwrite.h"',
     "a platform header of standin/directwrite/include"),
    ("engine/main/QVMain.cpp", "#include <KitRaster.h>",
     "a platform header of standin/skia/include"),
]


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)


def check(root):
    return subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True,
                          text=True)


class PlantedTrees(unittest.TestCase):
    def test_clean_tree_holds(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, CLEAN_TREE)
            result = check(root)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertIn("the layers hold", result.stdout)

    def test_each_planted_offence_fails(self):
        for path, include, report in PLANTED:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                plant(root, CLEAN_TREE)
                plant(root, {path: f"// planted\n{include}\n"})
                result = check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), 2, result.stdout)
                self.assertTrue(lines[0].startswith(f"{path}:2: "), lines[0])
                self.assertIn(report, lines[0])
                self.assertEqual(lines[1], "1 offence(s) against the layers")


if __name__ == "__main__":
    unittest.main()
