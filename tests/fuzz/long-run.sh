#!/bin/sh
# A long fuzzing run: every fuzzer built in BUILD_DIR/tests/fuzz for MINUTES each, in
# libFuzzer's fork mode on JOBS processes (default 4), carrying on past findings so that
# one run collects them all. Each fuzzer works on a corpus of its own in
# BUILD_DIR/fuzz-long/<name>/corpus, seeded from tests/fuzz/corpus/<name>/ and kept between
# runs, so that runs build on each other; findings go to BUILD_DIR/fuzz-long/<name>/findings.
# Exits 1 when any fuzzer found a crash, a timeout or an out-of-memory input.
# Usage: tests/fuzz/long-run.sh BUILD_DIR MINUTES
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR MINUTES" >&2
  exit 2
fi
build=$1
minutes=$2
jobs=${JOBS:-4}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/tests/fuzz"
case $minutes in
  '' | *[!0-9]*) echo "MINUTES must be a whole number" >&2; exit 2 ;;
esac
if [ ! -d "$bin" ]; then
  echo "no fuzzers in $bin (configure with -DSTRUCTIFC_FUZZ=ON and build the fuzzers target)" >&2
  exit 1
fi

seconds=$((minutes * 60))
status=0
count=0
for fuzzer in "$bin"/*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work="$build/fuzz-long/$name"
  mkdir -p "$work/corpus" "$work/findings"
  if [ -d "$here/corpus/$name" ]; then
    cp -R "$here/corpus/$name/." "$work/corpus/"
  fi
  before=$(find "$work/findings" -type f | wc -l)
  echo "== $name: $minutes min on $jobs jobs, corpus $(find "$work/corpus" -type f | wc -l) inputs"
  "$fuzzer" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/findings/" -print_final_stats=1 "$work/corpus" \
    >"$work/log" 2>&1 || true
  after=$(find "$work/findings" -type f | wc -l)
  echo "   corpus now $(find "$work/corpus" -type f | wc -l) inputs; log in $work/log"
  if [ "$after" -gt "$before" ]; then
    echo "FAIL: $name: $((after - before)) new finding(s) in $work/findings" >&2
    echo "   reproduce one with: $fuzzer FILE" >&2
    status=1
  fi
  count=$((count + 1))
done

if [ "$count" -eq 0 ]; then
  echo "no fuzzer executables in $bin" >&2
  exit 1
fi
[ "$status" -eq 0 ] && echo "all $count fuzzer(s) ran $minutes min without a finding"
exit "$status"
