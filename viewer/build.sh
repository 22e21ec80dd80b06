#!/bin/sh
# Builds the viewer into BUILD_DIR/viewer, where `structifc view` looks for it.
#   viewer/build.sh BUILD_DIR
set -eu
[ $# -eq 1 ] || { echo "usage: viewer/build.sh BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)/viewer
if [ ! -d "$here/node_modules/three" ] || [ ! -d "$here/node_modules/esbuild" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi
node "$here/build.mjs" "$out"
