"""The IFC++ yardstick against the export it is measured beside: on a small beam grid it
must write the export's entity types in the export's counts, and its file must hold no
problem of its own making.

The one difference allowed: the export trims and extends beams at their joints, the
yardstick does not, so the export has more distinct body lengths, and per distinct length a
quantity set (IfcElementQuantity, its length, volume and weight, their
IfcRelDefinesByProperties) and the axis's end point.

    graph_agrees.py STRUCTIFC IFCPP_BEAMS
"""
import collections
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PER_LENGTH = {"IFCELEMENTQUANTITY", "IFCQUANTITYLENGTH", "IFCQUANTITYVOLUME",
              "IFCQUANTITYWEIGHT", "IFCRELDEFINESBYPROPERTIES", "IFCCARTESIANPOINT"}
# IFC++'s own faults: its GUIDs use the whole alphabet in the first character, and an
# IfcPerson written by it carries its unset optional lists as empty ones.
IFCPP_FAULTS = re.compile(r"is not an IFC GlobalId|=IfcPerson: \w+: expected LIST \[1:\?\] "
                          r"OF IfcLabel, got 0 elements")


def counts(path):
    types = re.findall(r"^#\d+= *([A-Z0-9]+)\(", path.read_text(), re.M)
    return collections.Counter(types)


def main(structifc, ifcpp):
    failures = []
    with tempfile.TemporaryDirectory() as d:
        d = Path(d)
        model, ours, theirs = d / "grid.json", d / "ours.ifc", d / "ifcpp.ifc"
        run = lambda *a: subprocess.run(a, check=True, capture_output=True, text=True)
        run(structifc, "synth", "--beam-grid", "60", "-o", str(model))
        run(structifc, "export", str(model), "-o", str(ours), "--jobs", "1", "--quiet")
        printed = run(ifcpp, str(model), str(theirs)).stdout.split()
        a, b = counts(ours), counts(theirs)
        if int(printed[1]) != sum(b.values()):
            failures.append(f"ifcpp_beams printed {printed[1]} entities, wrote {sum(b.values())}")
        lengths = a["IFCELEMENTQUANTITY"] - b["IFCELEMENTQUANTITY"]
        if b["IFCELEMENTQUANTITY"] < 1 or lengths < 0:
            failures.append(f"quantity sets: export {a['IFCELEMENTQUANTITY']}, "
                            f"IFC++ {b['IFCELEMENTQUANTITY']}")
        for t in sorted(set(a) | set(b)):
            want = a[t] - (lengths if t in PER_LENGTH else 0)
            if b[t] != want:
                failures.append(f"{t}: export {a[t]}, IFC++ {b[t]}, expected {want}")

        check = subprocess.run([structifc, "validate", str(theirs)], capture_output=True, text=True)
        for line in check.stdout.splitlines()[1:]:
            if not IFCPP_FAULTS.search(line):
                failures.append("validate: " + line.strip())

        bodies = d / "bodies.ifc"
        run(ifcpp, "--bodies-only", str(model), str(bodies))
        if counts(bodies)["IFCBEAM"] != a["IFCBEAM"]:
            failures.append("--bodies-only: not one IfcBeam per beam")
    for f in failures[:40]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
