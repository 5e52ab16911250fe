#!/usr/bin/env bash
# Time and peak memory of orbenta-run on scripts that grow in one direction:
# nested brackets, a bracket that never closes, a long flat sum, a long script
# of simple statements. Each script is made here, run once, and its wall time,
# peak resident memory (from /usr/bin/time -v) and exit status are printed.
#
#   tools/script_scaling.sh [ORBENTA_RUN] [TIMEOUT_SECONDS]
#
# ORBENTA_RUN defaults to build/bin/orbenta-run; a run that takes longer than
# TIMEOUT_SECONDS (default 300) is stopped and shown as such.
set -euo pipefail
cd "$(dirname "$0")/.."
runner=${1:-build/bin/orbenta-run}
limit=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import sys, os
work = sys.argv[1]
def write(name, text):
    with open(os.path.join(work, name + ".orbscr"), "w") as f:
        f.write(text)
for depth in (2000, 4000, 10000):
    write("nested-%d" % depth, "x = " + "(" * depth + "1" + ")" * depth + ";\nprint(x);\n")
write("unclosed-100000", "x = " + "(" * 100000 + "1;\nprint(x);\n")
write("flat-sum-40000", "x = 1" + "+1" * 39999 + ";\nprint(x);\n")
lines, size, i = [], 0, 0
while size < 10 * 1024 * 1024:
    line = "x = x + %d;\n" % (i % 100)
    lines.append(line)
    size += len(line)
    i += 1
write("statements-10MB", "x = 0;\n" + "".join(lines) + "print(x);\n")
EOF

printf '%-18s %10s %14s %6s\n' script seconds "peak MiB" exit
for name in nested-2000 nested-4000 nested-10000 unclosed-100000 flat-sum-40000 statements-10MB; do
  report="$work/$name.time"
  set +e
  timeout "$limit" /usr/bin/time -v -o "$report" "$runner" "$work/$name.orbscr" >/dev/null 2>&1
  status=$?
  set -e
  if [ "$status" -eq 124 ]; then
    printf '%-18s %10s %14s %6s\n' "$name" ">$limit" "-" "-"
    continue
  fi
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$report")
  peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$report")
  printf '%-18s %10s %14s %6s\n' "$name" "$seconds" "$peak" "$status"
done
