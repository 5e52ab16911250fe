#!/usr/bin/env python3
"""Writes the golden tables of the long addition, subtraction and multiplication:

  tests/funclib/arith_cases.inc       short operands in the test notation
  tests/funclib/arith_long_cases.inc  operands of 2000 and more digits, compact

Every value is computed with Python's decimal module in an exact context (the
Inexact signal is trapped, so no result is ever rounded); operands and results in
bases 16 and 256 are converted to and from decimal here. The layout of a result
(how many fraction digits it keeps) follows the library's documented result
rules, which this script states in `expected_layout`.

Test notation (tests/extnum/ext_test_support.h):
  [~|-] integer-digits [. fraction-digits] [^exp | ^^exp]
"~" is sign 0, "-" negative; bases 10 and 16 write one character per digit,
base 256 writes "[n]"; "^e" and "^^e" multiply by base^e.

Compact notation (long cases only): [-] digits [. digits], one character per
digit in bases 10 and 16 (0-9, A-F), two hexadecimal characters per digit in
base 256.

Run from the repository root:  python3 tools/gen_funclib_arith_cases.py
"""

import decimal
from decimal import Decimal
import pathlib
import random
import re

BASES = {0: 10, 1: 16, 2: 256}

ctx = decimal.getcontext()
ctx.prec = 200000
ctx.Emax = 10**9
ctx.Emin = -(10**9)
ctx.traps[decimal.Inexact] = True
ctx.traps[decimal.Rounded] = True


class Num:
    def __init__(self, sign, ints, fracs, base, exp=0, exp_kind=""):
        self.sign = sign  # "", "-" or "~"
        self.ints = list(ints)
        self.fracs = list(fracs)
        self.base = base
        self.exp = exp
        self.exp_kind = exp_kind  # "", "^" or "^^"


def parse(text, base):
    m = re.fullmatch(r"([~-]?)([^.^]*)(?:\.([^^]*))?(?:(\^\^?)(-?\d+))?", text)
    sign, ints, fracs, kind, exp = m.groups()

    def digits(s):
        out = []
        i = 0
        while i < len(s or ""):
            if s[i] == "[":
                j = s.index("]", i)
                out.append(int(s[i + 1:j]))
                i = j + 1
            else:
                out.append(int(s[i], 16))
                i += 1
        return out

    return Num(sign, digits(ints), digits(fracs), base, int(exp) if exp else 0, kind or "")


def digit_text(d, base):
    return "0123456789ABCDEF"[d] if base <= 16 else "[%d]" % d


def layout(n):
    text = n.sign + "".join(digit_text(d, n.base) for d in n.ints)
    if n.fracs:
        text += "." + "".join(digit_text(d, n.base) for d in n.fracs)
    if n.exp_kind:
        text += n.exp_kind + str(n.exp)
    return text


def compact(n):
    width = 2 if n.base == 256 else 1
    fmt = "%02X" if width == 2 else "%X"
    text = ("-" if n.sign == "-" else "") + "".join(fmt % d for d in n.ints)
    if n.fracs:
        text += "." + "".join(fmt % d for d in n.fracs)
    return text


def value(n):
    if n.sign == "~":
        return Decimal(0)
    b = Decimal(n.base)
    v = Decimal(0)
    for d in n.ints:
        v = v * b + d
    scale = Decimal(1)
    for d in n.fracs:
        scale = scale / b
        v += d * scale
    v = v * b ** n.exp if n.exp >= 0 else v / b ** (-n.exp)
    return -v if n.sign == "-" else v


def is_zero(n):
    return n.sign == "~" or all(d == 0 for d in n.ints + n.fracs)


def from_value(v, base, fraction_digits=None):
    """The digits of v in the base: no leading integer zeros (none at all below
    1), and exactly `fraction_digits` fraction digits, or as many as the value
    needs when that is None. A zero in normal form is "~"."""
    if v == 0 and fraction_digits is None:
        return Num("~", [], [], base)
    sign = "-" if v < 0 else ""
    v = abs(v)
    whole = int(v)
    rest = v - whole
    ints = []
    while whole:
        whole, d = divmod(whole, base)
        ints.insert(0, d)
    fracs = []
    while (fraction_digits is None and rest) or (fraction_digits is not None and len(fracs) < fraction_digits):
        rest *= base
        d = int(rest)
        fracs.append(d)
        rest -= d
    assert rest == 0, "value needs more fraction digits than kept"
    return Num(sign, ints, fracs, base)


def normal(n):
    if is_zero(n):
        return Num("~", [], [], n.base)
    ints = list(n.ints)
    while ints and ints[0] == 0:
        ints.pop(0)
    fracs = list(n.fracs)
    while fracs and fracs[-1] == 0:
        fracs.pop()
    return Num(n.sign, ints, fracs, n.base, n.exp, n.exp_kind)


def magnitude(n):
    return Num("" if n.sign != "~" else "~", n.ints, n.fracs, n.base, n.exp, n.exp_kind)


def negated(n):
    sign = {"": "-", "-": "", "~": "~"}[n.sign]
    return Num(sign, n.ints, n.fracs, n.base, n.exp, n.exp_kind)


# ---- The result rules ----------------------------------------------------------------------


def summation(a, b):
    """Operands are taken in normal form. A zero gives the other operand; mixed
    signs go to the subtraction; the sum of two positives keeps as many fraction
    digits as the longer operand fraction (1.5 + 2.5 = 4.0)."""
    a, b = normal(a), normal(b)
    if is_zero(a) and is_zero(b):
        return Num("~", [], [], a.base)
    if is_zero(a):
        return b
    if is_zero(b):
        return a
    if a.sign == "-" and b.sign != "-":
        return subtraction(b, magnitude(a))
    if a.sign != "-" and b.sign == "-":
        return subtraction(a, magnitude(b))
    if a.sign == "-" and b.sign == "-":
        return negated(summation(magnitude(a), magnitude(b)))
    return from_value(value(a) + value(b), a.base, max(len(a.fracs), len(b.fracs)))


def subtraction(a, b):
    """Zero operands give a copy as written (the other one negated); otherwise
    the difference in normal form."""
    if is_zero(a) and is_zero(b):
        return Num("~", [], [], a.base)
    if is_zero(a):
        return negated(b)
    if is_zero(b):
        return a
    if a.sign == "-" and b.sign != "-":
        return negated(summation(magnitude(a), b))
    if a.sign != "-" and b.sign == "-":
        return summation(a, magnitude(b))
    if a.sign == "-" and b.sign == "-":
        return subtraction(magnitude(b), magnitude(a))
    return from_value(value(a) - value(b), a.base)


def multiplication(a, b):
    """0, 1 and -1 short cuts give copies as written; otherwise the product in
    normal form."""
    va, vb = value(a), value(b)
    if va == 0 or vb == 0:
        return Num("~", [], [], a.base)
    if va == 1 and vb == 1:
        return Num("", [1], [], a.base)
    if va == 1:
        return b
    if vb == 1:
        return a
    if va == -1 and vb == -1:
        return Num("", [1], [], a.base)
    if va == -1:
        return negated(b)
    if vb == -1:
        return negated(a)
    return from_value(va * vb, a.base)


OPERATIONS = {"+": summation, "-": subtraction, "*": multiplication}
EXACT_VALUES = {"+": lambda x, y: x + y, "-": lambda x, y: x - y, "*": lambda x, y: x * y}

# ---- Cases -----------------------------------------------------------------------------------

# (operation, a, b, base code): the library's own edge cases, then carries,
# signs and zeros in every base.
HAND_CASES = [
    ("+", "99.5", ".5", 0), ("+", "1.5", "2.5", 0), ("+", "1.25", "2.5", 0), ("+", "0", "7", 0),
    ("+", "7", "0", 0), ("+", "~", "000", 0), ("+", "7", "5", 0), ("+", "99", "1", 0), ("+", ".5", ".5", 0),
    ("+", "-2", "3", 0), ("+", "-2", "-3", 0), ("+", "007.500", "1", 0), ("+", "9.99", ".01", 0),
    ("+", ".25", ".25", 0), ("+", "999999999999999999999", "1", 0), ("+", "-.5", ".25", 0),
    ("+", "FF", "1", 1), ("+", ".8", ".8", 1), ("+", "F.F", ".1", 1), ("+", "-A", "3", 1),
    ("+", "[255]", "[1]", 2), ("+", "[255].[255]", ".[1]", 2), ("+", "[1].[128]", "[2].[128]", 2),
    ("-", "100", "1", 0), ("-", "5.1", "4.00", 0), ("-", "5", "0", 0), ("-", "0", "5", 0), ("-", "~", "~", 0),
    ("-", "7", "7", 0), ("-", "3", "5", 0), ("-", "-2", "3", 0), ("-", "2", "-3", 0), ("-", "-2", "-3", 0),
    ("-", "-5", "-3", 0), ("-", "1.25", ".75", 0), ("-", "10", ".001", 0), ("-", "1000", "999.999", 0),
    ("-", "1", ".99999", 0), ("-", "007.50", "7.5", 0), ("-", "0.5", "0.50", 0),
    ("-", "100", "1", 1), ("-", "1.8", ".9", 1), ("-", "[1][0]", "[1]", 2), ("-", "[1].[0][1]", ".[255]", 2),
    ("*", "120", "30", 0), ("*", ".5", ".05", 0), ("*", "0", "5", 0), ("*", "5", "0", 0), ("*", "1", "5", 0),
    ("*", "-1", "5", 0), ("*", "-1", "-1", 0), ("*", "1", "1", 0), ("*", "12", "12", 0), ("*", "12", ".5", 0),
    ("*", ".05", "2", 0), ("*", "1.5", "2.5", 0), ("*", "333", "22", 0), ("*", "12", "10", 0),
    ("*", "-2", "3", 0), ("*", "-2", "-3", 0), ("*", "007.50", "2", 0), ("*", "1.0", "7.25", 0),
    ("*", "99999999", "99999999", 0), ("*", ".001", ".5", 0),
    ("*", "FF", "FF", 1), ("*", ".8", "2", 1), ("*", "-1.8", "A", 1),
    ("*", "[255]", "[255]", 2), ("*", "[1].[128]", "[2]", 2), ("*", "-[16]", ".[16]", 2),
]

# Operands with exponents: the value is checked, whatever exponent the result keeps.
EXPONENT_CASES = [
    ("+", "1^5", "1", 0), ("+", "1", "1^5", 0), ("+", "12^-5", "11^-3", 0), ("+", "5^^3", "7^1", 0),
    ("+", "-1^5", "1", 0), ("+", "1.5^2", "2.25", 0), ("+", "3^^-2", "4^^-4", 0), ("+", "1^3", "-1^3", 0),
    ("+", "1^2", "F", 1), ("+", "[1]^^2", "[1].[128]", 2),
    ("-", "1^5", "1", 0), ("-", "1", "1^5", 0), ("-", "12^-5", "11^-3", 0), ("-", "5^^3", "7^1", 0),
    ("-", "2.5^1", "25", 0), ("-", "1^2", "1", 1), ("-", "[1]^1", "[1]", 2),
    ("*", "1.5^2", "2.5^-1", 0), ("*", "123^5", "45^7", 0), ("*", "123^^5", "45^^7", 0), ("*", "12^3", "5", 0),
    ("*", "5", "12^^-3", 0), ("*", "12^3", "5^^2", 0), ("*", "-1.5^2", "2", 0), ("*", "1^3", "1^-3", 0),
    ("*", "A^1", "A^1", 1), ("*", "[2]^^2", "[128]^1", 2),
]


def random_number(rng, base, max_int, max_frac, exact=False):
    sign = rng.choice(["", "", "-"])
    ints = [rng.randrange(base) for _ in range(max_int if exact else rng.randint(0, max_int))]
    fracs = [rng.randrange(base) for _ in range(max_frac if exact else rng.randint(0, max_frac))]
    if ints and rng.random() < 0.5:
        ints[0] = rng.randrange(1, base)
    if fracs and rng.random() < 0.5:
        fracs[-1] = rng.randrange(1, base)
    if not ints and not fracs:
        ints = [rng.randrange(1, base)]
    return Num(sign, ints, fracs, base)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    rng = random.Random(20260601)

    short = []
    for op, a, b, code in HAND_CASES:
        base = BASES[code]
        short.append((op, parse(a, base), parse(b, base), code))
    for code, base in BASES.items():
        for op in "+-*":
            for _ in range(30):
                short.append((op, random_number(rng, base, 9, 9), random_number(rng, base, 9, 9), code))

    lines = [
        "// Generated by tools/gen_funclib_arith_cases.py with Python's decimal; do not edit.",
        "// {operation, a, b, base code, expected result (digits as the library lays them out)}",
    ]
    for op, a, b, code in short:
        expected = OPERATIONS[op](a, b)
        assert value(expected) == EXACT_VALUES[op](value(a), value(b))
        lines.append('{\'%s\', "%s", "%s", %d, "%s"},' % (op, layout(a), layout(b), code, layout(expected)))
    (root / "tests/funclib/arith_cases.inc").write_text("\n".join(lines) + "\n")

    lines = [
        "// Generated by tools/gen_funclib_arith_cases.py with Python's decimal; do not edit.",
        "// {operation, a, b, base code, value of the result without exponent}",
    ]
    for op, a, b, code in EXPONENT_CASES:
        base = BASES[code]
        x, y = parse(a, base), parse(b, base)
        expected = from_value(EXACT_VALUES[op](value(x), value(y)), base)
        lines.append('{\'%s\', "%s", "%s", %d, "%s"},' % (op, a, b, code, layout(expected)))
    (root / "tests/funclib/arith_exponent_cases.inc").write_text("\n".join(lines) + "\n")

    lines = [
        "// Generated by tools/gen_funclib_arith_cases.py with Python's decimal; do not edit.",
        "// {operation, a, b, base code, expected result}, compact notation (see the script).",
    ]
    for code, base in BASES.items():
        # Products of long operands are costly under the sanitizers: one per
        # base, with fraction digits and a sign.
        for op, sizes, variants in (("+", (2000, 2100), (0, 1)), ("-", (2100, 2000), (0, 1)),
                                    ("*", (2000, 2000), (1,))):
            for variant in variants:
                a = random_number(rng, base, sizes[0], 40 * variant, exact=True)
                b = random_number(rng, base, sizes[1], 25 * variant, exact=True)
                a.ints[0] = b.ints[0] = 1 + rng.randrange(base - 1)
                a.sign = "" if variant == 0 else "-"
                b.sign = ""
                expected = OPERATIONS[op](a, b)
                assert value(expected) == EXACT_VALUES[op](value(a), value(b))
                lines.append('{\'%s\', "%s", "%s", %d, "%s"},' % (op, compact(a), compact(b), code, compact(expected)))
    (root / "tests/funclib/arith_long_cases.inc").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
