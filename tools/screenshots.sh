#!/usr/bin/env bash
# Pictures of the real desktop program for people to look at: runs build/bin/orbenta under a
# virtual X server, lets it drive itself through its named states (main window, each menu open,
# the language dialog, the About box, the calculator, ...) and writes one PNG per state under
# build/screenshots/, first in English, then in Russian (files prefixed "ru-"). The example script
# is also printed into print.pdf there, with a picture of its first page.
#
#   tools/screenshots.sh [BUILD_DIR]        (default: build; the program must be built)
#   ORBENTA_SCREENSHOT_STATES=main-window,languages tools/screenshots.sh    only those states
#   ORBENTA_SCREENSHOT_TIMEOUT=900 tools/screenshots.sh     seconds each language's tour may take
#                                                            (default 120; a sanitized program is slower)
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
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$home"' EXIT

# An update server on this machine for the About box, listing a newer version than the program's.
mkdir -p "$home/updates/_download"
printf 'Orbenta 9.0.0.0\r\n' > "$home/updates/_download/versions.dat"
python3 -c '
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.log_message = lambda *args: None
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
print(server.server_port, flush=True)
server.serve_forever()' "$home/updates" > "$home/update-port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$home/update-port" ] && break; sleep 0.1; done
update_server="http://127.0.0.1:$(cat "$home/update-port")"

# Each language gets its own empty settings, with the language chosen in its registry.
take() {
  local prefix=$1 language=$2
  local config="$home/$prefix-config" data="$home/$prefix-data"
  mkdir -p "$config/Orbenta" "$data"
  cat > "$config/Orbenta/registry.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<registry><key name="Software"><key name="Orbenta">
  <value name="LanguageFile" type="string">$language</value>
  <value name="UpdateServer" type="string">$update_server</value>
</key></key></registry>
XML
  XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" ORBENTA_SCREENSHOTS="$out" ORBENTA_SCREENSHOT_PREFIX="$prefix" \
    timeout "${ORBENTA_SCREENSHOT_TIMEOUT:-120}" xvfb-run -a -s "-screen 0 1280x800x24" "$program" examples/matrix.orbscr
}

take "" english.xml
take "ru-" russian.xml
# The print of the example script is kept as a PDF file; its first page is shown as a picture too.
for pdf in "$out"/*print.pdf; do
  [ -f "$pdf" ] || { echo "screenshots: the print was not written" >&2; exit 1; }
  if command -v pdftoppm >/dev/null; then
    pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "${pdf%.pdf}-page1"
  fi
done
count=$(find "$out" -name '*.png' | wc -l)
echo "screenshots: $count pictures in $out"
[ "$count" -gt 0 ]
