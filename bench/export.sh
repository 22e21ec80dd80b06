#!/bin/sh
# Times whole exports of synthetic towers: read, build, validate and write, with members,
# entities and bytes per second, peak memory and bytes per entity; then the writer against
# one fwrite of the same bytes, and the speed-up of building storeys on several workers.
#   bench/export.sh BUILD_DIR [STOREYS...]        (default storeys: 10 30 100)
# Environment: BAYS (default the synth default), DISTINCT (storeys of the distinct growth
# series, default 10 20 40 80), JOBS_MAX (default: the cores, at most 8),
# RUNS (default 3): each figure is the fastest of that many runs, since on a shared machine
# single runs vary by a fifth or more.
set -eu

[ $# -ge 1 ] || { echo "usage: bench/export.sh BUILD_DIR [STOREYS...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
sizes=${*:-10 30 100}
tool=$build/src/cli/structifc
baseline=$build/bench/tools/fwrite_baseline
[ -x "$tool" ] || { echo "bench: $tool is not built" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "bench: needs python3 to read the reports" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cores=$(nproc)
jobs_max=${JOBS_MAX:-$((cores < 8 ? cores : 8))}
runs=${RUNS:-3}
bays=${BAYS:+--bays $BAYS}

echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $cores cores"
echo

# run MODEL JOBS: one export; prints the report's figures and the peak resident memory.
# The GlobalIds users get (stable, derived from each entity's key), not --deterministic;
# IDS=time measures the time-based ones the figures of the README's first table used. Each
# export makes a
# new file, as the fwrite yardstick below does: replacing the previous output would add the
# file system's freeing of it to the write (on an ext4 with discard, about 20 ms for 38 MB).
run() {
  rm -f "$work/out.ifc"
  /usr/bin/time -f "%M" -o "$work/rss" "$tool" export "$1" -o "$work/out.ifc" --quiet \
    --jobs "$2" --ids "${IDS:-stable}" --report "$work/report.json"
  python3 - "$work/report.json" "$(cat "$work/rss")" <<'PY'
import json, sys
r = json.load(open(sys.argv[1])); s = r["seconds"]; rss = int(sys.argv[2]) * 1024
print(r["memberSteps"], r["entities"], r["bytes"], s["read"], s["build"], s["validate"], s["write"], s["total"], rss)
PY
}

# best MODEL JOBS: the run with the shortest total of $runs.
best() {
  k=0
  while [ "$k" -lt "$runs" ]; do
    run "$1" "$2"
    k=$((k + 1))
  done | sort -g -k8,8 | head -n 1
}

# copies [--fsync]: the fastest of $runs writes of the output's bytes from one buffer.
copies() {
  k=0
  while [ "$k" -lt "$runs" ]; do
    "$baseline" "$work/out.ifc" "$work/copy.ifc" "$@"
    rm -f "$work/copy.ifc"
    k=$((k + 1))
  done | sort -g | head -n 1
}

echo "| storeys | members | entities | MB | read s | build s | validate s | write s | total s | members/s | entities/s | write MB/s | peak MB | bytes/entity | beyond the output |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for n in $sizes; do
  # shellcheck disable=SC2086
  "$tool" synth --storeys "$n" $bays -o "$work/t$n.json" >/dev/null
  set -- $(best "$work/t$n.json" 1)
  python3 -c "
m,e,b,rd,bu,va,wr,to,rss=map(float,'$*'.split())
print('| $n | %d | %d | %.0f | %.2f | %.2f | %.2f | %.2f | %.2f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |' % (m,e,b/1e6,rd,bu,va,wr,to,m/to,e/to,b/1e6/wr,rss/1e6,rss/e,(rss-b)/e))"
  if [ -x "$baseline" ]; then
    fw=$(copies)
    fs=$(copies --fsync)
    echo "$n $fw $fs $7" >>"$work/writes"
  fi
  last=$n
done
echo "(one worker, fastest of $runs runs; peak is the whole process's resident memory, the file"
echo " streamed, not held; \"beyond the output\" is (peak - file size) / entities)"

# The distinct path: every storey its own standard floor, and one floor of plain beams, where
# nothing is copied from a storey below; with the model read against a plain read of it.
echo
echo "| distinct model | members | entities | MB | read s | build s | total s | entities/s | peak MB | bytes/entity | model read MB/s | plain read MB/s |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for spec in "--storeys 30 --distinct" "--beam-grid 100000"; do
  # shellcheck disable=SC2086
  "$tool" synth $spec $bays -o "$work/d.json" >/dev/null 2>&1 || "$tool" synth $spec -o "$work/d.json" >/dev/null
  set -- $(best "$work/d.json" 1)
  rd=$("$build/bench/tools/read_model" "$work/d.json" "$runs")
  python3 -c "
m,e,b,rd,bu,va,wr,to,rss=map(float,'$*'.split())
n,plain,model,_=map(float,'$rd'.split())
print('| $spec | %d | %d | %.0f | %.2f | %.2f | %.2f | %.0f | %.0f | %.0f | %.0f | %.0f |' % (m,e,b/1e6,rd,bu,to,e/to,rss/1e6,rss/e,n/1e6/model,n/1e6/plain))"
done

# Growth on the distinct path, one worker: time and memory per entity should stay flat as the
# tower grows to ten million entities and more (DISTINCT: the storeys, default 10 20 40 80).
echo
echo "| distinct storeys | entities | total s | entities/s | peak MB | bytes/entity | time per entity against the first |"
echo "|---|---|---|---|---|---|---|"
first=""
for n in ${DISTINCT:-10 20 40 80}; do
  # shellcheck disable=SC2086
  "$tool" synth --storeys "$n" --distinct $bays -o "$work/g.json" >/dev/null
  set -- $(best "$work/g.json" 1)
  per=$(python3 -c "print($8 / $2)")
  [ -n "$first" ] || first=$per
  python3 -c "
m,e,b,rd,bu,va,wr,to,rss=map(float,'$*'.split())
print('| $n | %d | %.2f | %.0f | %.0f | %.0f | %.2f |' % (e,to,e/to,rss/1e6,rss/e,$per/$first))"
done
rm -f "$work/g.json"

if [ -f "$work/writes" ]; then
  echo
  echo "| storeys | fwrite of the same bytes s | fwrite + fsync s | export's write s (with its fsync) | ratio to fwrite | ratio to fwrite + fsync |"
  echo "|---|---|---|---|---|---|"
  while read -r n fw fs wr _; do
    python3 -c "print('| $n | %.3f | %.3f | %.3f | %.2f | %.2f |' % ($fw, $fs, $wr, $wr / $fw, $wr / $fs))"
  done <"$work/writes"
fi

echo
echo "| workers | build s | total s | speed-up of build |"
echo "|---|---|---|---|"
j=1
while [ "$j" -le "$jobs_max" ]; do
  set -- $(best "$work/t$last.json" "$j")
  [ "$j" -eq 1 ] && one=$5
  python3 -c "print('| $j | %.2f | %.2f | %.2f |' % ($5, $8, $one / $5))"
  j=$((j * 2))
done
echo "($last storeys)"
