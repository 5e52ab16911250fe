#!/usr/bin/env bash
# One table per run, side by side, results checked equal:
#   1. in process: the library's operations on the number kernels, conversions
#      included, against GMP and MPFR alone; the two roads of a decimal product;
#      how soon a stop ends a long operation; the worker options on the
#      integer power (bench_kernel); and the real-function kernels (certain cut
#      digits) against MPFR alone (bench_real_functions);
#   2. whole processes: orbenta-run against bc and gp on the same calculations
#      (long integers; roots, logarithms, e and sines of 1 000 to 100 000
#      digits), each computed and printed by a script;
#   3. script speed, whole processes: orbenta-run against bc, gp and Python 3 on the
#      same small programs (loops, recursion, calls, arrays, the sieve, texts,
#      start-up) in paired starts, and the peak memory of Orbenta on an array,
#      long loops, a script of ten million bytes and the sieve;
#   4. in process: the graph page's three graphs sampled through the expression
#      engine and drawn, in both drawing modes (bench_graph_sampling; left out
#      when the desktop program is not built).
#
# bench/compare.sh [--build DIR] [--timeout SECONDS] [--repeat N] [--skip-kernel] [--skip-numbers] [--skip-scripts]
#                  [--skip-graphs]
#   --build DIR      the build folder (default: build), built here when needed
#   --timeout S      longest wait for one process (default 120); a process that
#                    takes longer is shown as ">S" and its result is not checked
#   --repeat N       starts of each program below 5 s (default 3); the tables
#                    show the median
#   --skip-kernel    leave out table 1
#   --skip-numbers   leave out table 2
#   --skip-scripts   leave out table 3
#   --skip-graphs    leave out table 4
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
timeout_s=120
repeat=3
kernel_table=1
number_table=1
script_table=1
graph_table=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --skip-kernel) kernel_table=0; shift ;;
    --skip-numbers) number_table=0; shift ;;
    --skip-scripts) script_table=0; shift ;;
    --skip-graphs) graph_table=0; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

if [ ! -d "$build" ]; then
  tools/build.sh "$build" -DORBENTA_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target orbenta-run >/dev/null

if [ "$kernel_table" = 1 ]; then
  cmake --build "$build" --target bench_kernel bench_real_functions >/dev/null
  "$build/bin/bench_kernel" --benchmark_min_time=0.2 --benchmark_repetitions=3 --stops --threads 2>/dev/null |
    sed -n '/^Digits checked/p; /^The library/,$p'
  echo
  "$build/bin/bench_real_functions" --benchmark_min_time=0.2 2>/dev/null | sed -n '/^Digits checked/p; /^Real-function kernels/,$p'
  echo
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Orbenta's settings for the run: whole integers in extreme numbers when they
# outgrow machine integers, and every digit printed. A case of table 2 may
# change more settings, in a folder of its own (data-NAME).
orbenta_options() {  # folder, then id=value pairs
  local folder=$1; shift
  local edits=(-e 's/id="OutputDigitExact" text="[0-9]*"/id="OutputDigitExact" text="2000000"/'
               -e 's/id="overflowIntIndex" text="[0-9]*"/id="overflowIntIndex" text="1"/')
  local pair
  for pair in "$@"; do
    edits+=(-e "s/id=\"${pair%%=*}\" text=\"[0-9]*\"/id=\"${pair%%=*}\" text=\"${pair#*=}\"/")
  done
  mkdir -p "$folder/Orbenta"
  sed "${edits[@]}" Data/options.xml > "$folder/Orbenta/options.xml"
}
mkdir -p "$work/config"
orbenta_options "$work/data"

# The decimal digits of a printed number, whatever its form: "1.5E+3" (Orbenta
# writes one integer digit and an exponent) becomes 1500; bc's line breaks and
# every blank go, and only the first line counts (Orbenta's warnings follow the
# printed value). With a count N (second form), the value's fraction is cut
# after N digits: ".6931" (bc) and "0.6931" compare equal.
normalise() {
  python3 -c '
import sys
text = sys.stdin.read().replace("\\\n", "").replace("\r", "")
text = "".join((text.strip().split("\n") or [""])[0].split())
digits = sys.argv[1] if len(sys.argv) > 1 else ""
try:
    if "E" in text:
        mantissa, exponent = text.split("E")
        whole, _, fraction = mantissa.partition(".")
        exponent = int(exponent)
        if exponent >= 0:
            fraction = fraction + "0" * max(exponent - len(fraction), 0)
            whole, fraction = whole + fraction[:exponent], fraction[exponent:]
        else:
            whole, fraction = "0", "0" * (-exponent - 1) + whole + fraction
        text = whole + ("." + fraction if fraction else "")
    if digits:
        whole, _, fraction = text.partition(".")
        text = (whole or "0") + "." + fraction[: int(digits)]
except ValueError:
    text = "unreadable: " + text[:40]
print(text, end="")' ${1:-}
}

# Runs one program; prints its wall time in seconds, or ">timeout".
run_timed() {
  local out=$1; shift
  local start end status
  start=$(date +%s.%N)
  set +e
  timeout "$timeout_s" "$@" >"$out" 2>"$out.err"
  status=$?
  set -e
  end=$(date +%s.%N)
  if [ "$status" = 124 ]; then echo ">$timeout_s"; return; fi
  if [ "$status" != 0 ]; then echo "failed($status)"; return; fi
  touch "$out.ok"
  python3 -c "print(f'{$end - $start:.3f}')"
}

# Runs one program --repeat times (once when it takes 5 s or more) and prints
# the median of the wall times, or the first failure or timeout; a single
# start of a short program measures the machine's load as much as the program.
run_median() {
  local out=$1 times=() t
  for ((run = 0; run < repeat; run++)); do
    rm -f "$out.ok"
    t=$(run_timed "$@")
    case $t in
      '>'*|failed*) echo "$t"; return ;;
    esac
    times+=("$t")
    if [ "$run" = 0 ] && ! python3 -c "import sys; sys.exit(0 if $t < 5 else 1)"; then break; fi
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# Whether the programs that finished (those with "PREFIX.PROGRAM.out.ok")
# printed the same, each output read through READER: "equal (n)" (with the
# value when SHOW is yes), "one finished", "-", or "DIFFER (programs)" naming
# the programs that agree with fewer of the others than the rest do.
agreement() {  # READER PREFIX SHOW PROGRAM...
  local reader=$1 prefix=$2 show=$3
  shift 3
  local finished=() program
  for program in "$@"; do
    [ -e "$prefix.$program.out.ok" ] || continue
    "$reader" <"$prefix.$program.out" >"$prefix.$program.out.read"
    finished+=("$program")
  done
  case ${#finished[@]} in
    0) echo "-" ;;
    1) echo "one finished" ;;
    *) python3 - "$prefix" "$show" "${finished[@]}" <<'PY'
import sys
prefix, show, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
values = {p: open(f"{prefix}.{p}.out.read").read().rstrip("\n") for p in programs}
if len(set(values.values())) == 1:
    value = values[programs[0]]
    print(f"equal ({len(programs)})" + (f": {value}" if show == "yes" else ""))
else:
    agree = {p: sum(values[q] == values[p] for q in programs if q != p) for p in programs}
    best = max(agree.values())
    print("DIFFER (" + ", ".join(p for p in programs if agree[p] < best or best == 0) + ")")
PY
    ;;
  esac
}

ratio() {  # a / b, or "-" when either is not a time
  python3 -c "
a, b = '$1', '$2'
try:
    print(f'{float(a) / float(b):.2f}')
except ValueError:
    if a.startswith('>') and b.replace('.', '', 1).isdigit():
        print('>' + f'{float(a[1:]) / float(b):.1f}')
    elif b.startswith('>') and a.replace('.', '', 1).isdigit():
        print('<' + f'{float(a) / float(b[1:]):.2f}')
    else:
        print('-')"
}

# ---- Table 2: calculations on long numbers
if [ "$number_table" = 1 ]; then
# Two 100 000-digit operands, the same for every program.
python3 - "$work" <<'PY'
import random, sys
rng = random.Random(28)
def digits(n):
    return str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(n - 1))
open(sys.argv[1] + "/a.txt", "w").write(digits(100000))
open(sys.argv[1] + "/b.txt", "w").write(digits(100000))
PY
a=$(cat "$work/a.txt")
b=$(cat "$work/b.txt")

# name | label | orbenta script | bc program (empty: bc is not run) | gp program |
# fraction digits compared (empty: whole integers) | Orbenta settings (id=value ...)
cases=()
write_case() {
  local name=$1
  printf '%s' "$2" > "$work/$name.label"
  printf '%s\n' "$3" > "$work/$name.orbscr"
  if [ -n "$4" ]; then printf '%s\n' "$4" > "$work/$name.bc"; fi
  printf '%s\n' "$5" > "$work/$name.gp"
  printf '%s' "$6" > "$work/$name.digits"
  shift 6
  if [ $# -gt 0 ]; then orbenta_options "$work/data-$name" "$@"; fi
  cases+=("$name")
}
write_case pow "2^1000000, printed" 'print(toextnumber(2) ^ 1000000);' '2^1000000' 'print(2^1000000)' ""
write_case fact "factorial(100000), printed" 'print(factorial(toextnumber(100000)));' \
  'define f(n) { auto p, i; p = 1; for (i = 2; i <= n; i++) p *= i; return p; }
f(100000)' 'print(100000!)' ""
write_case mul "100000 x 100000 digits, printed" "a = toextnumber(\"$a\");
b = toextnumber(\"$b\");
print(a * b);" "$a * $b" "print($a * $b)" ""

# Real functions to N fraction digits, asked for by the script itself (setexact:
# division, root and logarithm digits). bc and gp compute 10 digits more; every
# program's digits are cut to N before they are compared. The sine also needs the
# extreme-number road of the trigonometric functions (it takes the argument's
# division digits).
real_case() {  # name, label, orbenta expression, bc expression, gp expression, N, settings...
  local name=$1 label=$2 orb=$3 bc=$4 gp=$5 n=$6
  shift 6
  local bc_program=""
  [ -n "$bc" ] && bc_program="scale=$((n + 10)); $bc"
  write_case "$name" "$label" "print($orb);" "$bc_program" "default(realprecision, $((n + 10))); print($gp)" "$n" "$@"
}
real_case sqrt_1e4 "sqrt(2), 10000 digits" "rad(setexact(2, 0, 10000, 0), 2)" "sqrt(2)" "sqrt(2)" 10000
for n in 1000 10000; do
  real_case "ln_$n" "ln(2), $n digits" "ln(setexact(2, 0, 0, $n))" "l(2)" "log(2)" "$n"
  real_case "exp_$n" "exp(1), $n digits" "exp(setexact(1, $n, 0, 0))" "e(1)" "exp(1)" "$n"
  real_case "sin_$n" "sin(1), $n digits" "sin(setexact(1, $n, 0, 0))" "s(1)" "sin(1)" "$n" ExtremeTrigonometric=1
done
real_case sqrt_1e5 "sqrt(2), 100000 digits" "rad(setexact(2, 0, 100000, 0), 2)" "" "sqrt(2)" 100000
real_case ln_1e5 "ln(2), 100000 digits" "ln(setexact(2, 0, 0, 100000))" "" "log(2)" 100000

# A case's printed digits, cut to its count.
case_digits() { normalise $compared; }

have_gp=0
command -v gp >/dev/null 2>&1 && have_gp=1

# One untimed run of each program first, so that no row pays for loading a
# program that has just been built.
# A setting the program refuses would measure and compare other digits than the table's: stop.
printf 'print(1);\n' > "$work/warm.orbscr"
warm=$(XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$build/bin/orbenta-run" "$work/warm.orbscr" 2>&1 || true)
if [[ "$warm" == *"of the options file cannot be used"* ]]; then
  printf 'compare.sh: orbenta-run refuses the settings of the comparison:\n%s\n' "$warm" >&2
  exit 1
fi
echo 1 | bc -q >/dev/null 2>&1 || true
[ "$have_gp" = 1 ] && { gp -q -f </dev/null >/dev/null 2>&1 || true; }

echo "Whole processes, wall time in seconds (median of $repeat starts below 5 s; timeout ${timeout_s} s), on $(nproc) cores:"
printf '%-36s %10s %10s %10s %10s %10s %s\n' "calculation" "orbenta" "bc" "gp" "orb/gp" "bc/orb" "digits"
for case in "${cases[@]}"; do
  label=$(cat "$work/$case.label")
  compared=$(cat "$work/$case.digits")
  data="$work/data"
  [ -d "$work/data-$case" ] && data="$work/data-$case"
  t_orb=$(XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$work/config" \
          run_median "$work/$case.orb.out" "$build/bin/orbenta-run" "$work/$case.orbscr")
  t_bc="-"
  if [ -e "$work/$case.bc" ]; then
    t_bc=$(BC_LINE_LENGTH=0 run_median "$work/$case.bc.out" bc -q -l "$work/$case.bc" </dev/null)
  fi
  if [ "$have_gp" = 1 ]; then
    t_gp=$(run_median "$work/$case.gp.out" gp -q -s 200000000 -f "$work/$case.gp" </dev/null)
  else
    t_gp="-"
  fi
  # Digits: every program that finished must print the same number.
  digits=$(agreement case_digits "$work/$case" no orb bc gp)
  printf '%-36s %10s %10s %10s %10s %10s %s\n' "$label" "$t_orb" "$t_bc" "$t_gp" \
    "$(ratio "$t_orb" "$t_gp")" "$(ratio "$t_bc" "$t_orb")" "$digits"
done
[ "$have_gp" = 1 ] || echo "gp (Debian package pari-gp) is not installed: tools/ensure-packages.sh installs it."
fi

# ---- Table 3: script speed and memory
#
# The same small programs in Orbenta's script language, in bc and in Python 3,
# started in paired rounds as whole processes (bench/script_speed.py): median
# wall times and peak memories, every program that finished printing the same
# numbers; then the peak memory of Orbenta on scripts that hold much (an array,
# a long loop, a script of ten million bytes, the sieve).
if [ "$script_table" = 1 ]; then
# Orbenta with the settings it ships with.
mkdir -p "$work/plain/Orbenta" "$work/plain-config" "$work/scripts"
cp Data/options.xml "$work/plain/Orbenta/options.xml"
XDG_DATA_HOME="$work/plain" XDG_CONFIG_HOME="$work/plain-config" \
  python3 bench/script_speed.py "$work/scripts" "$build/bin/orbenta-run" "$repeat" "$timeout_s"
fi

# ---- Table 4: the graph page's graphs, in process
if [ "$graph_table" = 1 ]; then
  if cmake --build "$build" --target bench_graph_sampling >/dev/null 2>&1; then
    echo
    echo "The graph page's graphs (x from -10 to 10 on its 914 x 515 plane), each sampled and drawn, median of 5:"
    "$build/bin/bench_graph_sampling" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
      sed -n '/^Benchmark/,$p' | grep -v -e '_mean' -e '_stddev' -e '_cv'
  else
    echo "bench_graph_sampling is not built (the desktop program is left out of $build)."
  fi
fi
