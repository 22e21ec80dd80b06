#!/bin/sh
# The viewer's loading checks, then its browser test with the viewer of BUILD_DIR/viewer
# (viewer/build.sh): on BUILD_DIR/tower.ifc (make demo), then on a 30-storey synthetic
# tower exported into BUILD_DIR (picking and storeys on a large model; its load time is
# printed, and held to 15 s by bench/viewer.sh, not here); installs Debian's chromium
# when it is missing.
#   viewer/browser-test.sh BUILD_DIR
set -eu
[ $# -eq 1 ] || { echo "usage: viewer/browser-test.sh BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null 2>&1; then
  echo "installing chromium"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends chromium >/dev/null
fi
[ -d "$here/node_modules/playwright-core" ] || (cd "$here" && npm ci --no-audit --no-fund)
CHROMIUM=${CHROMIUM:-$(command -v chromium)}
export CHROMIUM
node "$here/profile-positions-test.mjs"
node "$here/browser-test.mjs" "$build" "$build/tower.ifc"

tool="$build/src/cli/structifc"
"$tool" synth --storeys 30 -o "$build/tower30.json"
"$tool" export "$build/tower30.json" -o "$build/tower30.ifc" >/dev/null
node "$here/browser-test.mjs" "$build" "$build/tower30.ifc" ${MAX_LOAD:+--max-load "$MAX_LOAD"}
