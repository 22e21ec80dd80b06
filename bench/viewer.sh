#!/bin/sh
# The viewer's load time on a 30-storey synthetic tower in headless chromium with software
# rendering, held to 15 s: the browser test run with its load bound.
#   bench/viewer.sh BUILD_DIR   (after make viewer)
set -eu
[ $# -eq 1 ] || { echo "usage: bench/viewer.sh BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
MAX_LOAD=${MAX_LOAD:-15} exec "$here/../viewer/browser-test.sh" "$1"
