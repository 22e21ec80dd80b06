#!/usr/bin/env python3
"""Fails when an option a command's --help prints is missing from the manual page's section
of that command or from the README's.

usage: options_agree.py SOURCE_DIR STRUCTIFC
"""
import re
import subprocess
import sys

COMMANDS = ["export", "validate", "info", "diff", "schema", "synth", "view", "takeoff"]
# An option: a dash or two then a letter, not inside a word ("Ctrl-C", "2000-01-01").
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][A-Za-z0-9-]*")


def options_of(text):
    return set(OPTION.findall(text))


def sections(text, heading):
    """The text under each heading matched by `heading` (group 1 the name), to the next."""
    found = {}
    marks = list(heading.finditer(text))
    for i, m in enumerate(marks):
        end = marks[i + 1].start() if i + 1 < len(marks) else len(text)
        found[m.group(1)] = text[m.end():end]
    return found


def plain_roff(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace("\\-", "-").replace("\\(em", "-")


def main():
    source, structifc = sys.argv[1], sys.argv[2]
    with open(f"{source}/docs/structifc.1", encoding="utf-8") as f:
        page = sections(plain_roff(f.read()), re.compile(r"^\.S[SH] (\S+)\s*$", re.M))
    with open(f"{source}/README.md", encoding="utf-8") as f:
        readme = f.read()
    start = readme.index("\n## The commands\n")
    commands_part = readme[start:readme.index("\n## ", start + 1)]
    guide = sections(commands_part, re.compile(r"^### (\S+)\s*$", re.M))

    overview = subprocess.run([structifc, "--help"], capture_output=True, text=True, check=True)
    listed = re.findall(r"^  (\w+) ", overview.stdout, re.M)
    faults = [f"structifc --help lists {c}, which this test does not check"
              for c in listed if c not in COMMANDS + ["structifc"]]
    for command in COMMANDS:
        if command not in listed:
            faults.append(f"structifc --help does not list {command}")
        help_run = subprocess.run([structifc, command, "--help"], capture_output=True,
                                  text=True)
        if help_run.returncode != 0:
            faults.append(f"structifc {command} --help exited {help_run.returncode}")
            continue
        wanted = options_of(help_run.stdout)
        for where, text in (("docs/structifc.1", page.get(command)),
                            ("README.md's commands", guide.get(command))):
            if text is None:
                faults.append(f"{where}: no section for {command}")
                continue
            for option in sorted(wanted - options_of(text)):
                faults.append(f"{where}: {command} does not mention {option}, which "
                              f"`structifc {command} --help` prints")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
