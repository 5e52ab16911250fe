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
# The desktop program needs a display; without one a script still runs headless.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display here, so the desktop program cannot open its window."
  echo "  Run a script without a window:   $bin/orbenta-run FILE.orbscr   (or ./run.sh FILE.orbscr here)"
  echo "  Run the window on a virtual X server:   xvfb-run -a $bin/orbenta [FILE.orbscr]"
  echo "  Pictures of the window:   tools/screenshots.sh   (written to build/screenshots/)"
  if [ $# -gt 0 ]; then
    echo "Running $1 headless:"
    exec "$bin/orbenta-run" "$@"
  fi
  exit 0
fi
exec "$bin/orbenta" "$@"
