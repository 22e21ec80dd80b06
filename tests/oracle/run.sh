#!/bin/sh
# Exports the oracle models and the example tower with the structifc command, then checks
# each file with two readers written elsewhere: web-ifc for the geometry of every element
# (check.mjs, against the model's expect.json where there is one) and IFC++ for parsing;
# on the tower, web-ifc also reads the types, materials and colours (bim.mjs).
#   tests/oracle/run.sh BUILD_DIR
set -eu

[ $# -eq 1 ] || { echo "usage: tests/oracle/run.sh BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
tool=$build/src/cli/structifc
ifcpp=$build/tests/oracle/ifcpp_check
out=$build/oracle

[ -x "$tool" ] || { echo "oracle: $tool is not built" >&2; exit 1; }
[ -x "$ifcpp" ] || {
  echo "oracle: $ifcpp is not built (install libifcplusplus-dev and libboost-dev, then reconfigure)" >&2
  exit 1
}
command -v node >/dev/null 2>&1 || { echo "oracle: node is not installed" >&2; exit 1; }
if [ ! -d "$here/node_modules/web-ifc" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

mkdir -p "$out"
passed=0
failed=0
failures=""

# check NAME MODEL [EXPECT]: export, then both readers; one verdict per file
check() {
  name=$1 model=$2 expect=${3:-}
  ifc=$out/$name.ifc log=$out/$name.log
  ok=1
  if ! "$tool" export "$model" -o "$ifc" >"$log" 2>&1; then
    ok=0
    echo "FAIL $name: structifc export failed" >>"$log"
  else
    node "$here/check.mjs" "$ifc" $expect >>"$log" 2>&1 || ok=0
    "$ifcpp" "$ifc" >>"$log" 2>&1 || ok=0
  fi
  if [ $ok = 1 ]; then
    passed=$((passed + 1))
    echo "ok   $name: $(grep -c '^ok ' "$log") geometry checks, IFC++ clean"
    grep 'open mesh' "$log" | sed 's/^ok  */    note: /' || true
  else
    failed=$((failed + 1))
    failures="$failures $name"
    echo "FAIL $name ($log):"
    grep -v '^ok ' "$log" | sed 's/^/    /'
  fi
}

for model in "$here"/models/*.json; do
  case $model in *.expect.json) continue ;; esac
  name=$(basename "$model" .json)
  expect=${model%.json}.expect.json
  [ -f "$expect" ] || { echo "FAIL $name: no $expect"; failed=$((failed + 1)); continue; }
  check "$name" "$model" "$expect"
done

if [ -f "$root/examples/tower.json" ]; then
  check tower "$root/examples/tower.json"
else
  echo "FAIL tower: examples/tower.json is missing"
  failed=$((failed + 1))
fi
# web-ifc reads the tower's types, material set usages and colours (concrete and steel apart)
if [ -f "$out/tower.ifc" ]; then
  if node "$here/bim.mjs" "$out/tower.ifc" >"$out/tower.bim.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok   tower-bim: $(grep '^bim:' "$out/tower.bim.log")"
  else
    failed=$((failed + 1))
    failures="$failures tower-bim"
    echo "FAIL tower-bim ($out/tower.bim.log):"
    grep -v 'WEB-IFC' "$out/tower.bim.log" | sed 's/^/    /' | head -20
  fi
fi
for model in "$root"/examples/*.json; do
  name=$(basename "$model" .json)
  [ "$name" = tower ] || check "example-$name" "$model"
done

[ -z "$failures" ] || echo "oracle failures:$failures (logs in $out)"
echo "oracle: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
