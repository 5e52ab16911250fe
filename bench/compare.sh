#!/usr/bin/env bash
# One table per run, side by side, results checked equal:
#   1. in process: the library's operations on the number kernels, conversions
#      included, against GMP and MPFR alone; the two ways of a decimal product;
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
#   4. in process: every graph of the examples sampled through the expression
#      engine and drawn, in both drawing modes, as finely as the spacing setting
#      asks and as the sampler does, side by side (bench_graph_sampling; left out
#      when the desktop program is not built).
#
# bench/compare.sh [--build DIR] [--timeout SECONDS] [--repeat N] [--rows REGEX] [--skip-bc] [--skip-kernel] [--skip-numbers]
#                  [--skip-scripts] [--skip-graphs]
#   --build DIR      the build folder (default: build), built here when needed
#   --timeout S      longest wait for one process (default 120); a process that
#                    takes longer is shown as ">S" and its result is not checked
#   --repeat N       starts of each program (default 3); the tables show the
#                    median
#   --rows REGEX     only the rows of table 2 whose names match (pow, fact, mul,
#                    mul_1e6, div_1e6, chain, pow3, pow3_frac, sqrt_1e4, ln_1000, ...)
#   --skip-bc        table 2 without bc
#   --skip-kernel    leave out table 1
#   --skip-numbers   leave out table 2
#   --skip-scripts   leave out table 3
#   --skip-graphs    leave out table 4
set -euo pipefail
cd "$(dirname "$0")/.."

# The helpers and the yardstick of table 3 run on the system's Python, never
# another interpreter on the path.
py=/usr/bin/python3

build=build
timeout_s=120
repeat=3
rows=".*"
run_bc=1
kernel_table=1
number_table=1
script_table=1
graph_table=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --skip-bc) run_bc=0; shift ;;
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
  "$py" -c '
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

# Runs one program under `perf stat`, which counts every process it starts
# (orbenta-run hands long work to its helper process, orbenta-kernel): prints
# "CPU FAULTS", the CPU seconds of the whole process tree and its page faults,
# or ">timeout" / "failed(status)".
run_timed() {
  local out=$1; shift
  local status
  set +e
  perf stat -x, -o "$out.perf" -e task-clock,page-faults -- timeout "$timeout_s" "$@" >"$out" 2>"$out.err"
  status=$?
  set -e
  if [ "$status" = 124 ]; then echo ">$timeout_s"; return; fi
  if [ "$status" != 0 ]; then echo "failed($status)"; return; fi
  touch "$out.ok"
  awk -F, '$3 == "task-clock" { cpu = $1 / 1000 } $3 == "page-faults" { faults = $1 }
           END { printf "%.3f %d\n", cpu, faults }' "$out.perf"
}

# The median of a list of "CPU FAULTS" (or the first failure or timeout):
# "CPU FAULTS" with each the median of its column.
median_of() {
  local t
  for t in "$@"; do
    case $t in
      '>'*|failed*) echo "$t"; return ;;
    esac
  done
  printf '%s\n' "$@" | "$py" -c '
import statistics, sys
rows = [line.split() for line in sys.stdin if line.strip()]
print(f"{statistics.median(float(r[0]) for r in rows):.3f} {int(statistics.median(int(r[1]) for r in rows))}")'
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
    *) "$py" - "$prefix" "$show" "${finished[@]}" <<'PY'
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
  "$py" -c "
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
if ! command -v perf >/dev/null 2>&1; then
  echo "compare.sh: table 2 counts CPU time with perf (Debian package linux-perf)" >&2
  exit 1
fi
# The operands, the same for every program: a, b and c of 100 000 digits,
# big_a and big_b of 10^6, big_n of 2 * 10^6.
"$py" - "$work" <<'PY'
import random, sys
rng = random.Random(28)
def digits(n):
    return str(rng.randint(1, 9)) + "".join(rng.choices("0123456789", k=n - 1))
for name, n in (("a", 100000), ("b", 100000), ("c", 100000), ("big_a", 1000000), ("big_b", 1000000),
                ("big_n", 2000000)):
    open(f"{sys.argv[1]}/{name}.txt", "w").write(digits(n))
PY
a=$(cat "$work/a.txt")
b=$(cat "$work/b.txt")
c=$(cat "$work/c.txt")
big_a=$(cat "$work/big_a.txt")
big_b=$(cat "$work/big_b.txt")
big_n=$(cat "$work/big_n.txt")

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
  if [[ $name =~ ^($rows)$ ]]; then cases+=("$name"); fi
}
write_case pow "2^1000000, printed" 'print(toextnumber(2) ^ 1000000);' '2^1000000' 'print(2^1000000)' ""
write_case fact "factorial(100000), printed" 'print(factorial(toextnumber(100000)));' \
  'define f(n) { auto p, i; p = 1; for (i = 2; i <= n; i++) p *= i; return p; }
f(100000)' 'print(100000!)' ""
write_case mul "100000 x 100000 digits, printed" "a = toextnumber(\"$a\");
b = toextnumber(\"$b\");
print(a * b);" "$a * $b" "print($a * $b)" ""
write_case mul_1e6 "10^6 x 10^6 digits, printed" "a = toextnumber(\"$big_a\");
b = toextnumber(\"$big_b\");
print(a * b);" "" "print($big_a * $big_b)" ""
# Quotients to Orbenta's 50 division digits (DivExact): gp divides with its
# remainder and writes the 50 digits from it.
write_case div_1e6 "2*10^6 / 10^6 digits, printed" "n = toextnumber(\"$big_n\");
d = toextnumber(\"$big_b\");
print(n / d);" "" "n = $big_n; d = $big_b; [q, r] = divrem(n, d); print(q, \".\", Strprintf(\"%050d\", (r * 10^50) \\ d))" 50
write_case chain "x=a*b; y=x/c; z=y+a at 10^5, printed" "a = toextnumber(\"$a\");
b = toextnumber(\"$b\");
c = toextnumber(\"$c\");
x = a * b; y = x / c; z = y + a; print(z);" "" \
  "a = $a; b = $b; c = $c; x = a * b; [q, r] = divrem(x, c); print(q + a, \".\", Strprintf(\"%050d\", (r * 10^50) \\ c))" 50
write_case pow3 "3^1000000, printed" 'print(toextnumber(3) ^ 1000000);' "" 'print(3^1000000)' ""
# 3^1000000.5 has 477 122 integer digits; gp computes 60 digits beyond them.
write_case pow3_frac "3^1000000.5, printed" 'print(toextnumber(3) ^ 1000000.5);' "" \
  'default(realprecision, 477182); print(3^1000000.5)' 50

# Real functions to N fraction digits, asked for by the script itself (setexact:
# division, root and logarithm digits). bc and gp compute 10 digits more; every
# program's digits are cut to N before they are compared. The sine also needs the
# extreme-number path of the trigonometric functions (it takes the argument's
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
real_case sqrt_1e6 "sqrt(2), 1000000 digits" "rad(setexact(2, 0, 1000000, 0), 2)" "" "sqrt(2)" 1000000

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

echo "Whole processes, CPU seconds of the process tree (perf stat task-clock; helper processes included),"
echo "median of $repeat rounds, each round starting every program once in turn; page faults of Orbenta's"
echo "process tree; timeout ${timeout_s} s; on $(nproc) cores:"
printf '%-40s %9s %9s %9s %9s %7s %7s %s\n' "calculation" "orbenta" "faults" "bc" "gp" "orb/gp" "bc/orb" "digits"
for case in "${cases[@]}"; do
  label=$(cat "$work/$case.label")
  compared=$(cat "$work/$case.digits")
  data="$work/data"
  [ -d "$work/data-$case" ] && data="$work/data-$case"
  runs_orb=() runs_bc=() runs_gp=()
  for ((round = 0; round < repeat; round++)); do
    runs_orb+=("$(XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$work/config" \
                  run_timed "$work/$case.orb.out" "$build/bin/orbenta-run" "$work/$case.orbscr")")
    if [ "$run_bc" = 1 ] && [ -e "$work/$case.bc" ]; then
      runs_bc+=("$(BC_LINE_LENGTH=0 run_timed "$work/$case.bc.out" bc -q -l "$work/$case.bc" </dev/null)")
    fi
    if [ "$have_gp" = 1 ]; then
      runs_gp+=("$(run_timed "$work/$case.gp.out" gp -q -s 1000000000 -f "$work/$case.gp" </dev/null)")
    fi
  done
  read -r t_orb f_orb <<<"$(median_of "${runs_orb[@]}")"
  t_bc="-" t_gp="-"
  [ ${#runs_bc[@]} -gt 0 ] && read -r t_bc _ <<<"$(median_of "${runs_bc[@]}")"
  [ ${#runs_gp[@]} -gt 0 ] && read -r t_gp _ <<<"$(median_of "${runs_gp[@]}")"
  # Digits: every program that finished must print the same number.
  digits=$(agreement case_digits "$work/$case" no orb bc gp)
  printf '%-40s %9s %9s %9s %9s %7s %7s %s\n' "$label" "$t_orb" "${f_orb:--}" "$t_bc" "$t_gp" \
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
  "$py" bench/script_speed.py "$work/scripts" "$build/bin/orbenta-run" "$repeat" "$timeout_s"
fi

# ---- Table 4: the graph page's graphs, in process
if [ "$graph_table" = 1 ]; then
  if cmake --build "$build" --target bench_graph_sampling >/dev/null 2>&1; then
    echo
    echo "Every graph of the examples on the graph page's 914 x 515 plane, sampled finely and bounded, and drawn, median of 5:"
    "$build/bin/bench_graph_sampling" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
      sed -n '/^Benchmark/,$p' | grep -v -e '_mean' -e '_stddev' -e '_cv'
  else
    echo "bench_graph_sampling is not built (the desktop program is left out of $build)."
  fi
fi
