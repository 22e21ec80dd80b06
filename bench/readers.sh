#!/bin/sh
# Times the readers (validate, info, diff) on exported synthetic towers at two sizes, with
# MB/s, peak memory against the file's size, and the export that wrote the file beside
# them; then one list of many items at two lengths, and /dev/zero given as an IFC file.
# Growing linearly: the larger of each pair takes about as many times longer (and as many
# times the memory) as it is larger.
#   bench/readers.sh BUILD_DIR [SMALL_STOREYS LARGE_STOREYS]    (default 15 60)
# Environment: RUNS (default 3): each figure is the fastest of that many runs.
set -eu

[ $# -ge 1 ] || { echo "usage: bench/readers.sh BUILD_DIR [SMALL LARGE]" >&2; exit 2; }
build=$(cd "$1" && pwd)
small=${2:-15}
large=${3:-60}
tool=$build/src/cli/structifc
[ -x "$tool" ] || { echo "bench: $tool is not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "bench: needs python3 to write the list files" >&2; exit 1; }
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Fastest wall seconds and the largest peak resident KB of RUNS runs of a command.
measure() {
  best=""
  peak=0
  i=0
  while [ $i -lt "$runs" ]; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    # the last line: a failing command's status comes first
    s=$(tail -n 1 "$work/time" | cut -d' ' -f1)
    kb=$(tail -n 1 "$work/time" | cut -d' ' -f2)
    best=$(python3 -c "print(min(float('$s'), float('${best:-$s}')))")
    [ "$kb" -gt "$peak" ] && peak=$kb
    i=$((i + 1))
  done
}

row() {  # name file-bytes
  mb=$(python3 -c "print(f'{$2 / 1e6 / max($best, 1e-3):.0f}')")
  ratio=$(python3 -c "print(f'{$peak * 1024 / $2:.2f}')")
  printf "  %-9s %6.2f s  %5s MB/s  peak %5d MiB  %s x the file\n" "$1" "$best" "$mb" \
    $((peak / 1024)) "$ratio"
}

echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores; fastest of $runs"
for n in $small $large; do
  "$tool" synth --storeys "$n" -o "$work/t$n.json" >/dev/null
  "$tool" export "$work/t$n.json" -o "$work/t$n.ifc" --deterministic 1 --quiet
  bytes=$(wc -c <"$work/t$n.ifc")
  entities=$("$tool" validate "$work/t$n.ifc" | sed 's/.*, \([0-9]*\) entities/\1/')
  echo
  echo "$n storeys: $bytes bytes, $entities entities"
  measure "$tool" export "$work/t$n.json" -o "$work/again.ifc" --deterministic 1 --quiet --jobs 1
  row "export" "$bytes"
  measure "$tool" validate "$work/t$n.ifc"
  row "validate" "$bytes"
  measure "$tool" info "$work/t$n.ifc"
  row "info" "$bytes"
  measure "$tool" diff "$work/t$n.ifc" "$work/t$n.ifc"
  row "diff" "$((2 * bytes))"
  measure "$tool" diff "$work/t$n.ifc" "$work/t$n.ifc" --jobs 2
  row "diff -j2" "$((2 * bytes))"
done

# One polyline through N points, and one point list of N coordinates: N-item lists.
for n in 1000000 4000000; do
  python3 - "$work/list$n.ifc" "$n" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
            "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n")
    f.write("#1=IFCCARTESIANPOINTLIST2D((")
    f.write(",".join(f"({i}.,{i % 7}.)" for i in range(n)))
    f.write("));\n")
    f.write("#2=IFCINDEXEDPOLYCURVE(#1,$,.F.);\n")
    f.write("ENDSEC;\nEND-ISO-10303-21;\n")
PY
  bytes=$(wc -c <"$work/list$n.ifc")
  echo
  echo "one list of $n points: $bytes bytes"
  measure "$tool" validate "$work/list$n.ifc"
  row "validate" "$bytes"
done

echo
measure "$tool" validate /dev/zero
printf "/dev/zero as an IFC file: %.2f s, peak %d MiB: %s\n" "$best" $((peak / 1024)) \
  "$("$tool" validate /dev/zero 2>&1 | tail -1 | sed 's/^ *//')"
