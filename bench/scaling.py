#!/usr/bin/env python3
"""Time and peak memory of the export at two sizes of one degenerate shape, and their ratio.

usage: bench/scaling.py STRUCTIFC_BINARY

A path that grows linearly shows ratios near the size ratio (4); a quadratic one near 16.
Shapes: many beams on one joint (connection lists), one curved slab of many outline pieces
(the outline chain), one wall of many openings, each overlapping the one before (the openings'
fit in their host)."""
import json, math, os, resource, subprocess, sys, tempfile, time

def floor(beams=(), slabs=(), walls=(), wallHoles=None):
    return {"project": {"name": "scaling", "lengthUnit": "mm"},
            "standardFloors": [{"id": 1, "record": [1, 3000], "slabThickness": 120,
                                "beams": list(beams), "slabs": list(slabs), "walls": list(walls),
                                "wallHoles": wallHoles or {}}],
            "storeys": [{"name": "F1", "standardFloor": 1, "elevation": 0}]}

def star(n):  # n beams radiating from one joint
    return floor(beams=[[0, i + 1, 0, "J0", "E%d" % i, 0, 0,
                         6000 * math.cos(2 * math.pi * i / n), 6000 * math.sin(2 * math.pi * i / n),
                         "1,300,600", 6, 1, 0, 0, 0, 0, 0] for i in range(n)])

def curved(n):  # one round panel of n arc pieces, given in shuffled order
    r, pts = 50000.0, []
    for k in range(n):
        a, b = 2 * math.pi * k / n, 2 * math.pi * (k + 1) / n
        pts.append([[0, 0, 0], [r * math.cos(a), r * math.sin(a), 0], [r * math.cos(b), r * math.sin(b), 0]])
    order = pts[:1] + pts[1::2] + pts[2::2]
    return floor(slabs=[{"record": [0, "0,1,1,", "0,0,1,", "0,0,0,", 120, 0, 51], "cords": order}])

def holes(n):  # one wall 10 m long per 1000 openings, each 20 wide and 10 along from the last
    length = 10000.0 * max(1, n // 1000)
    return floor(walls=[[0, 1, 0, 0, "J1", "J2", 0, 0, length, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0]],
                 wallHoles={"1": [[10 + 10 * i * length / 10000 / max(1, n // 1000), 0, 20, 2100]
                                  for i in range(n)]})

def run(binary, model):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "m.json")
        with open(path, "w") as f:
            json.dump(model, f)
        t = time.perf_counter()
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        subprocess.run([binary, "export", path, "-o", os.path.join(d, "o.ifc"), "--quiet"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - t, max(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, before)

def main():
    binary = sys.argv[1]
    for name, make, small in (("beams on one joint", star, 1000), ("curved outline pieces", curved, 20000),
                              ("openings of one wall", holes, 1000)):
        # Each size in its own process so that peak memory is the export's own.
        res = []
        for n in (small, 4 * small):
            out = subprocess.run([sys.executable, __file__, "--one", binary, make.__name__, str(n)],
                                 capture_output=True, text=True).stdout.split()
            res.append((float(out[0]), int(out[1])))
        (t1, m1), (t2, m2) = res
        print("%-22s %6d: %.2f s %d MB   %6d: %.2f s %d MB   ratio time %.1f memory %.1f"
              % (name, small, t1, m1 // 1024, 4 * small, t2, m2 // 1024, t2 / t1, m2 / m1))

if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--one":
        t, m = run(sys.argv[2], globals()[sys.argv[3]](int(sys.argv[4])))
        print(t, m)
    else:
        main()
