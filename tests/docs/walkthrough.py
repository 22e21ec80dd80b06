#!/usr/bin/env python3
"""Runs the README's walk-through: the fenced sh blocks whose first line is "# walk-through",
in order, in a temporary folder, with the built command first on PATH.

A command ending in "# exit N" must exit with N, any other with 0; each "#> TEXT" line under
a command must be found in what it printed. `structifc view` serves until stopped: it is
started, asked for the page and the model it names, then stopped.

usage: walkthrough.py SOURCE_DIR STRUCTIFC
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import urllib.request

MARK = "# walk-through"


def blocks(readme):
    for m in re.finditer(r"^```sh\n(.*?)^```", readme, re.M | re.S):
        lines = m.group(1).splitlines()
        if lines and lines[0].strip() == MARK:
            yield lines[1:]


def steps(lines):
    """(command text, expected exit status, expected output fragments) in order."""
    found = []
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("#> "):
            if not found:
                raise SystemExit(f"README: '{line}' follows no command")
            found[-1][2].append(line[3:])
            continue
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        text = line
        here = re.search(r"<<-?'?(\w+)'?", line)
        if here:
            while i < len(lines) and lines[i] != here.group(1):
                text += "\n" + lines[i]
                i += 1
            text += "\n" + here.group(1)
            i += 1
        status = re.search(r"#\s*exit (\d+)\s*$", line)
        found.append([text, int(status.group(1)) if status else 0, []])
    return found


def view(command, env, cwd, expected):
    """Starts `structifc view`, checks that it serves its page and its model, stops it."""
    server = subprocess.Popen(command, shell=True, executable="/bin/bash", cwd=cwd, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              start_new_session=True)
    faults = []
    try:
        first = server.stdout.readline()
        faults += [f"`{command}` printed {first!r}, not {e!r}" for e in expected
                   if e not in first]
        address = re.search(r"http://\S+", first)
        if not address:
            server.wait(timeout=10)
            faults.append(f"`{command}` printed no address: {first!r} {server.stderr.read()}")
            return faults
        url = address.group(0)
        with urllib.request.urlopen(url, timeout=10) as page:
            if page.status != 200:
                faults.append(f"{url}: status {page.status}")
        model = url.split("/?file=")[0] + "/" + url.split("/?file=")[1]
        with urllib.request.urlopen(model, timeout=10) as ifc:
            if not ifc.read(64).startswith(b"ISO-10303-21;"):
                faults.append(f"{model}: not the IFC file")
    finally:
        if server.poll() is None:
            os.killpg(server.pid, signal.SIGTERM)
            if server.wait(timeout=10) != 0:
                faults.append(f"`{command}` exited {server.returncode} when stopped")
    return faults


def main():
    source, structifc = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(f"{source}/README.md", encoding="utf-8") as f:
        script = [s for b in blocks(f.read()) for s in steps(b)]
    if not script:
        print(f"README.md: no sh block starts with '{MARK}'")
        return 1
    faults = []
    with tempfile.TemporaryDirectory() as work:
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        os.symlink(structifc, os.path.join(bin_dir, "structifc"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        # Without a built viewer (make viewer), a stand-in page: what is checked is the server.
        built = os.path.join(os.path.dirname(structifc), "..", "..", "viewer", "index.html")
        if "STRUCTIFC_VIEWER_DIR" not in env and not os.path.isfile(built):
            stand_in = os.path.join(work, "viewer")
            os.mkdir(stand_in)
            with open(os.path.join(stand_in, "index.html"), "w") as f:
                f.write("<!doctype html><title>viewer</title>\n")
            env["STRUCTIFC_VIEWER_DIR"] = stand_in
        models = os.path.join(work, "models")
        os.mkdir(models)
        for command, status, expected in script:
            if re.match(r"\s*structifc view\b", command):
                faults += view(command, env, models, expected)
                continue
            run = subprocess.run(command, shell=True, executable="/bin/bash", cwd=models,
                                 env=env, capture_output=True, text=True)
            said = run.stdout + run.stderr
            if run.returncode != status:
                faults.append(f"`{command}` exited {run.returncode}, not {status}:\n{said}")
            faults += [f"`{command}` did not print {e!r}:\n{said}" for e in expected
                       if e not in said]
    for fault in faults:
        print(fault)
    print(f"{len(script)} commands of the walk-through run, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
