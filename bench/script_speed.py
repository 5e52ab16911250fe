#!/usr/bin/env python3
"""Table 3 of bench/compare.sh: script speed and memory, whole processes.

The same small programs in Orbenta's script language, in bc, in gp and in
Python 3. Every program is started --repeat times; the starts are paired (one
round runs Orbenta, bc, gp and Python one after the other), so that the load of a shared
machine falls on all of them alike. The table shows the median wall time and
the median peak memory (maximum resident set of that process alone), and every
program that finished must print the same numbers.

script_speed.py WORK ORBENTA_RUN REPEAT TIMEOUT
  WORK         a folder of its own: the programs and their outputs go there
  ORBENTA_RUN  the orbenta-run program; XDG_DATA_HOME and XDG_CONFIG_HOME of
               the environment say which settings it takes
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

WORK, ORBENTA, REPEAT, TIMEOUT = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
# The system's Python, not another interpreter an environment puts first on the PATH.
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else ""
BC = shutil.which("bc") or ""
GP = shutil.which("gp") or ""


def program(name, label, orbenta, bc, python, gp=""):
    return {"name": name, "label": label, "orb": orbenta, "bc": bc, "py": python, "gp": gp}


SIEVE_N = 1000000

PROGRAMS = [
    program("loop6", "loop of 10^6 steps summing",
            "s = 0;\nfor (i = 0; i < 1000000; i++) {\n  s = s + i;\n}\nprint(s);\n",
            "s = 0\nfor (i = 0; i < 1000000; i++) { s = s + i }\ns\n",
            "s = 0\nfor i in range(1000000):\n    s = s + i\nprint(s)\n",
            "s = 0; for (i = 0, 999999, s = s + i); print(s)\n"),
    program("loop7", "loop of 10^7 steps summing",
            "s = 0;\nfor (i = 0; i < 10000000; i++) {\n  s = s + i;\n}\nprint(s);\n",
            "s = 0\nfor (i = 0; i < 10000000; i++) { s = s + i }\ns\n",
            "s = 0\nfor i in range(10000000):\n    s = s + i\nprint(s)\n",
            "s = 0; for (i = 0, 9999999, s = s + i); print(s)\n"),
    program("fib25", "recursive fib(25)",
            "function fib(number n) {\n  if (n < 2) {\n    return n;\n  }\n  return fib(n - 1) + fib(n - 2);\n}\n"
            "print(fib(25));\n",
            "define f(n) { if (n < 2) return (n); return (f(n - 1) + f(n - 2)); }\nf(25)\n",
            "def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)\nprint(fib(25))\n",
            "fib(n) = if (n < 2, n, fib(n - 1) + fib(n - 2))\nprint(fib(25))\n"),
    program("fib30", "recursive fib(30)",
            "function fib(number n) {\n  if (n < 2) {\n    return n;\n  }\n  return fib(n - 1) + fib(n - 2);\n}\n"
            "print(fib(30));\n",
            "define f(n) { if (n < 2) return (n); return (f(n - 1) + f(n - 2)); }\nf(30)\n",
            "def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)\nprint(fib(30))\n",
            "fib(n) = if (n < 2, n, fib(n - 1) + fib(n - 2))\nprint(fib(30))\n"),
    program("calls", "nested loops, 10^6 calls of f(a, b)",
            "function f(number a, number b) {\n  return a + b;\n}\ns = 0;\nfor (i = 0; i < 1000; i++) {\n"
            "  for (j = 0; j < 1000; j++) {\n    s = s + f(i, j);\n  }\n}\nprint(s);\n",
            "define f(a, b) { return (a + b); }\ns = 0\n"
            "for (i = 0; i < 1000; i++) { for (j = 0; j < 1000; j++) { s = s + f(i, j) } }\ns\n",
            "def f(a, b):\n    return a + b\ns = 0\nfor i in range(1000):\n    for j in range(1000):\n"
            "        s = s + f(i, j)\nprint(s)\n",
            "f(a, b) = a + b\ns = 0; for (i = 0, 999, for (j = 0, 999, s = s + f(i, j))); print(s)\n"),
    program("nested", "nested loops 1000 x 1000",
            "s = 0;\nfor (i = 0; i < 1000; i++) {\n  for (j = 0; j < 1000; j++) {\n    s = s + i * j;\n  }\n}\n"
            "print(s);\n",
            "s = 0\nfor (i = 0; i < 1000; i++) { for (j = 0; j < 1000; j++) { s = s + i * j } }\ns\n",
            "s = 0\nfor i in range(1000):\n    for j in range(1000):\n        s = s + i * j\nprint(s)\n",
            "s = 0; for (i = 0, 999, for (j = 0, 999, s = s + i * j)); print(s)\n"),
    program("array", "array of 10^5: fill, sum, write back",
            "n = 100000;\nfor (i = 0; i < n; i++) {\n  a[i] = i;\n}\ns = 0;\nfor (i = 0; i < n; i++) {\n"
            "  s = s + a[i];\n  a[i] = s;\n}\nprint(s, a[n - 1]);\n",
            "n = 100000\nfor (i = 0; i < n; i++) { a[i] = i }\ns = 0\n"
            "for (i = 0; i < n; i++) { s = s + a[i]; a[i] = s }\ns\na[n - 1]\n",
            "n = 100000\na = [0] * n\nfor i in range(n):\n    a[i] = i\ns = 0\nfor i in range(n):\n"
            "    s = s + a[i]\n    a[i] = s\nprint(s, a[n - 1])\n",
            "n = 100000; a = vector(n); for (i = 1, n, a[i] = i - 1)\n"
            "s = 0; for (i = 1, n, s = s + a[i]; a[i] = s); print(s, \" \", a[n])\n"),
    program("sieve", "sieve of Eratosthenes to 10^6",
            f"n = {SIEVE_N};\nfor (i = 0; i <= n; i++) {{\n  p[i] = 1;\n}}\np[0] = 0;\np[1] = 0;\n"
            "for (i = 2; i * i <= n; i++) {\n  if (p[i] == 1) {\n    for (j = i * i; j <= n; j = j + i) {\n"
            "      p[j] = 0;\n    }\n  }\n}\nc = 0;\nfor (i = 0; i <= n; i++) {\n  c = c + p[i];\n}\nprint(c);\n",
            f"n = {SIEVE_N}\nfor (i = 0; i <= n; i++) {{ p[i] = 1 }}\np[0] = 0\np[1] = 0\n"
            "for (i = 2; i * i <= n; i++) { if (p[i] == 1) { for (j = i * i; j <= n; j = j + i) { p[j] = 0 } } }\n"
            "c = 0\nfor (i = 0; i <= n; i++) { c = c + p[i] }\nc\n",
            f"n = {SIEVE_N}\np = [1] * (n + 1)\np[0] = 0\np[1] = 0\ni = 2\nwhile i * i <= n:\n"
            "    if p[i] == 1:\n        for j in range(i * i, n + 1, i):\n            p[j] = 0\n    i += 1\n"
            "print(sum(p))\n",
            # gp's stack of 8 MB holds no vector of a million entries.
            f"default(parisizemax, 10^9)\nn = {SIEVE_N}; p = vectorsmall(n + 1, k, 1); p[1] = 0; p[2] = 0\n"
            "i = 2; while (i * i <= n, if (p[i + 1] == 1, forstep (j = i * i, n, i, p[j + 1] = 0)); i++)\n"
            "c = 0; for (k = 1, n + 1, c += p[k]); print(c)\n"),
    program("text", "text of 10^5 characters by +",
            "t = \"\";\nfor (i = 0; i < 100000; i++) {\n  t = t + \"a\";\n}\nprint(strlen(t));\n",
            "",
            "t = \"\"\nfor i in range(100000):\n    t = t + \"a\"\nprint(len(t))\n"),
    program("empty", "empty script (start-up)", "\n", "\n", "\n", "\n"),
]


def command(kind, path):
    if kind == "orb":
        return [ORBENTA, path]
    if kind == "bc":
        return [BC, "-q", path] if BC else None
    if kind == "gp":
        return [GP, "-q", path] if GP else None
    return [PYTHON, path] if PYTHON else None


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run(kind, name):
    """One start: (seconds, peak KiB, output), or (None, None, reason)."""
    path = os.path.join(WORK, f"s-{name}.{kind}")
    argv = command(kind, path)
    if argv is None:
        return None, None, "not installed"
    env = dict(os.environ, BC_LINE_LENGTH="0")
    out_path = path + ".out"
    peak_path = path + ".peak"
    # GNU time reports the peak of the program alone: a child forked by this
    # script would count this script's own memory from before its exec.
    timed = ["/usr/bin/time", "-f", "%M", "-o", peak_path] + argv if os.path.exists("/usr/bin/time") else argv
    with open(out_path, "wb") as out, open(os.devnull, "rb") as nothing:
        start = time.monotonic()
        child = subprocess.Popen(timed, stdin=nothing, stdout=out, stderr=subprocess.DEVNULL, env=env,
                                 start_new_session=True)
        # A blocking wait sees the end at once; wait(timeout=...) polls in sleeps of up
        # to 50 ms, which rounded every time up to its next poll.
        timer = threading.Timer(TIMEOUT, kill_group, (child.pid,))
        timer.start()
        status = child.wait()
        seconds = time.monotonic() - start
        timer.cancel()
        if status == -signal.SIGKILL and seconds >= TIMEOUT:
            return None, None, f">{TIMEOUT:g}"
    if status != 0:
        return None, None, f"failed({status})"
    peak = None
    if os.path.exists(peak_path):
        with open(peak_path) as f:
            peak = int(f.read().split()[-1])
    with open(out_path, "rb") as out:
        printed = " ".join(out.read().decode("latin-1").split())
    return seconds, peak, printed


def fmt_time(value):
    return f"{value:.3f}" if isinstance(value, float) else value


def fmt_ratio(a, b):
    return f"{a / b:.2f}" if isinstance(a, float) and isinstance(b, float) and b > 0 else "-"


def main():
    for p in PROGRAMS:
        for kind in ("orb", "bc", "gp", "py"):
            text = p[kind]
            path = os.path.join(WORK, f"s-{p['name']}.{kind}")
            if text:
                with open(path, "w") as f:
                    f.write(text)
            elif os.path.exists(path):
                os.remove(path)

    print()
    print(f"Script speed, whole processes: median wall time (s) and peak memory (MiB) of {REPEAT} paired starts "
          f"(timeout {TIMEOUT:g} s):")
    header = f"{'program':<40} {'orbenta':>8} {'bc':>8} {'gp':>8} {'python3':>8} {'orb/bc':>7} {'orb/gp':>7} " \
             f"{'orb/py':>7} {'orb MiB':>8} {'py MiB':>7}  results"
    print(header)
    for p in PROGRAMS:
        kinds = [k for k in ("orb", "bc", "gp", "py") if p[k] and command(k, "") is not None]
        times = {k: [] for k in kinds}
        peaks = {k: [] for k in kinds}
        outputs = {}
        failed = {}
        for round_ in range(REPEAT):
            for kind in kinds:
                if kind in failed:
                    continue
                seconds, peak, printed = run(kind, p["name"])
                if seconds is None:
                    failed[kind] = printed
                    continue
                times[kind].append(seconds)
                peaks[kind].append(peak)
                outputs[kind] = printed
            # Programs of 5 s or more are started once.
            if round_ == 0 and any(t and t[0] >= 5 for t in times.values()):
                break
        med = {k: (failed[k] if k in failed else statistics.median(times[k])) for k in kinds}
        peak = {k: (statistics.median(peaks[k]) / 1024 if peaks[k] and None not in peaks[k] else None)
                for k in kinds}
        finished = {k: outputs[k] for k in kinds if k not in failed}
        if p["name"] == "empty":
            results = "-"
        elif len(finished) < 2:
            results = "one finished" if finished else "-"
        elif len(set(finished.values())) == 1:
            results = f"equal ({len(finished)}): {next(iter(finished.values()))}"
        else:
            results = "DIFFER: " + "; ".join(f"{k} {v}" for k, v in finished.items())
        orb, bc, gp, py = med.get("orb", "-"), med.get("bc", "-"), med.get("gp", "-"), med.get("py", "-")
        orb_mib = f"{peak['orb']:.1f}" if peak.get("orb") else "-"
        py_mib = f"{peak['py']:.1f}" if peak.get("py") else "-"
        print(f"{p['label']:<40} {fmt_time(orb):>8} {fmt_time(bc):>8} {fmt_time(gp):>8} {fmt_time(py):>8} "
              f"{fmt_ratio(orb, bc):>7} {fmt_ratio(orb, gp):>7} {fmt_ratio(orb, py):>7} {orb_mib:>8} {py_mib:>7}  "
              f"{results}", flush=True)
    if not PYTHON:
        print("Python 3 is not installed: its column stays empty.")
    if not GP:
        print("gp (Debian package pari-gp) is not installed: its column stays empty.")
    memory_table()


def orbenta_peak(name, text, expected):
    """Median seconds and peak KiB of Orbenta on one script, and whether it printed `expected`."""
    path = os.path.join(WORK, f"s-{name}.orb")
    with open(path, "w") as f:
        f.write(text)
    seconds, peaks, printed = [], [], ""
    for _ in range(REPEAT):
        t, peak, printed = run("orb", name)
        if t is None:
            return printed, "-", printed
        seconds.append(t)
        peaks.append(peak)
        if t >= 5:
            break
    verdict = f"equal: {printed}" if printed == expected else f"DIFFER: {printed[:40]}, not {expected}"
    return statistics.median(seconds), statistics.median(peaks), verdict


def memory_table():
    print()
    print("Peak memory of Orbenta, whole process (maximum resident set), median of the starts:")
    print(f"{'script':<48} {'seconds':>8} {'peak MiB':>9} {'less start-up':>14}  result")
    _, empty_peak, _ = orbenta_peak("m-empty", "\n", "")
    rows = []
    n = 100000
    rows.append(("array of 10^5 numbers", "m-array",
                 f"for (i = 0; i < {n}; i++) {{\n  a[i] = i;\n}}\nprint(a[{n - 1}]);\n", str(n - 1)))
    for steps in (100000, 1000000, 10000000):
        rows.append((f"summing loop of {steps} steps", f"m-loop{steps}",
                     f"s = 0;\nfor (i = 0; i < {steps}; i++) {{\n  s = s + i;\n}}\nprint(s);\n",
                     str(steps * (steps - 1) // 2)))
    # A script of ten million bytes: one statement a line.
    lines, size, total, k = [], 0, 0, 0
    while size < 10 * 1000 * 1000:
        k += 1
        line = f"x = x + {k % 1000};\n"
        lines.append(line)
        size += len(line)
        total += k % 1000
    rows.append((f"10 MB script of {len(lines)} lines x = x + N;", "m-10mb", "x = 0;\n" + "".join(lines) + "print(x);\n",
                 str(total)))
    sieve = next(p for p in PROGRAMS if p["name"] == "sieve")
    rows.append(("sieve of Eratosthenes to 10^6", "m-sieve", sieve["orb"], "78498"))
    # A long computed text stored into a new variable: each copy on its way costs 16 MiB.
    rows.append(("text of 2^24 characters assigned to a new one", "m-text",
                 "t = \"a\";\nfor (i = 0; i < 24; i++) {\n  t = t + t;\n}\ns = t + \"b\";\nprint(strlen(s));\n",
                 str(2 ** 24 + 1)))
    for label, name, text, expected in rows:
        seconds, peak, verdict = orbenta_peak(name, text, expected)
        if not isinstance(seconds, float):
            print(f"{label:<48} {seconds:>8} {'-':>9} {'-':>14}  -")
            continue
        less = f"{(peak - empty_peak) / 1024:.1f}" if isinstance(empty_peak, (int, float)) else "-"
        print(f"{label:<48} {seconds:>8.3f} {peak / 1024:>9.1f} {less:>14}  {verdict}", flush=True)


if __name__ == "__main__":
    main()
