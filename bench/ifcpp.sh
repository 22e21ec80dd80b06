#!/bin/sh
# The export beside IFC++ building and writing the same beams' entity graph
# (bench/ifcpp/ifcpp_beams.cpp), on one floor of N distinct beams: whole processes, one core,
# the fastest of RUNS (default 3) each, and their ratios. IFC++ builds the export's whole
# graph and, unless BODIES=0, the earlier bodies-only graph as well.
#   bench/ifcpp.sh BUILD_DIR [BEAMS]        (default 100000)
set -eu
[ $# -ge 1 ] || { echo "usage: bench/ifcpp.sh BUILD_DIR [BEAMS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
beams=${2:-100000}
runs=${RUNS:-3}
bodies=${BODIES:-1}
tool=$build/src/cli/structifc
ifcpp=$build/bench/tools/ifcpp_beams
[ -x "$ifcpp" ] || { echo "bench: $ifcpp is not built (needs libifcplusplus-dev)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# fastest CMD...: "seconds peakKB" of the shortest of $runs runs of a whole process, pinned
# to one core; the last run's output is left in $work/stdout.
fastest() {
  k=0
  while [ "$k" -lt "$runs" ]; do
    rm -f "$work/out.ifc"
    /usr/bin/time -f "%e %M" -o "$work/t" taskset -c 0 "$@" >"$work/stdout"
    cat "$work/t"
    k=$((k + 1))
  done | sort -g | head -n 1
}

"$tool" synth --beam-grid "$beams" -o "$work/grid.json" >/dev/null
set -- $(fastest "$tool" export "$work/grid.json" -o "$work/out.ifc" --quiet --jobs 1)
ours=$1 oursKb=$2
ents=$("$tool" export "$work/grid.json" -o "$work/out.ifc" --quiet --jobs 1 --report "$work/r.json" >/dev/null &&
  python3 -c "import json; print(json.load(open('$work/r.json'))['entities'])")
set -- $(fastest "$ifcpp" "$work/grid.json" "$work/out.ifc")
full=$1 fullKb=$2 fullEnts=$(cut -d' ' -f2 "$work/stdout")
bodiesRow=
if [ "$bodies" != 0 ]; then
  set -- $(fastest "$ifcpp" --bodies-only "$work/grid.json" "$work/out.ifc")
  bodiesRow="$1 $2 $(cut -d' ' -f2 "$work/stdout")"
fi
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), 1 of $(nproc) cores"
echo
echo "| $beams distinct beams, one floor | entities | whole process s | peak MB | entities/s |"
echo "|---|---|---|---|---|"
python3 - "$beams" "$runs" "$ents $ours $oursKb" "$fullEnts $full $fullKb" "$bodiesRow" <<'EOF'
import sys
beams, runs = sys.argv[1], sys.argv[2]
ents, ours, ours_kb = (float(v) for v in sys.argv[3].split())
full_ents, full, full_kb = (float(v) for v in sys.argv[4].split())
def row(name, n, s, kb):
    print('| %s | %d | %.2f | %.0f | %.0f |' % (name, n, s, kb / 1024, n / s))
row('structifc export', ents, ours, ours_kb)
row("IFC++, the export's graph", full_ents, full, full_kb)
if sys.argv[5]:
    bodies, bodies_kb, bodies_ents = (float(v) for v in sys.argv[5].split())
    row('IFC++, bodies only', bodies_ents, bodies, bodies_kb)
print()
print('export %.2f times as fast as IFC++ building the same graph (IFC++ %+d entities), '
      'whole process, fastest of %s runs each' % (full / ours, full_ents - ents, runs))
if sys.argv[5]:
    print('export %.2f times as fast as IFC++ building bodies only (%.0f %% of the entities); '
          'per entity %.2f times' % (bodies / ours, 100 * bodies_ents / ents,
                                     (ents / ours) / (bodies_ents / bodies)))
EOF
