#!/usr/bin/env python3
"""The include check on small trees: what it lets through and what it names."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_includes.py")

MAP = """# The engine

| Folder | What it holds | May include |
|---|---|---|
| `engine/base` | small things | |
| `engine/core` | objects | `engine/base` |
| `game` | the game | `engine/core` |
"""


def run(files, docs=MAP):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "engine.md"), "w") as f:
            f.write(docs)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckIncludesTest(unittest.TestCase):
    TREE = {
        "engine/base/math.h": "#pragma once\n#include <cmath>\n",
        "engine/core/object.h": '#include "engine/base/math.h"\n',
        "engine/core/object.cpp": '#include "engine/core/object.h"\n',
        "game/main.cpp": '#include "engine/core/object.h"\n#include "engine/base/math.h"\n',
    }

    def test_a_tree_that_follows_the_map_passes(self):
        code, out = run(self.TREE)
        self.assertEqual(code, 0, out)
        self.assertIn("Includes: 0 faults in 3 rooms", out)

    def test_each_fault_is_named_with_its_place(self):
        cases = [
            ("an arrow back up", {"engine/base/math.h": '#include "engine/core/object.h"\n'},
             "engine/base/math.h:1: engine/base may not include engine/core/object.h (room engine/core)"),
            ("a folder outside the map", {"engine/audio/audio.cpp": '#include "engine/base/math.h"\n'},
             "engine/audio/audio.cpp:1: its folder is not in the map of docs/engine.md"),
            ("a room that holds nothing", {"engine/core/object.h": "", "engine/core/object.cpp": "",
                                           "game/main.cpp": ""},
             "docs/engine.md:1: the map names engine/base, which holds no source file"),
        ]
        for name, change, fault in cases:
            with self.subTest(name):
                tree = dict(self.TREE)
                tree.update(change)
                if name == "a room that holds nothing":
                    del tree["engine/base/math.h"]
                code, out = run(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)

    def test_a_map_that_goes_round_is_refused(self):
        docs = MAP.replace("| `engine/base` | small things | |", "| `engine/base` | small things | `game` |")
        code, out = run(self.TREE, docs)
        self.assertNotEqual(code, 0)
        self.assertIn("the map goes round in a circle", out)


if __name__ == "__main__":
    unittest.main()
