#!/usr/bin/env python3
"""scripts/check-paths on a small tree of its own, and on the repository."""
import os
import re
import subprocess
import tempfile
import unittest

from fixture_tree import write_git_tree

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-paths")

# The files of the tree; a mention marked STALE must be reported (on its line), every other must not.
TREE = {
    "app/core/clock.h": "// Reads the time: app/core/clock.cpp, ../net/socket.h, ./clock.cpp.\n"
                        "// Gone: ../net/gone.h STALE and ./gone.cpp STALE.\n",
    "app/core/clock.cpp": "// Tested by clock_test.cpp and tests/core/clock_test.cpp:12-20.\n"
                          "// Renamed long ago: old_clock_test.cpp STALE.\n"
                          "/* A block comment names app/core/gone.h STALE\n"
                          "   over two lines: app/core/also_gone.h STALE. */\n"
                          "// A slash in a line comment opens no block: recovery/*_texts.h.\n"
                          'const char *code = "app/core/not_a_comment.h";\n'
                          "int half = 1 / 2; // and ../net/socket.h\n",
    "app/core/README.md": "# Core\n"
                          "`clock.h` keeps the time; `clock_test.cpp` (its test, in tests/core) too.\n"
                          "`socket.h` STALE belongs to another area.\n"
                          "See `../net/README.md` and `../../docs/guide.md`; not `../net/NOTES.md` STALE.\n",
    "app/core/settings.h.in": "// Configured at build time.\n",
    "app/net/socket.h": "// Opened by clock.h and, configured, settings.h.\n",
    "app/net/README.md": "# Net\n",
    "tests/core/clock_test.cpp": "// Checks app/core/clock.h and ../../app/core/clock.cpp; not ../../app/core/gone.h STALE.\n",
    "docs/guide.md": "# Guide\n"
                     "The clock (app/core/clock.h:12, app/core/ and `app/core/clock.cpp`.) and socket.h.\n"
                     "From here: ../app/net/socket.h and ./guide.md; not ../app/net/gone.h STALE nor ./gone.md STALE.\n"
                     "Gone: app/core/gone.cpp STALE, tests/core/gone_test.cpp STALE and gone_too.qml STALE.\n"
                     "Placeholders: app/<area>/README.md, tests/*_test.cpp, $BUILD/x.h, %1/a.h, …/x.h,\n"
                     "foo_window_test.cpp, FooScreen.qml, the suffix _texts.h, XXXX.h.\n"
                     "Not in the tree: https://example.org/app/gone.h, /etc/gone.h, build/app/gone.h.\n",
    "scripts/tool": "#!/usr/bin/env bash\n# Runs tests/core/clock_test.cpp and reads app/core/gone.h STALE.\n"
                    'echo "app/core/not_a_comment.h" # but ../app/core/gone.cpp STALE\n',
}


def expected():
    """(path, line, token) of each mention marked STALE: the token just before the mark."""
    out = set()
    for path, text in TREE.items():
        for number, line in enumerate(text.splitlines(), 1):
            for token in re.findall(r"([\w./]+)`? STALE", line):
                out.add((path, number, token))
    return out


class CheckPathsTest(unittest.TestCase):
    def run_check(self, tree):
        with tempfile.TemporaryDirectory() as folder:
            write_git_tree(folder, tree)
            run = subprocess.run([SCRIPT], cwd=folder, capture_output=True, text=True)
        found = {(m.group(1), int(m.group(2)), m.group(3))
                 for m in re.finditer(r"^(\S+?):(\d+): names (\S+), which is not in", run.stdout, re.M)}
        return run.returncode, found

    def test_each_stale_mention_is_reported_and_no_live_one(self):
        status, found = self.run_check(TREE)
        self.assertEqual(status, 1)
        want = expected()
        self.assertEqual(len(want), 15)
        # Each group of rules on its own, so a failure names the rule that broke.
        groups = {
            "./ and ../ paths": lambda t: t.startswith("."),
            "bare names": lambda t: "/" not in t,
            "paths from a top folder": lambda t: "/" in t and not t.startswith("."),
        }
        for what, belongs in groups.items():
            with self.subTest(what):
                self.assertEqual({f for f in found if belongs(f[2])}, {f for f in want if belongs(f[2])})

    def test_a_clean_tree_passes(self):
        clean = {name: "\n".join(line for line in text.splitlines() if "STALE" not in line) + "\n"
                 for name, text in TREE.items()}
        self.assertEqual(self.run_check(clean), (0, set()))

    def test_the_repository_passes(self):
        run = subprocess.run([SCRIPT], cwd=ROOT, capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
