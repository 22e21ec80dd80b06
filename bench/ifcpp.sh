#!/bin/sh
# The export beside IFC++ building and writing the same beams' entity graph
# (bench/ifcpp/ifcpp_beams.cpp), on one floor of N distinct beams: whole processes, one core,
# the fastest of RUNS (default 3) each, and their ratio.
#   bench/ifcpp.sh BUILD_DIR [BEAMS]        (default 100000)
set -eu
[ $# -ge 1 ] || { echo "usage: bench/ifcpp.sh BUILD_DIR [BEAMS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
beams=${2:-100000}
runs=${RUNS:-3}
tool=$build/src/cli/structifc
ifcpp=$build/bench/tools/ifcpp_beams
[ -x "$ifcpp" ] || { echo "bench: $ifcpp is not built (needs libifcplusplus-dev)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# fastest CMD...: the shortest wall time of $runs runs of a whole process, pinned to one core.
fastest() {
  k=0
  while [ "$k" -lt "$runs" ]; do
    rm -f "$work/out.ifc"
    /usr/bin/time -f "%e %M" -o "$work/t" taskset -c 0 "$@" >/dev/null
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
theirs=$1 theirsKb=$2
theirEnts=$("$ifcpp" "$work/grid.json" "$work/out.ifc" | cut -d' ' -f2)
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), 1 of $(nproc) cores"
echo
echo "| $beams distinct beams, one floor | entities | whole process s | peak MB | entities/s |"
echo "|---|---|---|---|---|"
python3 -c "
print('| structifc export | $ents | %.2f | %.0f | %.0f |' % ($ours, $oursKb / 1024, $ents / $ours))
print('| IFC++, the same graph of beams | $theirEnts | %.2f | %.0f | %.0f |' % ($theirs, $theirsKb / 1024, $theirEnts / $theirs))
print()
print('export %.2f times as fast as IFC++, whole process (fastest of $runs runs each)' % ($theirs / $ours))"
