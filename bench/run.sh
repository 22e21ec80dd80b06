#!/bin/sh
# Runs every benchmark program built in BUILD_DIR/bench (Google Benchmark), one after the
# other. Extra arguments go to each program (e.g. --benchmark_filter=Write).
# Usage: bench/run.sh BUILD_DIR [benchmark options]
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [benchmark options]" >&2
  exit 2
fi
build=$1
shift
bin="$build/bench"

if [ ! -d "$bin" ]; then
  echo "no benchmarks in $bin (is Google Benchmark installed? libbenchmark-dev)" >&2
  exit 1
fi

echo "cpu: $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //'), $(nproc) cores"
count=0
for program in "$bin"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@"
  count=$((count + 1))
done

if [ "$count" -eq 0 ]; then
  echo "no benchmark programs in $bin" >&2
  exit 1
fi
