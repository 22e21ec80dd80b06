#!/bin/sh
# The Debian package's file list against the installed files expected.
#   tests/install/check_package.sh PACKAGE.deb
set -eu
here=$(cd "$(dirname "$0")" && pwd)
list=$(mktemp)
trap 'rm -f "$list"' EXIT
dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort >"$list"
"$here/check_files.py" "$here/expected-files.txt" "$list"
dpkg-deb -f "$1" Package Version Depends
