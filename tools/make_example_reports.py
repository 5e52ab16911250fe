#!/usr/bin/env python3
"""Writes examples/NAME.expected, the report each example script gives.

Every value is computed here with Python's integers, fractions and decimal
module, not taken from Orbenta's output; only the way Orbenta writes a value
is encoded below (the helpers). Run it from the repository root after
changing an example:  python3 tools/make_example_reports.py
"""

import math
from decimal import Decimal, getcontext, ROUND_DOWN
from fractions import Fraction
from itertools import permutations
from pathlib import Path

getcontext().prec = 1200

PRECISION = 50  # DivExact and RadExact of the default settings, and the digits print shows


# ---- How Orbenta writes values -------------------------------------------------------

def cut(value, digits=PRECISION):
    """An operation's result: cut (not rounded) after `digits` fraction digits."""
    value = Decimal(value.numerator) / Decimal(value.denominator) if isinstance(value, Fraction) else Decimal(value)
    return value.quantize(Decimal(1).scaleb(-digits), rounding=ROUND_DOWN)


def plain(value):
    """An extreme number written without exponent: trailing zeros dropped."""
    text = format(Decimal(value), 'f')
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return text


def scientific(value):
    """An extreme number written with an exponent: one digit before the point,
    at most 50 after it (cut), trailing zeros of the number dropped first."""
    value = Decimal(value)
    sign = '-' if value < 0 else ''
    digits = format(abs(value).normalize(), 'e')  # d.dddde+N
    mantissa, exponent = digits.split('e')
    mantissa = mantissa.replace('.', '')
    mantissa = mantissa[: PRECISION + 1]
    text = mantissa[0] + ('.' + mantissa[1:] if len(mantissa) > 1 else '')
    return f"{sign}{text}E{int(exponent):+d}"


def fixed(value, digits=PRECISION):
    """A logarithm: every one of its `digits` fraction digits written, zeros too."""
    return format(Decimal(value).quantize(Decimal(1).scaleb(-digits), rounding=ROUND_DOWN), 'f')


def double(value):
    """A double: 40 significant digits, as the C library's %g writes them."""
    return ('%.40g' % value).replace('e', 'E')


def line(*items):
    """One print: every item followed by a blank."""
    return ''.join(f"{item} " for item in items)


# ---- The examples --------------------------------------------------------------------

def precision():
    third = cut(Fraction(1, 3))
    return [
        line("1 / 7  =", plain(cut(Fraction(1, 7)))),
        line("22 / 7 =", plain(cut(Fraction(22, 7)))),
        # 0.999...9 (50 nines) and its bound of three units of the last digit
        # share no digit; they lie next to the integer 1, which is shown.
        line("3 * (1 / 3) =", plain(Decimal(1) if third * 3 + 3 * Decimal(1).scaleb(-PRECISION) > 1 else third * 3)),
        line("2 ^ 100 =", scientific(2 ** 100)),
        line("0.1 + 0.2 =", plain(Decimal("0.1") + Decimal("0.2"))),
        line("0.1 + 0.2 in doubles =", double(0.1 + 0.2)),
    ]


def fractions():
    lines = []
    h = Fraction(0)
    for k in range(1, 13):
        h += Fraction(1, k)
        if k % 4 == 0:
            lines.append(line(f"H({k}) =", h.numerator, "/", h.denominator))
    s = Fraction(5, 12) + Fraction(7, 18)
    lines.append(line("5/12 + 7/18 =", s.numerator, "/", s.denominator))
    return lines


def integer_root(a, n):
    """The largest integer r with r ** n <= a (Newton's method on integers)."""
    if a < 2:
        return a
    r = 1 << ((a.bit_length() + n - 1) // n)  # above the root
    while True:
        s = ((n - 1) * r + a // r ** (n - 1)) // n
        if s >= r:
            break
        r = s
    while r ** n > a:
        r -= 1
    while (r + 1) ** n <= a:
        r += 1
    return r


def nth_root(x, n, digits=PRECISION):
    """The n-th root of the integer x cut to `digits` fraction digits."""
    return Decimal(integer_root(x * 10 ** (digits * n), n)).scaleb(-digits)


def roots():
    return [
        line("square root of 2:", plain(nth_root(2, 2))),
        line("cube root of 10:", plain(nth_root(10, 3))),
        line("fifth root of 3:", plain(nth_root(3, 5))),
        line("cube root of 2 ^ 30:", plain(nth_root(2 ** 30, 3))),
        line("square root of 2 in doubles:", double(math.sqrt(2))),
    ]


def logarithms():
    def log(x, base=None):
        value = Decimal(x).ln() if base is None else Decimal(x).ln() / Decimal(base).ln()
        return fixed(cut(value))

    return [
        line("ln 2 =", log(2)),
        line("lg 2 =", log(2, 10)),
        line("log of 1000 to base 2 =", log(1000, 2)),
        line("ln 0.5 =", log(Decimal("0.5"))),
        line("lg 1000 =", log(1000, 10)),
        line("log of 1000 to base 2 in doubles =", double(math.log(1000) / math.log(2))),
    ]


def recursion():
    def fib(n):
        return n if n < 2 else fib(n - 1) + fib(n - 2)

    lines = [line(f"fib({i}) =", fib(i)) for i in range(11)]
    lines.append(line("gcd(1071, 462) =", math.gcd(1071, 462)))
    lines.append(line("hanoi(10) =", 2 ** 10 - 1))
    lines.append(line("25! =", scientific(math.factorial(25))))
    return lines


def loops():
    primes = [n for n in range(2, 50) if all(n % d for d in range(2, math.isqrt(n) + 1))]
    x, steps = 27, 0
    while x != 1:
        x = x // 2 if x % 2 == 0 else 3 * x + 1
        steps += 1
    lines = [line("primes below 50:", len(primes)), line("Collatz steps of 27:", steps), line("k =", 101)]
    for day in range(1, 8):
        if day in (6, 7):
            lines.append(line(day, "weekend"))
        else:
            if day == 5:
                lines.append(line(day, "Friday"))
            lines.append(line(day, "working day"))  # case 5 falls through to default
    return lines


def matrix():
    def determinant(m):
        n = len(m)
        total = 0
        for p in permutations(range(n)):
            sign = 1
            for i in range(n):
                for j in range(i + 1, n):
                    if p[i] > p[j]:
                        sign = -sign
            term = sign
            for i in range(n):
                term *= m[i][p[i]]
            total += term
        return total

    def permanent(m):
        n = len(m)
        return sum(math.prod(m[i][p[i]] for i in range(n)) for p in permutations(range(n)))

    t = [[2 if r == c else -1 if abs(r - c) == 1 else 0 for c in range(4)] for r in range(4)]
    v = [[1, r + 1, (r + 1) ** 2] for r in range(3)]
    d = [31, 41, 59, 26, 53, 58, 97, 93]
    # A bubble sort swaps each pair out of order once.
    swaps = sum(1 for i in range(len(d)) for j in range(i + 1, len(d)) if d[i] > d[j])
    return [
        line("squares:", *[i * i for i in range(6)]),
        line("elements:", 6),
        line("determinant:", determinant(t)),
        line("permanent:", permanent(t)),
        line("Vandermonde determinant:", determinant(v)),
        line("sorted:", *sorted(d)),
        line("swaps:", swaps),
    ]


def strings():
    s = "Orbenta"
    return [
        line("text:", s),
        line("length:", len(s)),
        line("upper case:", s.upper(), "lower case:", s.lower()),
        line("reversed:", s[::-1]),
        line("first three:", s[0:3]),
        line('position of "ben":', s.find("ben")),
        line("joined:", s + " " + "scripts"),
        line('tonumber("41") + 1 =', 41 + 1),
        line('tostring(6 * 7) + "!" =', str(6 * 7) + "!"),
        line("strcmp:", 0, -1),  # equal texts, then "abc" before "abd"
        line("trimmed: [" + "   both ends   ".strip() + "]"),
    ]


def files():
    text = "Orbenta writes this line."
    return [
        line("read back:", text),
        line("from byte 8:", text[8:8 + 7]),
        line("missing file: []"),
    ]


def showvar():
    third = cut(Fraction(1, 3))
    return [
        line("the variables list follows the report"),
        # the variables list: rows in the order their names first appeared
        f"x={6 * 7 + 1}",
        "greeting=hello",
        f"third={plain(third)}",
        "v[0]=10",
        "v[1]=20",
    ]


def graphs():
    return [
        line("f(3) =", 3 ** 2 + 1),
        line("f(1/2) =", plain(cut(Fraction(1, 2) ** 2 + 1))),
        line("pole(4) =", plain(cut(Fraction(1, 4)))),
        line("three graphs for the graph page"),
    ]


def combinatorics():
    return [
        line("10! =", math.factorial(10)),
        line("poker hands, 52 choose 5:", math.comb(52, 5)),
        line("3 of a million, 1000000 choose 3:", scientific(math.comb(1000000, 3))),
        line("podium of 10 runners, 10 arrange 3:", math.perm(10, 3)),
        line("double factorial 9!! =", 9 * 7 * 5 * 3 * 1),
        line("gcd and lcm of 84 and 120:", math.gcd(84, 120), math.lcm(84, 120)),
        line("lcm of two 20-digit numbers:",
             scientific(math.lcm(12345678901234567890, 98765432109876543210))),
        line("1 + 2 + ... + 100 =", sum(range(1, 101))),
        line("1 + 2 + 4 + ... + 1024 =", sum(2 ** i for i in range(11))),
        line("by a loop:", sum(range(1, 101))),
    ]


def thousand_digits():
    root = nth_root(2, 2, 1000)
    return [
        line("square root of 2, 1000 digits:", plain(root)),
        line("fraction digits shown:", len(plain(root)) - 2),
        line("1 / 998001, 1000 digits:", plain(cut(Fraction(1, 998001), 1000))),
        line("1 / 7 =", plain(cut(Fraction(1, 7)))),
    ]


def own_digits():
    e2 = cut(Decimal(2).exp(), 100)  # exp(x) to x's 100 division digits, then the quotient to them again
    return [
        line(plain(nth_root(2, 2, 100))),
        line(fixed(cut(Decimal(2).ln(), 100), 100)),
        line(plain(cut(Fraction(e2) / 3, 100))),
        line(double(math.sin(1))),
        # pi's double as an extreme number: its 40 digits within a unit of
        # the last, times 1 (two units then): the digits both ends share.
        line(plain(cut(Fraction(math.pi), 37))),
    ]


EXAMPLES = {
    "precision": precision,
    "fractions": fractions,
    "roots": roots,
    "logarithms": logarithms,
    "recursion": recursion,
    "loops": loops,
    "matrix": matrix,
    "strings": strings,
    "files": files,
    "showvar": showvar,
    "graphs": graphs,
    "combinatorics": combinatorics,
    "thousand_digits": thousand_digits,
    "own_digits": own_digits,
}


def main():
    folder = Path(__file__).resolve().parent.parent / "examples"
    for name, report in EXAMPLES.items():
        text = ''.join(f"{entry}\n" for entry in report())
        (folder / f"{name}.expected").write_text(text, encoding="utf-8", newline='')
        print(f"wrote examples/{name}.expected")


if __name__ == "__main__":
    main()
