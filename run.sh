#!/usr/bin/env bash
# Installs what is missing, builds Orbenta and runs it: ./run.sh [FILE.orbscr]
set -euo pipefail
# Paths given on the command line stay valid after the change of folder below.
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then args+=("$(realpath "$arg")"); else args+=("$arg"); fi
done
set -- "${args[@]+"${args[@]}"}"
cd "$(dirname "$0")"
tools/ensure-packages.sh
tools/build.sh build -DORBENTA_BUILD_TESTS=ON -DORBENTA_BUILD_BENCH=ON

bin=build/bin
if [ -x "$bin/orbenta" ]; then
  exec "$bin/orbenta" "$@"
elif [ -x "$bin/orbenta-run" ] && [ $# -gt 0 ]; then
  exec "$bin/orbenta-run" "$@"
fi

echo "Built:"
echo "  build/src/liborbenta_*.a         the calculation engine, one library per layer (docs/engineering.md)"
for program in "$bin"/*; do
  [ -f "$program" ] && [ -x "$program" ] && echo "  $program"
done
echo "  $bin/Data                   the data installed beside the programs"
echo "There is no desktop program yet. Run a script without a window: ./run.sh examples/NAME.orbscr"
echo "./test.sh runs every test."
