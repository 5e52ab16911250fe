#!/usr/bin/env python3
"""Writes tests/kernel/golden/real_functions.txt: the cut digits of roots,
logarithms, exponentials, powers, the trigonometric and hyperbolic functions
and their inverses, pi and e, at 50, 500 and 5 000 digits after the point, in
bases 10 and 16, for the real-function kernels' golden tests.

The values come from Python alone: roots from exact integer roots; rational
powers and logarithms from fractions; everything else from mpmath at more
digits than asked (raised until the cut is certain: the digits past the cut
are neither all zeros nor all nines), and in base 10 the logarithms,
exponentials and square roots again from the decimal module, which must agree.

Needs mpmath (1.3.0 was used). Debian's /usr/bin/python3 has none unless the
package python3-mpmath is installed; the python3 first on PATH may have it.

Each line: NAME BASE DIGITS ARG1 [ARG2] RESULT
  NAME     root (ARG2: the degree), log (ARG2: the base), power (ARG2: the
           exponent), ln, exp, pi, e (ARG1 "-"), or a trigonometric name
  ARGs     numbers in BASE: "-12.5", "1A.8", "3@-40" (3 × BASE^-40)
  RESULT   the value cut after DIGITS digits ("-0.693…" with exactly DIGITS
           digits after the point), "domain" (no value there), "size" (too long
           for any memory), or, for texts longer than 600 characters,
           "hash:LENGTH:PREFIX:SUFFIX:FNV" with the first 40 and last 20
           characters and the 64-bit FNV-1a hash of the whole text, in hex.

Run from the repository root: python3 tools/gen_real_goldens.py
"""

import decimal
import math
import os
import sys
from fractions import Fraction

try:
    import mpmath
    from mpmath import mp, mpf
except ImportError:
    sys.exit("mpmath is needed: use a python3 that has it (Debian: apt-get install python3-mpmath)")

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)

DIGIT_COUNTS = (50, 500, 5000)
LONG_TEXT = 600
# Results beyond this many bits are refused as too long for any memory.
MAX_BITS = ((1 << 31) - 2) * 64

ONE_ARG = [
    "sin", "cos", "tan", "cotan", "sec", "cosec",
    "arcsin", "arccos", "arctan", "arccotan", "arcsec", "arccosec",
    "sinh", "cosh", "tanh", "cotanh", "sech", "cosech",
    "arcsinh", "arccosh", "arctanh", "arccotanh", "arcsech", "arccosech",
    "ln", "exp",
]

ONE_PLUS = "1.0000000000000000000000000000000000000001"   # 1 + 10^-40
ONE_MINUS = "0.9999999999999999999999999999999999999999"  # 1 - 10^-40

ARGS_10 = ["2", "0.5", "1.2345678", "12345.678", "1@-40", ONE_PLUS, ONE_MINUS, "1000", "0.001",
           "-2", "-0.5", "3@40", "-7@-30", "1", "0", "0.75", "-1"]
ROOTS_10 = ["2", "2000", "2@40", "0.00002116", "1000", "32", "1.2345678", "1@-40", "-8", "-2", "0", "1",
            "16", ONE_PLUS, "0.001", "3@-7", "12345678901234567890"]
POWERS_10 = [("4", "0.5"), ("2", "0.5"), ("0.003", "0.1234"), ("0.001", "1@-60"), ("2", "-2"), ("10", "-3"),
             ("-2", "3"), ("-32", "0.2"), ("-2", "0.5"), ("0", "-1"), ("0", "2"), ("1.5", "-2.5"),
             ("12345.678", "3.3"), ("2", "1000"), ("0.5", "-1000"), ("1.0001", "100000"), ("7", "1.2345678"),
             ("0.0016", "0.25"), ("0.0016", "-0.75"), ("3@-7", "-2"), ("-0.5", "-3"), ("9", "-0.5"),
             (ONE_PLUS, "1@40"), ("3", "0")]
LOGS_10 = [("1000", "10"), ("0.001", "10"), ("8", "2"), ("4", "8"), ("8", "4"), ("2", "10"), ("1.2345678", "10"),
           ("10", ONE_PLUS), ("100", "0.1"), ("5", "1"), ("0", "10"), ("-1", "10"), ("2", "3"),
           ("12345.678", "0.5"), ("1@-40", "2"), ("3@40", "7"), ("0.0016", "0.2"), ("2", "-3")]

# Degrees past the integer path, at 50 and 500 digits (Python's roots of
# numbers of degree × digits digits get slow beyond).
ROOTS_HIGH_10 = [("2", 9), ("2", 100), ("1024", 10), ("1@-40", 8), ("-8", 9), ("1.2345678", 15),
                 ("515377520732011331036461129765621272702107522001", 100), ("2000", 1000), ("-2", 12)]

ARGS_16 = ["2", "0.8", "1.23456", "ABC.DEF", "1@-20", "1.00000000000000000001", "-3", "10", "0.001"]
ROOTS_16 = ["2", "10", "1@-20", "ABC.DEF", "-8", "0.04", "1.00000000000000000001"]
POWERS_16 = [("4", "0.8"), ("2", "0.8"), ("A", "-2"), ("0.3", "0.1234"), ("-8", "0.4")]
LOGS_16 = [("100", "10"), ("8", "2"), ("2", "10"), ("1.23456", "10"), ("ABC.DEF", "3")]


class Domain(Exception):
    pass


class Size(Exception):
    pass


def parse(text, base):
    """The exact value of a table number."""
    negative = text.startswith("-")
    body = text[1:] if negative else text
    exponent = 0
    if "@" in body:
        body, power = body.split("@")
        exponent = int(power)
    whole, _, fraction = body.partition(".")
    digits = int((whole + fraction) or "0", base)
    value = Fraction(digits) * Fraction(base) ** (exponent - len(fraction))
    return -value if negative else value


def to_mpf(value):
    return mpf(value.numerator) / mpf(value.denominator)


def iroot(n, k):
    """floor(n^(1/k)) for a natural n."""
    if n < 2:
        return n
    if k >= n.bit_length():
        return 1
    x = 1 << ((n.bit_length() + k - 1) // k)
    while True:
        y = ((k - 1) * x + n // x ** (k - 1)) // k
        if y >= x:
            break
        x = y
    while x ** k > n:
        x -= 1
    while (x + 1) ** k <= n:
        x += 1
    return x


def exact_root(value, k):
    """value^(1/k) for value ≥ 0 when rational, else None."""
    p, q = value.numerator, value.denominator
    rp, rq = iroot(p, k), iroot(q, k)
    if rp ** k == p and rq ** k == q:
        return Fraction(rp, rq)
    return None


def cut_of_fraction(value, base, digits):
    """(negative, floor(|value| × base^digits)) of an exact value."""
    scaled = abs(value) * Fraction(base) ** digits
    return value < 0, scaled.numerator // scaled.denominator


def digit_text(negative, n, base, digits):
    text = ""
    while n:
        n, d = divmod(n, base)
        text += "0123456789ABCDEF"[d]
    text = text[::-1].rjust(digits + 1, "0")
    whole, fraction = text[:len(text) - digits], text[len(text) - digits:]
    out = whole + ("." + fraction if digits else "")
    return ("-" if negative and n_nonzero(out) else "") + out


def n_nonzero(text):
    return any(c not in "0." for c in text)


def fnv1a(text):
    h = 0xCBF29CE484222325
    for byte in text.encode("ascii"):
        h ^= byte
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return format(h, "016x")


def stored(text):
    if len(text) <= LONG_TEXT:
        return text
    return f"hash:{len(text)}:{text[:40]}:{text[-20:]}:{fnv1a(text)}"


# The functions on mpmath values, with the inverse cotangent in (0, pi).
MP = {
    "sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan, "cotan": mpmath.cot,
    "sec": mpmath.sec, "cosec": mpmath.csc,
    "arcsin": mpmath.asin, "arccos": mpmath.acos, "arctan": mpmath.atan,
    "arccotan": lambda x: mpmath.pi / 2 - mpmath.atan(x),
    "arcsec": lambda x: mpmath.acos(1 / x), "arccosec": lambda x: mpmath.asin(1 / x),
    "sinh": mpmath.sinh, "cosh": mpmath.cosh, "tanh": mpmath.tanh, "cotanh": mpmath.coth,
    "sech": mpmath.sech, "cosech": mpmath.csch,
    "arcsinh": mpmath.asinh, "arccosh": mpmath.acosh, "arctanh": mpmath.atanh,
    "arccotanh": lambda x: mpmath.atanh(1 / x), "arcsech": lambda x: mpmath.acosh(1 / x),
    "arccosech": lambda x: mpmath.asinh(1 / x),
    "ln": mpmath.ln, "exp": mpmath.exp,
}

# Where a function has no value (the rules of mathematics, not of any code).
DOMAIN = {
    "cotan": lambda x: x != 0, "cosec": lambda x: x != 0, "cotanh": lambda x: x != 0,
    "cosech": lambda x: x != 0, "arccosech": lambda x: x != 0,
    "arcsin": lambda x: abs(x) <= 1, "arccos": lambda x: abs(x) <= 1,
    "arcsec": lambda x: abs(x) >= 1, "arccosec": lambda x: abs(x) >= 1,
    "arccosh": lambda x: x >= 1, "arctanh": lambda x: abs(x) < 1, "arccotanh": lambda x: abs(x) > 1,
    "arcsech": lambda x: 0 < x <= 1, "ln": lambda x: x > 0,
}

# Rational values at rational arguments (all others are transcendental).
EXACT = {
    ("sin", 0): 0, ("cos", 0): 1, ("tan", 0): 0, ("sec", 0): 1, ("arcsin", 0): 0, ("arccos", 1): 0,
    ("arctan", 0): 0, ("arcsec", 1): 0, ("sinh", 0): 0, ("cosh", 0): 1, ("tanh", 0): 0, ("sech", 0): 1,
    ("arcsinh", 0): 0, ("arccosh", 1): 0, ("arctanh", 0): 0, ("arcsech", 1): 0, ("ln", 1): 0, ("exp", 0): 1,
}


def log2_size(name, x):
    """About log2 of |f(x)| where it may exceed any memory, else 0."""
    if name in ("exp", "sinh", "cosh") and x > 0 or name in ("sinh", "cosh") and x < 0:
        return float(abs(x)) * 1.4426950408889634
    return 0.0


def certain_cut(compute, base, digits, extra_digits, offset=0):
    """Cut of an irrational value computed by `compute` at mp.dps, raised until
    certain: the scaled value is farther from an integer than its error. With
    an offset of ±1 the computed value is the distance d of a value 1 + d > 0
    from 1, whose cut is base^digits + floor(d × base^digits)."""
    guard = 40
    for _ in range(12):
        mp.dps = int(digits * math.log10(base)) + extra_digits + guard
        value = compute()
        if isinstance(value, mpmath.mpc):
            raise Domain()
        scaled = (value if offset else abs(value)) * mpf(base) ** digits
        whole = int(mpmath.floor(scaled))
        below = scaled - whole
        above = (whole + 1) - scaled
        error = abs(scaled) * mpf(10) ** (-(mp.dps - 10))
        if below > error and above > error:
            if offset:
                return False, base ** digits + whole
            return value < 0, whole
        guard *= 2
    raise RuntimeError("cut not settled")


def extra_for(x):
    """Digits the argument's size costs (the integer digits of large arguments)."""
    if x == 0:
        return 0
    return max(0, int(math.log10(abs(x.numerator)) - math.log10(x.denominator)) + 2)


def one_arg(name, x, base, digits):
    if name in DOMAIN and not DOMAIN[name](x):
        raise Domain()
    if (name, x) in EXACT:
        return cut_of_fraction(Fraction(EXACT[(name, x)]), base, digits)
    size = log2_size(name, x)
    if size > MAX_BITS:
        raise Size()
    if name in ("tanh", "cotanh") and abs(x) >= 20:
        # ±(1 ∓ 2 / (e^(2|x|) ± 1)): the value's distance from 1 decides its cut.
        sign = 1 if name == "tanh" else -1
        negative, whole = certain_cut(
            lambda: -sign * 2 / (mpmath.exp(2 * abs(to_mpf(x))) + sign), base, digits, 10, offset=1)
        return x < 0, whole
    extra = extra_for(x) + int(size / 3.32) + 10
    return certain_cut(lambda: MP[name](to_mpf(x)), base, digits, extra)


def root(x, n, base, digits):
    if x < 0 and n % 2 == 0:
        raise Domain()
    scaled = abs(x) * Fraction(base) ** (n * digits)
    return x < 0, iroot(scaled.numerator // scaled.denominator, n)


def power(x, y, base, digits):
    if y == 0:
        return cut_of_fraction(Fraction(1), base, digits)
    if x == 0:
        if y < 0:
            raise Domain()
        return cut_of_fraction(Fraction(0), base, digits)
    m, q = y.numerator, y.denominator
    if x < 0 and q % 2 == 0:
        raise Domain()
    negative = x < 0 and m % 2 == 1
    # Exactly, unless the exact power is far too long to write out.
    r = exact_root(abs(x), q)
    if r is not None and abs(m) * max(r.numerator.bit_length(), r.denominator.bit_length()) < 10**7:
        value = r ** m
        return cut_of_fraction(-value if negative else value, base, digits)
    size = float(y) * math.log2(float(abs(x))) if abs(x) != 1 else 0
    extra = extra_for(x) + extra_for(y) + int(max(0, size) / 3.32) + 10
    sign = -1 if negative else 1
    return certain_cut(lambda: sign * mpmath.power(abs(to_mpf(x)), to_mpf(y)), base, digits, extra)


def logarithm(x, b, base, digits):
    if x <= 0 or b <= 0 or b == 1:
        raise Domain()
    mp.dps = 60
    guess = Fraction(str(mpmath.log(to_mpf(x)) / mpmath.log(to_mpf(b)))).limit_denominator(1000)
    p, q = guess.numerator, guess.denominator
    if abs(p) < 10000 and (x ** q == b ** p if p >= 0 else x ** q * b ** (-p) == 1):
        return cut_of_fraction(guess, base, digits)
    extra = extra_for(x) + extra_for(b) + 50
    return certain_cut(lambda: mpmath.log(to_mpf(x)) / mpmath.log(to_mpf(b)), base, digits, extra)


def decimal_check(name, x, arg2, digits, result):
    """The same cut from the decimal module, for what it computes."""
    if result in ("domain", "size"):
        return
    context = decimal.Context(prec=digits + 120, rounding=decimal.ROUND_HALF_EVEN, Emax=10**9, Emin=-10**9)
    d = context.divide(decimal.Decimal(x.numerator), decimal.Decimal(x.denominator))
    if name == "ln":
        value = context.ln(d)
    elif name == "exp":
        if abs(x) > 100:
            return
        value = context.exp(d)
    elif name == "root" and arg2 == 2:
        value = context.sqrt(d)
    elif name == "log" and arg2 == Fraction(10):
        value = context.log10(d)
    else:
        return
    text = format(value, "f")
    negative = text.startswith("-")
    whole, _, fraction = text.lstrip("-").partition(".")
    fraction = fraction.ljust(digits + 40, "0")
    tail = fraction[digits:digits + 40]
    if tail.strip("0") == "" or tail.strip("9") == "":
        return  # too close to a boundary for a rounded value to tell
    mine = whole + "." + fraction[:digits]
    if negative and n_nonzero(mine):
        mine = "-" + mine
    if mine != result:
        raise RuntimeError(f"decimal disagrees on {name} {x}: {mine[:60]} against {result[:60]}")


def result_text(compute, base, digits):
    try:
        negative, whole = compute()
    except Domain:
        return "domain"
    except Size:
        return "size"
    return digit_text(negative, whole, base, digits)


def cases(base, digits):
    args, roots, powers, logs = (ARGS_10, ROOTS_10, POWERS_10, LOGS_10) if base == 10 else \
        (ARGS_16, ROOTS_16, POWERS_16, LOGS_16)
    for name in ONE_ARG:
        for a in args:
            yield name, a, None
    for a in roots:
        for n in range(2, 8):
            yield "root", a, str(n)
    if base == 10 and digits <= 500:
        for a, n in ROOTS_HIGH_10:
            yield "root", a, str(n)
    for a, y in powers:
        yield "power", a, y
    for a, b in logs:
        yield "log", a, b
    yield "pi", "-", None
    yield "e", "-", None


def main():
    lines = []
    for digits in DIGIT_COUNTS:
        for base in (10, 16):
            for name, a, b in cases(base, digits):
                x = parse(a, base) if a != "-" else None
                if name == "root":
                    compute = lambda: root(x, int(b), base, digits)
                elif name == "power":
                    compute = lambda: power(x, parse(b, base), base, digits)
                elif name == "log":
                    compute = lambda: logarithm(x, parse(b, base), base, digits)
                elif name == "pi":
                    compute = lambda: certain_cut(lambda: +mpmath.pi, base, digits, 5)
                elif name == "e":
                    compute = lambda: certain_cut(lambda: mpmath.e + 0, base, digits, 5)
                else:
                    compute = lambda: one_arg(name, x, base, digits)
                text = result_text(compute, base, digits)
                if base == 10 and x is not None:
                    second = int(b) if name == "root" else (parse(b, base) if b else None)
                    decimal_check(name, x, second, digits, text)
                fields = [name, str(base), str(digits), a] + ([b] if b is not None else []) + [stored(text)]
                lines.append(" ".join(fields))
    root_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root_dir, "tests", "kernel", "golden", "real_functions.txt")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("# Cut values of the real functions: written by tools/gen_real_goldens.py\n")
        for line in lines:
            out.write(line + "\n")
    print(f"wrote {path}: {len(lines)} cases")


if __name__ == "__main__":
    main()
