#!/usr/bin/env bash
# How long the real program takes to end after its main window closes while a calculation runs (a
# logarithm to three million digits, whose kernel computes for tens of seconds): runs build/bin/orbenta
# under a virtual X server through its last screenshot state, which starts the run and lets the
# tour close the window, and prints the milliseconds from the close to the end of the process.
#
#   tools/shutdown_time.sh [BUILD_DIR] [TIMES]      (default: build, 3 times)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
times=${2:-3}
program="$build/bin/orbenta"
[ -x "$program" ] || { echo "shutdown_time: $program is not built" >&2; exit 1; }
for _ in $(seq "$times"); do
  home=$(mktemp -d)
  mkdir -p "$home/config/Orbenta" "$home/data" "$home/shots"
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" ORBENTA_SCREENSHOTS="$home/shots" \
    ORBENTA_SCREENSHOT_STATES=closing-during-run timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" python3 -c '
import subprocess, sys, time
program = subprocess.Popen([sys.argv[1]], stdout=subprocess.PIPE, text=True)
closed = None
for line in program.stdout:
    if "closing the main window" in line:
        closed = time.monotonic()
program.wait()
ended = time.monotonic()
if closed is None:
    sys.exit("shutdown_time: the window was never closed")
print(f"shutdown_time: ended {round((ended - closed) * 1000)} ms after the close (exit status {program.returncode})")
' "$program"
  rm -rf "$home"
done
