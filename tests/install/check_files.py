#!/usr/bin/env python3
"""Checks a list of installed files (one a line, below the prefix) against
expected-files.txt: every file is expected, every expectation is met, and none of the
command layer's headers is installed.

usage: check_files.py EXPECTED LIST"""

import fnmatch
import sys

expected_path, listed_path = sys.argv[1:3]
patterns = [l.strip() for l in open(expected_path) if l.strip() and not l.startswith("#")]
files = [l.strip().lstrip("./") for l in open(listed_path) if l.strip()]

problems = []
for f in files:
    if not any(fnmatch.fnmatchcase(f, p) for p in patterns):
        problems.append("not expected: " + f)
    if f.endswith("_command.hpp") or f.endswith("/commands.hpp"):
        problems.append("a command header is installed: " + f)
for p in patterns:
    if not any(fnmatch.fnmatchcase(f, p) for f in files):
        problems.append("missing: " + p)
for required in ["include/structifc/structifc.hpp", "include/structifc/version.hpp"]:
    if required not in files:
        problems.append("missing: " + required)
for p in problems:
    print(p)
print("%s: %d files, %s" % (listed_path, len(files), "as expected" if not problems else
                            "%d problems" % len(problems)))
sys.exit(1 if problems else 0)
