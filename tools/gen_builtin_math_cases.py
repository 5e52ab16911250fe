#!/usr/bin/env python3
"""Writes tests/number/routines/builtin_math_cases.inc: golden values of rounding in
bases 10 and 16, of the double rounding, of the trigonometric series summed to
a given number of terms, of the hyperbolic functions, of digit texts and of
the factorial ratio of a list, computed with Python's decimal, fractions and
math modules.

Run from the repository root: python3 tools/gen_builtin_math_cases.py
"""

from decimal import Decimal, ROUND_HALF_UP, getcontext
from fractions import Fraction
import math

getcontext().prec = 60

PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459")
E = Decimal("2.71828182845904523536028747135266249775724709369995957496696763")
# The digits the tests give the library as pi: 40 fraction digits.
PI_TEXT = "3.1415926535897932384626433832795028841971"

DIGITS = "0123456789ABCDEF"


def parse(text, base):
    """A compact digit text [-]int[.frac] as (sign, Fraction, fraction digit count)."""
    sign = -1 if text.startswith("-") else 1
    text = text.lstrip("-")
    integer, _, fraction = text.partition(".")
    value = Fraction(0)
    for c in integer:
        value = value * base + DIGITS.index(c)
    for i, c in enumerate(fraction, 1):
        value += Fraction(DIGITS.index(c), base ** i)
    return sign, value, len(fraction)


def compact(sign, value, fraction_digits, base):
    whole = value.numerator // value.denominator
    rest = value - whole
    integer = ""
    while whole:
        integer = DIGITS[whole % base] + integer
        whole //= base
    fraction = ""
    for _ in range(fraction_digits):
        rest *= base
        d = rest.numerator // rest.denominator
        fraction += DIGITS[d]
        rest -= d
    assert rest == 0
    if not integer and not fraction.strip("0"):
        return "0"
    text = ("-" if sign < 0 else "") + integer
    if fraction_digits:
        text += "." + fraction
    return text


def round_ext(text, base, n):
    """Half up on the magnitude at n fraction digits (n < 0: integer places);
    the fraction keeps its length when n > 0 and goes when n <= 0."""
    sign, value, length = parse(text, base)
    if n > 0 and n >= length:
        return text
    if n == 0 and length == 0:
        return text
    unit = Fraction(base) ** (-n)
    rounded = (value / unit + Fraction(1, 2)).__floor__() * unit
    return compact(sign, rounded, length if n > 0 else 0, base)


def round_double(x, n):
    d = Decimal(repr(x))
    return float(d.quantize(Decimal(1).scaleb(-n), rounding=ROUND_HALF_UP))


def power(x, k):
    return Decimal(1) if k == 0 else x ** k


def factorial(k):
    r = 1
    for i in range(2, k + 1):
        r *= i
    return r


def reduce_fold(x, pi):
    """Reduction into [0, 2 pi) and the quarter folding; answers s and the two
    negation flags (sine, cosine)."""
    full = 2 * pi
    s = x - full * (x / full).to_integral_value(rounding="ROUND_FLOOR")
    half, three_halves = pi / 2, pi * 3 / 2
    if half < s <= pi:
        return pi - s, False, True
    if pi < s <= three_halves:
        return s - pi, True, True
    if three_halves < s <= full:
        return full - s, True, False
    return s, False, False


def sine_series(x, n, pi):
    s, neg, _ = reduce_fold(x, pi)
    total = sum((-1) ** q * s ** (2 * q + 1) / factorial(2 * q + 1) for q in range(max(n, 1)))
    return -total if neg else total


def cosine_series(x, n, pi):
    s, _, neg = reduce_fold(x, pi)
    total = sum((-1) ** q * power(s, 2 * q) / factorial(2 * q) for q in range(max(n, 1)))
    return -total if neg else total


def arctan_series(x, n):
    return sum((-1) ** i * x ** (2 * i + 1) / (2 * i + 1) for i in range(max(n, 1)))


def arcsin_series(x, n):
    return sum(Decimal(factorial(2 * k)) * x ** (2 * k + 1) / ((2 * k + 1) * factorial(k) ** 2 * 4 ** k)
               for k in range(max(n, 1)))


def ln(x):
    return x.ln()


def hyperbolic(name, x):
    a = E ** x
    b = 1 / a
    one = Decimal(1)
    if name == "sinh":
        return (a - b) / 2
    if name == "cosh":
        return (a + b) / 2
    if name == "tanh":
        return (a - b) / (a + b)
    if name == "cotanh":
        return (a + b) / (a - b)
    if name == "sech":
        return 2 / (a + b)
    if name == "cosech":
        return 2 / (a - b)
    if name == "arcsinh":
        return ln(x + (x * x + 1).sqrt())
    if name == "arccosh":
        return ln(x + (x * x - 1).sqrt())
    if name == "arctanh":
        return ln((x + 1) / (one - x)) / 2
    if name == "arccotanh":
        return ln((x + 1) / (x - 1)) / 2
    if name == "arcsech":
        return ln((1 + (1 - x * x).sqrt()) / x)
    if name == "arccosech":
        return ln(1 / x + (1 / (x * x) + 1).sqrt())
    raise ValueError(name)


def g30(value):
    return format(+value.quantize(Decimal("1e-30")) if abs(value) < 10 ** 20 else value, ".30e")


def factorial_double(x):
    """1 * 2 * ... * trunc(x) as the double nearest the exact product."""
    k = math.trunc(x)
    if k > 200:
        return math.inf
    exact = math.factorial(k) if k >= 2 else 1
    try:
        return float(exact)
    except OverflowError:
        return math.inf


def factorial_ratio(texts):
    """The items read as the nearest doubles, summed and multiplied in list
    order in doubles; the factorial of the sum over the product."""
    if not texts:
        return 0.0
    values = [float(Decimal(t)) for t in texts]
    total, product = 0.0, 1.0
    for v in values:
        total += v
    for v in values:
        product *= v
    f = factorial_double(total)
    if product == 0.0:
        return math.copysign(math.inf, product) if f > 0 else math.nan
    return f / product


def c_double(x):
    if math.isinf(x):
        return "std::numeric_limits<double>::infinity()" if x > 0 else "-std::numeric_limits<double>::infinity()"
    return repr(x)


def main():
    out = ["// Generated by tools/gen_builtin_math_cases.py; do not edit.\n"]

    out.append("\n// Extreme rounding: digits (compact notation), base code, n, expected.\n")
    out.append("struct RoundExtCase { const char* digits; int32_t base; int32_t n; const char* expected; };\n")
    out.append("inline const RoundExtCase kRoundExtCases[] = {\n")
    cases10 = [("2.449", 2), ("2.449", 1), ("9.96", 1), ("-2.5", 0), ("1250", -2), ("1249", -2),
               ("1249", -5), ("1234.56", -2), ("0.5", 0), ("0.49", 0), ("-0.05", 1), ("999.95", 1),
               ("5", -1), ("4", -1), ("7", -1), ("12.3", 5), ("12", 0), ("0.0049", 3), ("99.999", 2),
               ("-999", -3), ("123.456", 0), ("0.95", 0)]
    cases16 = [("1.8", 0), ("1.7", 0), ("F.F8", 1), ("F.F7", 1), ("-A.8", 0), ("80", -2), ("7F", -2),
               ("FF8", -1), ("0.08", 1)]
    for text, n in cases10:
        out.append('    {"%s", 0, %d, "%s"},\n' % (text, n, round_ext(text, 10, n)))
    for text, n in cases16:
        out.append('    {"%s", 1, %d, "%s"},\n' % (text, n, round_ext(text, 16, n)))
    out.append("};\n")

    out.append("\n// Doubles rounded as they read: value, n, expected.\n")
    out.append("struct RoundDoubleCase { double value; int32_t n; double expected; };\n")
    out.append("inline const RoundDoubleCase kRoundDoubleCases[] = {\n")
    for x, n in [(2.5, 3), (2.5, 0), (-2.5, 0), (-0.5, 0), (2.675, 2), (1.005, 2), (0.125, 2),
                 (-0.125, 2), (1250.0, -2), (1249.9, -2), (123456.789, -3), (9.995, 2), (0.0004, 3),
                 (1e20, 2), (3.14159, 0), (-7.45, 1)]:
        out.append("    {%r, %d, %r},\n" % (x, n, round_double(x, n)))
    out.append("};\n")

    pi = Decimal(PI_TEXT)
    out.append('\ninline constexpr const char* kTestPiDigits = "%s";\n' % PI_TEXT)
    out.append("\n// Series path: function, argument, terms N, the N-term partial sum at 30 digits\n"
               "// (sine and cosine after reduction by whole turns and quarter folding).\n")
    out.append("struct SeriesCase { const char* function; double x; int32_t terms; double expected; };\n")
    out.append("inline const SeriesCase kSeriesCases[] = {\n")
    args = [("0.5", 1), ("0.5", 2), ("0.5", 5), ("1", 10), ("1.2", 30), ("2", 30),
            ("2.356194490192345", 30), ("3.665191429188092", 30), ("5", 30), ("-1", 30),
            ("-7.5", 30), ("100", 40), ("0", 10)]
    for function in ("sin", "cos"):
        for text, n in args:
            x = Decimal(text)
            value = sine_series(x, n, pi) if function == "sin" else cosine_series(x, n, pi)
            out.append('    {"%s", %s, %d, %s},\n' % (function, text, n, g30(value)))
    for text, n in [("0.5", 1), ("0.5", 3), ("0.5", 20), ("-0.3", 15), ("1", 5), ("0.9", 50)]:
        out.append('    {"arctan", %s, %d, %s},\n' % (text, n, g30(arctan_series(Decimal(text), n))))
    for text, n in [("0.5", 1), ("0.5", 3), ("0.5", 20), ("-0.3", 15), ("0.8", 40)]:
        out.append('    {"arcsin", %s, %d, %s},\n' % (text, n, g30(arcsin_series(Decimal(text), n))))
    out.append("};\n")

    out.append("\n// Hyperbolic functions at 30 digits: function, argument, value.\n")
    out.append("struct HyperbolicCase { const char* function; double x; double expected; };\n")
    out.append("inline const HyperbolicCase kHyperbolicCases[] = {\n")
    forward = ["sinh", "cosh", "tanh", "cotanh", "sech", "cosech"]
    for name in forward:
        for text in ("0.5", "1", "-2", "3.25"):
            out.append('    {"%s", %s, %s},\n' % (name, text, g30(hyperbolic(name, Decimal(text)))))
    inverse = {"arcsinh": ["0", "1", "-2.5", "10"], "arccosh": ["1", "1.5", "7"],
               "arctanh": ["0", "0.5", "-0.9"], "arccotanh": ["1.5", "-3", "10"],
               "arcsech": ["1", "0.5", "0.1"], "arccosech": ["1", "-1", "2", "0.25", "-4"]}
    for name, values in inverse.items():
        for text in values:
            out.append('    {"%s", %s, %s},\n' % (name, text, g30(hyperbolic(name, Decimal(text)))))
    out.append("};\n")

    out.append("\n// Digit texts of integers: decimal text, base 16, base 2.\n")
    out.append("struct DigitTextCase { const char* decimal; const char* hex; const char* bin; };\n")
    out.append("inline const DigitTextCase kDigitTextCases[] = {\n")
    for v in [0, 1, 5, 10, 255, 4096, 65535, 2 ** 31 - 1, 2 ** 40 + 3, 2 ** 63 - 1, 18446744073709551615,
              2 ** 100 + 12345, 10 ** 30]:
        out.append('    {"%d", "%s", "%s"},\n' % (v, format(v, "X"), format(v, "b")))
    out.append("};\n")

    out.append("\n// Factorials in doubles: x, the product 1 * 2 * ... * trunc(x) rounded once.\n")
    out.append("struct FactorialDoubleCase { double x; double expected; };\n")
    out.append("inline const FactorialDoubleCase kFactorialDoubleCases[] = {\n")
    for x in [0.0, 1.0, 1.9, 2.0, 5.0, 5.99, -3.0, 20.0, 25.5, 170.0, 170.9, 171.0, 1e10]:
        out.append("    {%s, %s},\n" % (c_double(x), c_double(factorial_double(x))))
    out.append("};\n")

    out.append("\n// The factorial of a list's sum over its product, in doubles: the items as\n"
               "// digit texts, then the value.\n")
    out.append("struct FactorialRatioCase { std::vector<const char*> items; double expected; };\n")
    out.append("inline const FactorialRatioCase kFactorialRatioCases[] = {\n")
    for items in [[], ["2", "3"], ["1.5", "2.5"], ["0.5"], ["3", "4", "5"], ["-2", "5"], ["0"],
                  ["100", "100"], ["170.9"], ["0.1", "0.2", "2.7"],
                  ["12345678901234567890.5", "-12345678901234567880"]]:
        texts = ", ".join('"%s"' % t for t in items)
        out.append("    {{%s}, %s},\n" % (texts, c_double(factorial_ratio(items))))
    out.append("};\n")

    with open("tests/number/routines/builtin_math_cases.inc", "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()
