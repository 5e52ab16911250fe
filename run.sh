#!/usr/bin/env bash
# Installs what is missing, builds Orbenta and runs it: ./run.sh [FILE.orbscr]
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
tools/build.sh build -DORBENTA_BUILD_TESTS=OFF -DORBENTA_BUILD_BENCH=OFF

bin=build/bin
if [ -x "$bin/orbenta" ]; then
  exec "$bin/orbenta" "$@"
elif [ -x "$bin/orbenta-run" ] && [ $# -gt 0 ]; then
  exec "$bin/orbenta-run" "$@"
else
  echo "Built the calculation engine (build/src/liborbenta_engine.a) and its data (build/bin/Data)."
  echo "There is no program to start yet: run ./test.sh to exercise the engine."
fi
