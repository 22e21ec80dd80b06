#!/bin/sh
# The installed library as others use it: `cmake --install` of BUILD into a temporary
# prefix, its file list, a project of its own built with find_package and with pkg-config
# against it, and the Python suite importing the installed module.
#   tests/install/run.sh BUILD
set -eu
[ $# -eq 1 ] || { echo "usage: tests/install/run.sh BUILD" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
model=$src/tests/app/data/frame.json

cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f | sort) >"$work/files"
"$here/check_files.py" "$here/expected-files.txt" "$work/files"

echo "consumer: find_package(structifc CONFIG)"
cmake -S "$src/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" -j2 >/dev/null
"$work/consumer/app" "$model" "$work/cmake.ifc"
"$prefix/bin/structifc" validate "$work/cmake.ifc" >/dev/null

echo "consumer: pkg-config structifc"
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs structifc)
# shellcheck disable=SC2086
${CXX:-c++} -O1 -o "$work/app-pc" "$src/tests/consumer/main.cpp" $flags
"$work/app-pc" "$model" "$work/pc.ifc"

echo "python: the installed module"
# The module from the prefix, not from the build or the source tree.
(cd "$work" && PYTHONPATH="$prefix/lib/python3/dist-packages" STRUCTIFC_PREFIX="$prefix" \
  STRUCTIFC_SOURCE_DIR="$src" /usr/bin/python3 -m pytest -q -p no:cacheprovider \
  "$src/python/tests")
