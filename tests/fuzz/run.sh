#!/bin/sh
# Runs every fuzzer built in BUILD_DIR/tests/fuzz for SECONDS each, from a scratch copy of
# its seed corpus (tests/fuzz/corpus/<name>/), so the committed corpus never grows.
# Fails on the first crash; the crashing input is kept and its path printed.
# Usage: tests/fuzz/run.sh BUILD_DIR SECONDS
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/tests/fuzz"

if [ ! -d "$bin" ]; then
  echo "no fuzzers in $bin (configure with -DSTRUCTIFC_FUZZ=ON and build the fuzzers target)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/structifc-fuzz.XXXXXX")
count=0
status=0
for fuzzer in "$bin"/*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$work/$name/corpus"
  artifacts="$work/$name/artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$here/corpus/$name" ]; then
    cp -R "$here/corpus/$name/." "$corpus/"
  fi
  echo "== $name: $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" \
      >"$work/$name/log" 2>&1; then
    tail -n 60 "$work/$name/log" >&2
    echo "FAIL: $name crashed; inputs kept in $artifacts" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^Done" "$work/$name/log" || true
  fi
  count=$((count + 1))
done

if [ "$count" -eq 0 ]; then
  echo "no fuzzer executables in $bin" >&2
  rm -rf "$work"
  exit 1
fi
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
  echo "all $count fuzzer(s) ran $seconds s without a crash"
fi
exit "$status"
