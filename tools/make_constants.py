#!/usr/bin/env python3
"""Writes Data/pi.txt and Data/eln.txt: "3." / "2." followed by 20 000 fraction digits.

The digits come from `bc -l` (4*a(1), and the series of 1/k! summed term by term, with
50 guard digits) and are checked against an independent computation with Python's
decimal module (Machin's formula for pi, the factorial series for e) and against
well-known prefixes. Run once: `tools/make_constants.py [pi] [e]` (both by default);
pi takes about ten minutes.
"""
import decimal
import os
import subprocess
import sys

DIGITS = 20000
GUARD = 50

KNOWN_PREFIXES = {
    "pi": "3.14159265358979323846264338327950288419716939937510"
          "58209749445923078164062862089986280348253421170679",
    "e": "2.71828182845904523536028747135266249775724709369995"
         "95749669676277240766303535475945713821785251664274",
}
# Digits 762-767 of pi are the six nines of the Feynman point.
PI_FEYNMAN_POINT = (762, "999999")


def from_bc(expression):
    env = dict(os.environ, BC_LINE_LENGTH="0")
    program = f"scale={DIGITS + GUARD}\n{expression}\n"
    out = subprocess.run(["bc", "-l"], input=program, capture_output=True, text=True,
                         env=env, check=True).stdout.strip()
    return out


def arctan_inverse(n, context):
    """arctan(1/n) by its Taylor series."""
    with decimal.localcontext(context):
        x = decimal.Decimal(1) / n
        x2 = x * x
        term = x
        total = x
        k = 1
        eps = decimal.Decimal(10) ** -(DIGITS + GUARD)
        while abs(term) > eps:
            term *= -x2
            k += 2
            total += term / k
        return total


def pi_from_decimal():
    context = decimal.Context(prec=DIGITS + GUARD + 10)
    with decimal.localcontext(context):
        return str(4 * (4 * arctan_inverse(5, context) - arctan_inverse(239, context)))


def e_from_decimal():
    context = decimal.Context(prec=DIGITS + GUARD + 10)
    with decimal.localcontext(context):
        total = decimal.Decimal(0)
        term = decimal.Decimal(1)
        k = 0
        eps = decimal.Decimal(10) ** -(DIGITS + GUARD)
        while term > eps:
            total += term
            k += 1
            term /= k
        return str(total)


def cut(text):
    point = text.index(".")
    digits = text[point + 1:point + 1 + DIGITS]
    if len(digits) != DIGITS or not digits.isdigit():
        sys.exit(f"too few digits in {text[:20]}...")
    return text[:point + 1] + digits


def main():
    wanted = set(sys.argv[1:])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for name, expression, independent, file_name in (
            ("pi", "4*a(1)", pi_from_decimal, "pi.txt"),
            # bc's own e(1) divides by ever larger factorials; dividing the last term by k is
            # the same series at a fraction of the cost.
            ("e", "t=1; s=1; for (k=1; t>0; k++) { t=t/k; s=s+t }; s", e_from_decimal, "eln.txt")):
        if wanted and name not in wanted:
            continue
        value = cut(from_bc(expression))
        check = cut(independent())
        if value != check:
            first = next(i for i, (a, b) in enumerate(zip(value, check)) if a != b)
            sys.exit(f"{name}: bc and decimal disagree at character {first}")
        if not value.startswith(KNOWN_PREFIXES[name]):
            sys.exit(f"{name}: the known prefix does not match")
        if name == "pi":
            position, run = PI_FEYNMAN_POINT
            if value[2 + position - 1:2 + position - 1 + len(run)] != run:
                sys.exit("pi: the six nines at digit 762 are missing")
        with open(os.path.join(root, "Data", file_name), "w", newline="") as out:
            out.write(value)
        print(f"{file_name}: {len(value) - 2} fraction digits")


if __name__ == "__main__":
    main()
