#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are missing.
set -eu

packages="cmake g++ make pkg-config libgeos-dev uuid-dev libssl-dev nlohmann-json3-dev libgtest-dev libsimdjson-dev \
libbenchmark-dev libzip-dev clang libclang-rt-14-dev python3-jsonschema \
pybind11-dev python3-dev python3-pytest dpkg-dev"
if [ "${STRUCTIFC_ORACLE:-1}" = 1 ]; then
  packages="$packages libifcplusplus-dev libboost-dev"
  # Node may come from elsewhere than Debian (its own packages bundle npm): ask for the commands.
  command -v node >/dev/null 2>&1 || packages="$packages nodejs"
  command -v npm >/dev/null 2>&1 || packages="$packages npm"
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
