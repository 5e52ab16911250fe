#!/usr/bin/env python3
"""How long orbenta-run takes to end after Ctrl+C, wherever the run is.

Runs every example script and a corpus of long scripts (loops, numbers of
10^5 to 10^6 digits, long statements, huge reads and prints, a start-up with
large constants) through orbenta-run, sends SIGINT at random moments (a fixed
seed), and prints per script the worst and the median time from the signal to
the end of the process, and whether every stopped run exited with status 130.

    tools/stop_latency.py [--runner build/bin/orbenta-run] [--signals 5]
                          [--seed 49] [--only REGEX] [--limit-ms 100]

A run that ends before its signal is sent is not a stop: it is counted apart
("ended first") and another moment, earlier, is tried. A signal that comes
before the program's own code runs (while the dynamic loader works) ends it
the default way, which the shell also reports as 130; those are counted apart. The exit status of the
harness is 1 when a stopped run gave another status than 130, or when a
script's worst time passes --limit-ms; the table marks those lines. Times
depend on the machine's load: measure on an idle machine, several times.
"""

import argparse
import os
import random
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# How long a stopped run may take before the harness kills it and writes it
# down as not stopped.
GIVE_UP_SECONDS = 30.0
# A run that ends before its signal is tried again this many times, each time
# earlier.
RETRIES = 4
# A run that ends with another status than 130 this soon after the signal had
# ended already: its exit was under way when the signal came.
ENDED_AS_SIGNALLED_SECONDS = 0.002
# How long a script may take to get ready for its signals.
READY_SECONDS = 120.0


@dataclass
class Case:
    name: str
    script: str                        # the script text (written to NAME.orbscr)
    window: tuple                      # the signal comes between these seconds after the start
    options: dict = field(default_factory=dict)  # options file entries to change
    files: dict = field(default_factory=dict)    # further files of the case's folder: name -> bytes
    ready: str = ""                    # the window starts once standard output holds this line
    output: bytes = None               # what a run left alone writes (a run that wrote it all was not stopped)


# A number of 3 000 000 digits (7^3550000) in `a`, then the ready line.
THREE_MILLION_DIGITS = "a = toextnumber(7) ^ 3550000;\nprint(\"ready\");\n"


def sum_of_terms(count, term):
    return "+".join([term] * count)


def long_call_chain(depth):
    text = "b[1]"
    for i in range(depth):
        text = ("rtrim(%s)" if i % 2 else "trim(%s)") % text
    return text


def statements(size_bytes):
    lines, size, i = ["x = 0;\n"], 0, 0
    while size < size_bytes:
        line = "x = x + %d;\n" % (i % 100)
        lines.append(line)
        size += len(line)
        i += 1
    lines.append("print(x);\n")
    return "".join(lines)


def corpus():
    """The long scripts; each runs far longer than its signal window."""
    cases = [
        # Loops.
        Case("loop-1e8", "i = 0;\nwhile (i < 100000000) { i = i + 1; }\nprint(i);\n", (0.05, 1.5)),
        Case("loop-calls", "function f(number n) { return n * 2 + 1; }\n"
             "s = 0;\nfor (i = 0; i < 100000000; i++) { s = s + f(i); }\nprint(s);\n", (0.05, 1.5)),
        Case("loop-array", "for (i = 0; i < 10000000; i++) { a[i] = i * i; }\nprint(summall(a));\n", (0.05, 1.5)),
        Case("loop-text", "t = \"\";\nfor (i = 0; i < 100000000; i++) { t = t + \"ab\"; }\nprint(strlen(t));\n",
             (0.05, 1.5)),
        Case("loop-extreme", "x = toextnumber(1);\nwhile (1) { x = x * 3 / 2; }\n", (0.05, 1.5)),
        # Numbers of 10^5 to 10^6 digits, computed again and again.
        Case("root-1e6", "while (1) { x = rad(setexact(2, 0, 1000000, 0), 2); }\n", (0.05, 2.5)),
        Case("ln-1e6", "while (1) { x = ln(setexact(7, 0, 0, 1000000)); }\n", (0.05, 2.5)),
        Case("exp-1e5", "while (1) { x = exp(setexact(3, 0, 0, 100000)); }\n", (0.05, 2.5)),
        Case("sin-1e5", "while (1) { x = sin(setexact(1, 0, 0, 100000)); }\n", (0.05, 2.5)),
        Case("division-1e6", "while (1) { x = 1 / setexact(7, 1000000, 0, 0); }\n", (0.05, 2.5)),
        Case("power-1e6", "while (1) { x = toextnumber(3) ^ 2000000; y = x * x; }\n", (0.05, 2.5)),
        Case("factorial-1e5", "while (1) { x = factorial(toextnumber(100000)); }\n", (0.05, 2.5)),
        # Operations on numbers of 3 * 10^6 digits, whose copies and conversions
        # take tens of MB.
        Case("product-3e6", THREE_MILLION_DIGITS + "while (1) { x = a * (a + 1); }\n", (0.0, 1.5), ready="ready"),
        Case("quotient-3e6", THREE_MILLION_DIGITS + "while (1) { x = (a * a) / (a + 1); }\n", (0.0, 1.5),
             ready="ready"),
        Case("noc-3e6", THREE_MILLION_DIGITS + "while (1) { x = noc(a, a + 2); }\n", (0.0, 1.5), ready="ready"),
        Case("tostring-3e6", THREE_MILLION_DIGITS + "while (1) { t = tostring(a * (a + 1)); }\n", (0.0, 1.5),
             ready="ready"),
        # A chain of assignments and a printed result at 10^6 digits.
        Case("chain-1e6", "a = toextnumber(7) ^ 1183000;\nb = toextnumber(3) ^ 2095000;\nc = toextnumber(11) ^ 960000;\n"
             "print(\"ready\");\nwhile (1) { x = a * b; y = x / c; z = y + a; print(z); }\n", (0.0, 1.5),
             ready="ready"),
        Case("tostring-1e6", "x = 1 / setexact(7, 1000000, 0, 0);\nwhile (1) { t = tostring(x); }\n", (0.3, 2.5)),
        Case("print-1e6", "x = 1 / setexact(7, 1000000, 0, 0);\nwhile (1) { print(x); }\n", (0.3, 2.5)),
        # Long statements.
        Case("terms-without-value-1000",
             "y = rtrim(trim((b[1])));\nz = " + sum_of_terms(1000, "y") + " == " + long_call_chain(200) + ";\n",
             (0.05, 1.5)),
        Case("terms-without-value-5001",
             "y = rtrim(trim((b[1])));\nz = " + sum_of_terms(5001, "y") + " == " + long_call_chain(200) + ";\n",
             (0.05, 1.5)),
        Case("flat-sum-200000", "while (1) { x = " + sum_of_terms(200000, "1") + "; }\n", (0.05, 1.5)),
        Case("nested-1000", "while (1) { x = " + "(" * 1000 + "1" + ")" * 1000 + "; }\n", (0.05, 1.5)),
        # Built-ins that go over many items.
        Case("summall-1e6", "for (i = 0; i < 1000000; i++) { a[i] = i; }\nprint(\"ready\");\n"
             "while (1) { s = summall(a); }\n", (0.0, 1.0), ready="ready"),
        Case("median-1e6", "for (i = 0; i < 1000000; i++) { a[i] = 1000000 - i; }\nprint(\"ready\");\n"
             "while (1) { s = median(a); }\n", (0.0, 1.0), ready="ready"),
        Case("calcvalues-1e7", "f = x ^ 2 + 1;\nt = calcvalues(f, 0, 10000000, 1, \"x\", 0);\nprint(1);\n",
             (0.02, 1.5)),
        Case("determinant-120", "m = creatematrix();\nsetmatrixsize(m, 120, 120);\n"
             "for (i = 0; i < 120; i++) { for (j = 0; j < 120; j++) { m[i][j] = (i * j) % 7 + (i == j); } }\n"
             "print(\"ready\");\nwhile (1) { d = determinant(m); }\n", (0.0, 1.0), ready="ready"),
        # Huge reads and prints.
        Case("script-20MB", statements(20 * 1024 * 1024), (0.02, 1.0)),
        Case("readfile-100MB", "h = openfile(\"big.txt\", \"rb\");\n"
             "while (1) { seekfile(h, 0); s = readfile(h, 100000000); }\n", (0.05, 1.5),
             files={"big.txt": b"0123456789" * 10000000}),
        Case("print-32MB", "s = \"x\";\nfor (i = 0; i < 25; i++) { s = s + s; }\nwhile (1) { print(s); }\n",
             (0.05, 1.5)),
        Case("strlen-32MB", "s = \"x\";\nfor (i = 0; i < 25; i++) { s = s + s; }\n"
             "while (1) { n = strlen(s); }\n", (0.05, 1.5)),
        Case("strrev-32MB", "s = \"xy\";\nfor (i = 0; i < 24; i++) { s = s + s; }\n"
             "while (1) { t = strrev(s); }\n", (0.05, 1.5)),
        Case("assign-256MB", "s = \"x\";\nfor (i = 0; i < 28; i++) { s = s + s; }\nprint(\"ready\");\n"
             "while (1) { t = s; }\n", (0.0, 1.0), ready="ready"),
        # A runaway recursion, stopped on its way down or while its frames unwind.
        Case("recursion-runaway", "function f(number n) { return f(n + 1) + 1; }\nprint(f(1));\n", (0.05, 1.5),
             output=b"Error in line 1 of the script: The user functions are nested too deeply for the stack of the "
                    b"script; the run is stopped.\n"),
        # Start-up: pi and e beyond the digits of their files are computed.
        Case("startup-constants-1e6", "print(1);\n", (0.0, 1.0),
             options={"PiCount": "1000000", "ExpCount": "1000000"}),
        Case("startup-constants-absurd", "print(1);\n", (0.0, 1.0),
             options={"PiCount": "2147483647", "ExpCount": "2147483647"}),
    ]
    return cases


def example_cases(runner, work):
    """Every example script, with a window as long as its own run."""
    cases = []
    for path in sorted((ROOT / "examples").glob("*.orbscr")):
        case = Case("example-" + path.stem, path.read_text(encoding="latin-1"), (0.0, 0.0))
        folder = prepare(case, work, runner)
        start = time.monotonic()
        whole = subprocess.run([runner, str(folder / "script.orbscr")], cwd=folder, env=environment(folder),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        case.window = (0.0, time.monotonic() - start)
        case.output = whole.stdout
        cases.append(case)
    return cases


def options_text(runner, changes):
    text = (Path(runner).parent / "Data" / "options.xml").read_text(encoding="utf-8")
    for name, value in changes.items():
        text, count = re.subn(r'(<option id="%s" text=")[^"]*(")' % re.escape(name), r"\g<1>%s\g<2>" % value, text)
        if count != 1:
            sys.exit("stop_latency: the default options have no %s" % name)
    return text


def prepare(case, work, runner):
    """The case's folder: its script, its files, its own data and config folders."""
    folder = work / case.name
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "data" / "Orbenta").mkdir(parents=True)
    (folder / "config").mkdir()
    (folder / "script.orbscr").write_text(case.script, encoding="latin-1")
    for name, data in case.files.items():
        (folder / name).write_bytes(data)
    if case.options:
        (folder / "data" / "Orbenta" / "options.xml").write_text(options_text(runner, case.options),
                                                                 encoding="utf-8")
    return folder


def environment(folder):
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = str(folder / "data")
    env["XDG_CONFIG_HOME"] = str(folder / "config")
    return env


def wait_exit(pidfd, seconds):
    """True when the process ended within `seconds`."""
    readable, _, _ = select.select([pidfd], [], [], max(0.0, seconds))
    return bool(readable)


def wait_ready(process, pidfd, folder, marker):
    """Waits until the run's standard output holds `marker`; False when the
    run ended or took too long first."""
    deadline = time.monotonic() + READY_SECONDS
    while time.monotonic() < deadline:
        if marker.encode() in (folder / "stdout").read_bytes():
            return True
        if wait_exit(pidfd, 0.005):
            return False
    return False


def one_stop(runner, folder, delay, case):
    """Starts the script, sends SIGINT `delay` seconds after its start (or
    after it wrote the case's ready line). Returns ("stopped", seconds,
    status), ("ended first", None, status) or ("not stopped", None, None)."""
    ready = case.ready
    # Only the runs that end on their own, or wait for a line, keep their
    # output: the endless prints would fill the disk.
    keep = bool(ready) or case.output is not None
    with open(folder / "stderr", "wb") as err, open(folder / "stdout", "wb") as out:
        process = subprocess.Popen([runner, str(folder / "script.orbscr")], cwd=folder, env=environment(folder),
                                   stdin=subprocess.DEVNULL, stdout=out if keep else subprocess.DEVNULL,
                                   stderr=err)
    pidfd = os.pidfd_open(process.pid)
    try:
        if ready and not wait_ready(process, pidfd, folder, ready):
            process.kill()
            return ("ended first", None, process.wait())
        if wait_exit(pidfd, delay):
            return ("ended first", None, process.wait())
        os.kill(process.pid, signal.SIGINT)
        sent = time.monotonic()
        if not wait_exit(pidfd, GIVE_UP_SECONDS):
            process.kill()
            process.wait()
            return ("not stopped", None, None)
        took = time.monotonic() - sent
        status = process.wait()
        # A run that ends on its own as the signal comes (its exit already
        # under way) ends with its own status at once: not a stop.
        if status not in (130, -signal.SIGINT) and took < ENDED_AS_SIGNALLED_SECONDS:
            return ("ended first", None, status)
        # One that wrote all it writes when left alone was ending (the
        # process's own end takes a while on a busy machine).
        if status not in (130, -signal.SIGINT) and case.output is not None and \
                (folder / "stdout").read_bytes() == case.output:
            return ("ended first", None, status)
        return ("stopped", took, status)
    finally:
        os.close(pidfd)


def status_text(status):
    if status is None:
        return "none"
    if status < 0:
        return "signal %d" % -status
    return str(status)


def measure(case, runner, work, rng, signals):
    folder = prepare(case, work, runner)
    times, statuses, ended_first, not_stopped = [], [], 0, 0
    for _ in range(signals):
        low, high = case.window
        delay = rng.uniform(low, high)
        for _ in range(RETRIES + 1):
            outcome, took, status = one_stop(runner, folder, delay, case)
            if outcome != "ended first":
                break
            ended_first += 1
            delay = rng.uniform(low, low + (delay - low) / 2)
        if outcome == "stopped":
            times.append(took)
            statuses.append(status)
        elif outcome == "not stopped":
            not_stopped += 1
    return times, statuses, ended_first, not_stopped


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runner", default=str(ROOT / "build" / "bin" / "orbenta-run"))
    parser.add_argument("--signals", type=int, default=5, help="signals per script")
    parser.add_argument("--seed", type=int, default=49)
    parser.add_argument("--only", default="", help="only the scripts whose name matches this expression")
    parser.add_argument("--limit-ms", type=float, default=100.0)
    parser.add_argument("--list", action="store_true", help="list the scripts and their signal windows")
    args = parser.parse_args()
    runner = str(Path(args.runner).resolve())
    if not os.access(runner, os.X_OK):
        sys.exit("stop_latency: no program " + runner)

    rng = random.Random(args.seed)
    failed = False
    with tempfile.TemporaryDirectory(prefix="orbenta-stop-latency-") as temp:
        work = Path(temp)
        selected = re.compile(args.only) if args.only else None
        cases = [c for c in corpus() if selected is None or selected.search(c.name)]
        if selected is None or any(selected.search("example-" + p.stem) for p in (ROOT / "examples").glob("*.orbscr")):
            cases = [c for c in example_cases(runner, work) if selected is None or selected.search(c.name)] + cases
        if args.list:
            for case in cases:
                print("%-28s %.3f-%.3f s" % (case.name, case.window[0], case.window[1]))
            return 0
        print("%-28s %7s %10s %10s  %s" % ("script", "stops", "median ms", "worst ms", "exit statuses"))
        for case in cases:
            times, statuses, ended_first, not_stopped = measure(case, runner, work, rng, args.signals)
            # A signal that comes while the dynamic loader still works, before
            # the program's own code has run, ends it the default way: the
            # shell reports that as 130 too.
            killed = statuses.count(-signal.SIGINT)
            wrong = [s for s in statuses if s not in (130, -signal.SIGINT)]
            notes = []
            if killed:
                notes.append("%d ended by the signal before the program's code ran" % killed)
            if not statuses:
                status = "-"
            elif wrong:
                status = ", ".join(status_text(s) for s in statuses)
            else:
                status = "130"
            if ended_first:
                notes.append("%d ended first" % ended_first)
            if not_stopped:
                notes.append("%d not ended %.0f s after the signal" % (not_stopped, GIVE_UP_SECONDS))
            median = "%.1f" % (statistics.median(times) * 1000) if times else "-"
            worst = "%.1f" % (max(times) * 1000) if times else "-"
            over = times and max(times) * 1000 > args.limit_ms
            bad = bool(wrong) or not_stopped > 0 or over
            failed = failed or bad
            print("%-28s %7d %10s %10s  %s%s%s" % (case.name, len(times), median, worst, status,
                                                   " (" + "; ".join(notes) + ")" if notes else "",
                                                   "  <<" if bad else ""), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
