#!/usr/bin/env python3
"""Writes the golden table of the powers of extreme numbers:

  tests/funclib/power_cases.inc

Integer powers are exact (Python integers and decimal in an exact context, the
Inexact signal trapped). Powers computed with the result cut are simulated
here step by step as the library documents them: every product truncated
(never rounded) to DelMoreMuch fraction digits, and with repeated
multiplication the running product truncated to DelMoreStep fraction digits
after each step. Fractional powers are the exact value truncated to the
precision the table names. Bases 16 and 256 are converted here from Python
integers.

Test notation (tests/extnum/ext_test_support.h):
  [~|-] integer-digits [. fraction-digits]
bases 10 and 16 one character per digit, base 256 "[n]" per digit.

Run from the repository root:  python3 tools/gen_power_cases.py
"""

import decimal
from decimal import Decimal
import pathlib

ctx = decimal.getcontext()
ctx.prec = 100000
ctx.Emax = 10**9
ctx.Emin = -(10**9)
ctx.traps[decimal.Inexact] = True
ctx.traps[decimal.Rounded] = True

BASES = {0: 10, 1: 16, 2: 256}

# Methods of the table: how the test computes the power.
STEP, QUICK, RADIX = 0, 1, 2


def truncate(value, digits):
    """value truncated toward zero after `digits` fraction digits (0 keeps all)."""
    if digits <= 0:
        return value
    quantum = Decimal(1).scaleb(-digits)
    return value.quantize(quantum, rounding=decimal.ROUND_DOWN, context=decimal.Context(prec=100000))


def decimal_text(value):
    """The test notation of a decimal value in normal form."""
    sign = "-" if value < 0 else ""
    value = abs(value)
    if value == 0:
        return "~"
    text = format(value.normalize(context=decimal.Context(prec=100000)), "f")
    if "." in text:
        whole, fraction = text.split(".")
        whole = "" if whole == "0" else whole
        return sign + whole + "." + fraction
    return sign + text


def int_text(value, base_code):
    """The test notation of an integer in a base."""
    base = BASES[base_code]
    sign = "-" if value < 0 else ""
    value = abs(value)
    if value == 0:
        return "~"
    digits = []
    while value:
        digits.append(value % base)
        value //= base
    digits.reverse()
    if base_code == 2:
        return sign + "".join("[%d]" % d for d in digits)
    return sign + "".join("0123456789ABCDEF"[d] for d in digits)


def step_power(base, n, much, step):
    """Repeated multiplication with the product and step cuts (1 * b is b, uncut)."""
    acc = Decimal(1)
    for _ in range(n):
        acc = base if acc == 1 else truncate(acc * base, much)
        acc = truncate(acc, step)
        if acc == 0:
            break
    return acc


def quick_power(base, n, much):
    """Squaring and multiplying with every product cut (a product by 1 is a copy)."""
    result, square = Decimal(1), base
    while n > 0:
        if n % 2 == 1:
            result = square if result == 1 else truncate(result * square, much)
        n //= 2
        if n > 0:
            square = truncate(square * square, much)
    return result


def root_truncated(value, degree, digits):
    """value^(1/degree) truncated to `digits` fraction digits, by integer roots."""
    scaled = int(value.scaleb(digits * degree))
    low, high = 0, 1
    while high ** degree <= scaled:
        high *= 2
    while high - low > 1:
        middle = (low + high) // 2
        if middle ** degree <= scaled:
            low = middle
        else:
            high = middle
    return Decimal(low).scaleb(-digits)


# {base, exponent, base code, method, cut (DelMoreExist), DelMoreMuch, DelMoreStep, expected}
rows = []


def add(base, exponent, base_code, method, cut, much, step, expected):
    rows.append('{"%s", "%s", %d, %d, %d, %d, %d, "%s"},' %
                (base, exponent, base_code, method, cut, much, step, expected))


def exact_int(base, exponent, base_code=0, method=STEP):
    add(int_text(base, base_code), int_text(exponent, base_code), base_code, method, 0, 0, 0,
        int_text(base ** exponent, base_code))


def exact_decimal(base, exponent, method=STEP):
    b = Decimal(base)
    add(decimal_text(b), str(exponent), 0, method, 0, 0, 0, decimal_text(b ** exponent))


# Signs and small powers.
exact_int(-2, 3)
exact_int(-2, 4)
exact_int(-3, 5, method=QUICK)
exact_int(7, 1)
exact_int(12, 2)
# Zero digits at the end or after the point, and the powers that take the
# ordinary way.
exact_int(1000, 3)
exact_int(100, 3)
exact_int(123000, 4)
exact_int(-5000, 3)
exact_decimal("0.0005", 2)
exact_decimal("0.0012", 3)
exact_decimal("0.05", 3)
exact_decimal("1.5", 7)
exact_decimal("-0.25", 3, method=QUICK)
# Long exact powers.
exact_int(2, 1000)
exact_int(2, 1000, method=QUICK)
exact_int(3, 5000, method=QUICK)
exact_int(3, 12345, method=RADIX)
exact_int(7, 2024, method=RADIX)
# Other digit bases.
exact_int(255, 10, 1)
exact_int(-17, 9, 1, QUICK)
exact_int(255, 7, 2)
exact_int(1000, 13, 2, QUICK)

# With the result cut: 1.0001^10000 at 60 digits, both methods.
b = Decimal("1.0001")
add("1.0001", "10000", 0, STEP, 1, 60, 60, decimal_text(step_power(b, 10000, 60, 60)))
add("1.0001", "10000", 0, QUICK, 1, 60, 60, decimal_text(quick_power(b, 10000, 60)))
b = Decimal("0.99")
add(".99", "777", 0, STEP, 1, 30, 20, decimal_text(step_power(b, 777, 30, 20)))
add(".99", "777", 0, QUICK, 1, 30, 30, decimal_text(quick_power(b, 777, 30)))

# Negative exponents: 1 / b^n truncated to DivExact digits.
negative = []
for base, exponent, digits in [(2, 2, 10), (-2, 3, 10), (3, 4, 20), (7, 3, 30), (-5, 2, 4)]:
    power = base ** exponent
    quotient = decimal.Context(prec=200, rounding=decimal.ROUND_DOWN).divide(Decimal(1), Decimal(power))
    # The division keeps one more digit for every integer digit by which the
    # divisor is longer than the dividend 1.
    kept = digits + max(0, len(str(abs(power))) - 1)
    negative.append('{"%s", "-%d", %d, "%s"},' % (int_text(base, 0), exponent, digits,
                                                  decimal_text(truncate(quotient, kept))))

# Fractional powers of numbers without exponent parts, as the library builds
# them: b^(0.d1 d2 ...) = Π R_i^(d_i), where R_1 is the 10th root of b and
# R_i the 10th root of R_(i-1), each truncated to RadExact digits; the digit
# powers and products are exact (no result cut).
def fractional_power(base, exponent_text, digits):
    whole_text, _, fraction_text = exponent_text.partition(".")
    b = Decimal(base)
    result = b ** int(whole_text or "0")
    root = b
    for digit in fraction_text:
        root = root_truncated(root, 10, digits)
        result *= root ** int(digit)
    return result


fractional = []
for base, exponent, digits in [(2, "0.5", 20), (2, "1.5", 20), (3, "0.25", 30), (10, "2.05", 12), (5, "0.001", 15)]:
    fractional.append('{"%d", "%s", %d, "%s"},' % (base, exponent.lstrip("0") if exponent.startswith("0.") else
                                                   exponent, digits,
                                                   decimal_text(fractional_power(base, exponent, digits))))

out = pathlib.Path("tests/funclib/power_cases.inc")
out.write_text(
    "// Generated by tools/gen_power_cases.py with Python's decimal; do not edit.\n"
    "// {base, exponent, base code, method (0 step, 1 quick, 2 base-100 digits), result cut on,\n"
    "//  DelMoreMuch, DelMoreStep, expected power}\n" + "\n".join(rows) + "\n")
pathlib.Path("tests/funclib/power_negative_cases.inc").write_text(
    "// Generated by tools/gen_power_cases.py with Python's decimal; do not edit.\n"
    "// {base, exponent, DivExact, expected 1 / base^|exponent| truncated as the division truncates}\n" + "\n".join(negative) + "\n")
pathlib.Path("tests/funclib/power_fraction_cases.inc").write_text(
    "// Generated by tools/gen_power_cases.py with Python's decimal; do not edit.\n"
    "// {base, exponent, RadExact, expected: the product of the truncated roots}\n" + "\n".join(fractional) + "\n")
print("wrote", len(rows), "power cases,", len(negative), "negative,", len(fractional), "fractional")
