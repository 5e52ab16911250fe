#!/usr/bin/env bash
# Pictures of the real desktop program for people to look at: runs build/bin/orbenta under a
# virtual X server, lets it drive itself through its named states (main window, each menu open,
# the language dialog, ...) and writes one PNG per state under build/screenshots/, first in
# English, then in Russian (files prefixed "ru-").
#
#   tools/screenshots.sh [BUILD_DIR]        (default: build; the program must be built)
#   ORBENTA_SCREENSHOT_STATES=main-window,languages tools/screenshots.sh    only those states
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/bin/orbenta"
out="$build/screenshots"
if [ ! -x "$program" ]; then
  echo "screenshots: $program is not built (tools/build.sh $build)" >&2
  exit 1
fi
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (tools/ensure-packages.sh)" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# Each language gets its own empty settings, with the language chosen in its registry.
take() {
  local prefix=$1 language=$2
  local config="$home/$prefix-config" data="$home/$prefix-data"
  mkdir -p "$config/Orbenta" "$data"
  cat > "$config/Orbenta/registry.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<registry><key name="Software"><key name="Orbenta">
  <value name="LanguageFile" type="string">$language</value>
</key></key></registry>
XML
  XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" ORBENTA_SCREENSHOTS="$out" ORBENTA_SCREENSHOT_PREFIX="$prefix" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$program" examples/matrix.orbscr
}

take "" english.xml
take "ru-" russian.xml
count=$(find "$out" -name '*.png' | wc -l)
echo "screenshots: $count pictures in $out"
[ "$count" -gt 0 ]
