#!/usr/bin/env python3
"""Exports damaged copies of models with two builds of structifc and compares what they say.

usage: damaged_models.py OLD_BINARY NEW_BINARY COUNT MODEL.json...

For each model, COUNT copies damaged byte by byte (a byte changed, dropped, added, a span
repeated, the text cut short, a JSON piece put in) and COUNT copies damaged value by value
(valid JSON: a field replaced by a value of another kind, a key or an element added) are
exported by both binaries with seeded ids. The exit status, the error output and the IFC
file must be the same; every copy that differs is kept and listed. Exits 1 when any does.
"""

import concurrent.futures
import json
import os
import random
import subprocess
import sys
import tempfile

CHARS = b'[]{},:"\\0-.eEnt x\xff\x01 1a'
PIECES = [b'"a":1,', b'null', b'1e999', b'18446744073709551615', b'-0', b'{}', b'[[]]',
          b'"\\u0041"', b'0.5', b'true']
VALUES = [{"x": 1}, {}, None, True, "t", 18446744073709551615, 9223372036854775807, -0.0, 1.5,
          [], [[1, 2]], [[[[[[1]]]]]], "1,2,", "1,2", 1e300]


def damage_bytes(text, rnd):
    data = bytearray(text)
    for _ in range(rnd.choice([1, 1, 1, 2, 3])):
        kind, i = rnd.randrange(6), rnd.randrange(len(data))
        if kind == 0:
            data[i] = rnd.choice(CHARS)
        elif kind == 1:
            del data[i]
        elif kind == 2:
            data.insert(i, rnd.choice(CHARS))
        elif kind == 3:
            data[i:i] = data[i:min(len(data), i + rnd.randrange(1, 40))]
        elif kind == 4:
            data = data[:i]
        else:
            data[i:i] = rnd.choice(PIECES)
    return bytes(data)


def damage_values(text, rnd):
    model = json.loads(text)
    spots = []

    def walk(node):
        items = node.items() if isinstance(node, dict) else enumerate(node)
        for key, value in list(items):
            spots.append((node, key))
            if isinstance(value, (dict, list)):
                walk(value)

    walk(model)
    for _ in range(rnd.choice([1, 1, 2])):
        node, key = rnd.choice(spots)
        r = rnd.random()
        if r < 0.1 and isinstance(node, dict):
            node[key + "_x"] = 1
        elif r < 0.2 and isinstance(node, list):
            node.insert(key, rnd.choice(VALUES))
        else:
            node[key] = rnd.choice(VALUES)
    return json.dumps(model).encode()


def export(binary, path):
    out = path + ".ifc"
    run = subprocess.run([binary, "export", path, "-o", out, "--deterministic", "1", "--quiet"],
                         capture_output=True)
    body = b""
    if os.path.exists(out):
        with open(out, "rb") as f:
            body = f.read() if run.returncode == 0 else b""
        os.remove(out)
    return run.returncode, run.stderr, body


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    old, new, count, models = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    work = tempfile.mkdtemp(prefix="damaged-models-")

    def one(job):
        model, mode, k = job
        rnd = random.Random(f"{os.path.basename(model)}-{mode}-{k}")
        with open(model, "rb") as f:
            text = f.read()
        damaged = damage_bytes(text, rnd) if mode == "bytes" else damage_values(text, rnd)
        path = os.path.join(work, f"{os.path.basename(model)}.{mode}.{k}.json")
        with open(path, "wb") as f:
            f.write(damaged)
        a, b = export(old, path), export(new, path)
        if a == b:
            os.remove(path)
            return None, a[0] == 0
        return path, False

    jobs = [(m, mode, k) for m in models for mode in ("bytes", "values") for k in range(count)]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(one, jobs))
    differing = [path for path, _ in results if path]
    exported = sum(1 for path, ok in results if ok)
    print(f"{len(results) - len(differing)} of {len(results)} the same "
          f"({exported} exported, the rest refused alike)")
    for path in differing:
        print("differs:", path)
    if not differing:
        os.rmdir(work)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
