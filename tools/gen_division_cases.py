#!/usr/bin/env python3
"""Writes tests/funclib/division_cases.inc and division_long_cases.inc: long
divisions with their quotients and remainders computed with Python's decimal
module on exact values (every quotient below is exact before it is truncated).

The quotient of mode 0 is a / b truncated toward zero after K fraction digits,
K = P' + t, as the long division computes it on integers:
  rb = fraction digits of b
  n  = a x base^rb           (rightL(n) = fraction digits of a beyond rb,
                              leftL(n)  = digits of the integer part of n)
  t  = the trailing zeros of b when b is a whole number (dropped from d)
  d  = the digits of b as an integer, without those zeros
  P' = P + rightL(n) + max(0, leftL(d) - leftL(n))
It is written in normal form (no leading or trailing zeros; zero is "~").
A warning is due when the quotient has no integer digit, more leading
fraction zeros than P, and digits beyond its K fraction digits (an exact
quotient lost none); its value is those zeros + P'.

Modes 1 to 3 divide the magnitudes: q = floor(|a| / |b|), r = |a| - q |b|;
the quotient carries the sign when exactly one operand is negative.

Notation: see tests/extnum/ext_test_support.h (short cases) and
tests/funclib/funclib_test_support.h (compact notation of the long cases).

Run from the repository root:  python3 tools/gen_division_cases.py
"""

import decimal
import pathlib
import random
from fractions import Fraction

BASES = {0: 10, 1: 16, 2: 256}
decimal.getcontext().prec = 20000
decimal.getcontext().rounding = decimal.ROUND_DOWN


class Number:
    def __init__(self, sign, ints, fracs, base):
        self.sign, self.ints, self.fracs, self.base = sign, ints, fracs, base

    def value(self):
        v = Fraction(0)
        for d in self.ints:
            v = v * self.base + d
        scale = Fraction(1)
        for d in self.fracs:
            scale /= self.base
            v += d * scale
        return -v if self.sign < 0 else v


def digits_of(n, base):
    out = []
    while n:
        n, r = divmod(n, base)
        out.append(r)
    return out[::-1]


def from_value(v, base, k):
    """v truncated toward zero after k fraction digits, in normal form."""
    negative = v < 0
    m = abs(v)
    scaled = int(m * base ** k)  # floor of a non-negative value: truncation
    whole, rest = divmod(scaled, base ** k)
    fracs = digits_of(rest, base)
    fracs = [0] * (k - len(fracs)) + fracs if rest else []
    while fracs and fracs[-1] == 0:
        fracs.pop()
    ints = digits_of(whole, base)
    sign = 0 if not ints and not fracs else (-1 if negative else 1)
    return Number(sign, ints, fracs, base)


def exact_value_decimal_check(a, b):
    """The quotient by Python's decimal, as a second opinion on the rationals
    (base 10 operands only, where decimal holds them exactly)."""
    da = decimal.Decimal(layout_plain(a))
    db = decimal.Decimal(layout_plain(b))
    return da / db


def layout_plain(n):
    text = "-" if n.sign < 0 else ""
    text += "".join(str(d) for d in n.ints) or "0"
    if n.fracs:
        text += "." + "".join(str(d) for d in n.fracs)
    return text


def digit_text(d, base):
    if base <= 16:
        return "0123456789ABCDEF"[d]
    return "[%d]" % d


def layout(n):
    if n.sign == 0:
        return "~"
    text = "-" if n.sign < 0 else ""
    text += "".join(digit_text(d, n.base) for d in n.ints)
    if n.fracs:
        text += "." + "".join(digit_text(d, n.base) for d in n.fracs)
    return text


def compact(n):
    width = 2 if n.base == 256 else 1
    fmt = "%02X" if width == 2 else "%X"
    text = "-" if n.sign < 0 else ""
    text += "".join(fmt % d for d in n.ints)
    if n.fracs:
        text += "." + "".join(fmt % d for d in n.fracs)
    return text


def quotient(a, b, precision):
    """Mode 0: (quotient, warning value or -1)."""
    base = a.base
    va, vb = a.value(), b.value()
    if vb == 1:
        return a, -1
    if vb == -1:
        return Number(-a.sign, a.ints, a.fracs, base), -1
    if va == 0:
        return Number(0, [], [], base), -1
    if va == vb:
        return Number(1, [1], [], base), -1
    rb = len(b.fracs)
    n = abs(va) * base ** rb
    right_n = max(0, len(a.fracs) - rb)
    left_n = len(digits_of(int(n), base))
    t = 0
    if rb == 0:
        d = int(abs(vb))
        while d % base == 0:
            d //= base
            t += 1
    else:
        d = int(abs(vb) * base ** rb)
    left_d = len(digits_of(d, base))
    p_prime = precision + right_n + max(0, left_d - left_n)
    q = from_value(va / vb, base, p_prime + t)
    if base == 10:
        check = exact_value_decimal_check(a, b).scaleb(p_prime + t).to_integral_value()
        assert Fraction(check) == int(abs(va / vb) * 10 ** (p_prime + t)) * (1 if va / vb > 0 else -1)
    warning = -1
    exact = ((va / vb) * base ** (p_prime + t)).denominator == 1
    if not q.ints and q.fracs and not exact:
        zeros = next(i for i, d in enumerate(q.fracs) if d)
        if zeros > precision:
            warning = zeros + p_prime
    return q, warning


def integer_division(a, b):
    """Modes 1 to 3: (integer quotient cut toward zero, remainder with the dividend's sign)."""
    base = a.base
    ma, mb = abs(a.value()), abs(b.value())
    q = ma // mb
    r = (ma - q * mb) * (-1 if a.sign < 0 else 1)
    sign = -1 if (a.sign < 0) != (b.sign < 0) else 1
    qn = from_value(sign * Fraction(q), base, 0)
    rn = from_value(r, base, len(a.fracs) + len(b.fracs) + 2)
    assert rn.value() == r
    assert qn.value() * b.value() + r == a.value()
    return qn, rn


def random_number(rng, base, max_int, max_frac, allow_negative=True):
    while True:
        ints = [rng.randrange(base) for _ in range(rng.randint(0, max_int))]
        fracs = [rng.randrange(base) for _ in range(rng.randint(0, max_frac))]
        while ints and ints[0] == 0:
            ints.pop(0)
        while fracs and fracs[-1] == 0:
            fracs.pop()
        if ints or fracs:
            sign = -1 if allow_negative and rng.random() < 0.3 else 1
            return Number(sign, ints, fracs, base)


def parse(text, base=10):
    negative = text.startswith("-")
    body = text.lstrip("-")
    whole, _, fraction = body.partition(".")
    ints = [int(c, 16) for c in whole.lstrip("0")]
    fracs = [int(c, 16) for c in fraction.rstrip("0")]
    return Number(-1 if negative else 1, ints, fracs, base)


# Cases worth pinning: (a, b, base code, precision).
FIXED = [
    ("22", "7", 0, 4), ("7", "20", 0, 5), ("1", ".05", 0, 5), ("1", "30000", 0, 3), ("1", "30000", 0, 5),
    ("7", "2", 0, 5), ("1", "3", 0, 5), ("100", "4", 0, 5), ("2.5", ".5", 0, 5), ("6", "3", 0, 5),
    ("-7", "2", 0, 5), ("-7", "-2", 0, 5), ("7", "-1", 0, 5), ("1234", "7", 0, 5), ("1234", "100", 0, 5),
    ("30", "20", 0, 5), ("5", "5", 0, 5), ("7", "1", 0, 5), ("-1234", "7", 0, 5), ("1", "7000", 0, 2),
    ("FF", "10", 1, 4), ("ABCDEF", "2B", 1, 3), ("1", "3", 1, 6), ("-1.8", "C", 1, 4),
]


def main():
    rng = random.Random(20260611)
    root = pathlib.Path(__file__).resolve().parent.parent
    short = []
    for a_text, b_text, code, precision in FIXED:
        a, b = parse(a_text, BASES[code]), parse(b_text, BASES[code])
        q, warning = quotient(a, b, precision)
        iq, ir = integer_division(a, b)
        short.append((a, b, code, precision, q, warning, iq, ir))
    for code, base in BASES.items():
        for _ in range(60):
            a = random_number(rng, base, 8, 6)
            b = random_number(rng, base, 5, 4)
            if rng.random() < 0.2:  # whole divisors with trailing zeros
                b = Number(b.sign, (b.ints or [1]) + [0] * rng.randint(1, 3), [], base)
            precision = rng.randint(1, 12)
            q, warning = quotient(a, b, precision)
            iq, ir = integer_division(a, b)
            short.append((a, b, code, precision, q, warning, iq, ir))
    lines = ["// Generated by tools/gen_division_cases.py with Python's decimal; do not edit.",
             "// {a, b, base code, precision, quotient (mode 0), warning value or -1,",
             "//  integer quotient (modes 2, 3), remainder (modes 1, 2)}"]
    for a, b, code, precision, q, warning, iq, ir in short:
        lines.append('{"%s", "%s", %d, %d, "%s", %d, "%s", "%s"},' % (
            layout(a), layout(b), code, precision, layout(q), warning, layout(iq), layout(ir)))
    (root / "tests" / "funclib" / "division_cases.inc").write_text("\n".join(lines) + "\n")

    long_lines = ["// Generated by tools/gen_division_cases.py with Python's decimal; do not edit.",
                  "// {a, b, base code, precision, quotient (mode 0), integer quotient, remainder},",
                  "// compact notation (tests/funclib/funclib_test_support.h)"]
    sizes = {0: (2400, 1000), 1: (2100, 800), 2: (2000, 700)}
    for code, base in BASES.items():
        for divisor_digits in (sizes[code][1], 7):
            a = Number(1, [rng.randrange(1, base)] + [rng.randrange(base) for _ in range(sizes[code][0] - 1)],
                       [rng.randrange(1, base) for _ in range(30)], base)
            b = Number(1, [rng.randrange(1, base)] + [rng.randrange(base) for _ in range(divisor_digits - 1)],
                       [], base)
            precision = 40
            q, _ = quotient(a, b, precision)
            iq, ir = integer_division(a, b)
            long_lines.append('{"%s", "%s", %d, %d, "%s", "%s", "%s"},' % (
                compact(a), compact(b), code, precision, compact(q), compact(iq), compact(ir)))
    (root / "tests" / "funclib" / "division_long_cases.inc").write_text("\n".join(long_lines) + "\n")
    print("wrote division_cases.inc (%d) and division_long_cases.inc (%d)" % (len(short), len(long_lines) - 3))


if __name__ == "__main__":
    main()
