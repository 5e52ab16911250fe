#!/usr/bin/env python3
"""Golden values of the factorial, combinatorics, divisor, mean and progression
built-ins, computed with Python integers and fractions from the mathematical
definitions. Writes tests/script/builtins/builtin_cases.inc.

Run from the checkout: python3 tools/gen_builtin_cases.py
"""
from fractions import Fraction
from math import factorial, gcd, lcm, ceil
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "tests/script/builtins/builtin_cases.inc"


def count_up(x):
    """1, 2, ... up to the first integer at or above x (at least 1)."""
    return max(1, ceil(x))


def fact(x):
    return 1 if x == 0 else factorial(count_up(x)) if x > 0 else 1


def step_down(x, step):
    p, t = Fraction(1), Fraction(x)
    while True:
        p *= t
        t -= step
        if not t > 1:
            return p


def super_fact(x):
    p = Fraction(x)
    i = 0
    while i < x:
        i += 1
        p *= factorial(i)
    return p


def fact_multiply(x, k):
    # x * T(1) * ... with T(i) = fact_multiply(i, k - 1) while that level is above 1, else i!
    p = Fraction(x)
    i = 0
    while i < x:
        i += 1
        level = k - 1
        p *= fact_multiply(i, level) if level > 1 else factorial(i)
    return p


def multinomial(n, *ks):
    if n != sum(ks):
        return 0
    d = 1
    for k in ks:
        d *= factorial(k)
    return Fraction(factorial(n), d)


def combinations(n, k):
    return 0 if k > n else Fraction(factorial(n), factorial(n - k) * factorial(k))


def arrangements(n, k):
    return 0 if n < k else Fraction(factorial(n), factorial(n - k))


def text(v):
    v = Fraction(v)
    if v.denominator == 1:
        return str(v.numerator)
    # 40 significant digits of a non-integer value
    sign = "-" if v < 0 else ""
    v = abs(v)
    whole = v.numerator // v.denominator
    rest = v - whole
    digits = ""
    for _ in range(40):
        rest *= 10
        d = rest.numerator // rest.denominator
        digits += str(d)
        rest -= d
    return f"{sign}{whole}.{digits}"


DIVIDING = {"Multinomial", "CountCombinations", "Arrangements", "Mean"}
cases = []
def add(routine, args, value):
    # A quotient of integers beyond 64 bits needs the long division.
    big = routine in DIVIDING and any(factorial(count_up(abs(float(a)))) >= 2**63 for a in args)
    cases.append((routine, args, text(value), big))

for n in [0, 1, 5, 12, 13, 20, 21, 25, 100]:
    add("Factorial", [str(n)], fact(n))
add("Factorial", ["2.5"], fact(2.5))
add("Factorial", ["-3"], 1)
add("Factorial", ["0.5"], 1)
for x in [0, 1, 2, 5, 7, 8, 30]:
    add("DoubleFactorial", [str(x)], 1 if x == 0 else step_down(x, 2))
add("DoubleFactorial", ["-4"], -4)
add("MultiFactorial", ["10", "3"], step_down(10, 3))
add("MultiFactorial", ["40", "4"], step_down(40, 4))
add("MultiFactorial", ["1", "5"], 1)
for x in [1, 3, 8]:
    add("SuperFactorial", [str(x)], super_fact(x))
add("SuperFactorial", ["-2"], -2)
for x, k in [(3, 2), (3, 3), (4, 4), (5, 3), (3, 1), (6, 5)]:
    add("FactorialMultiply", [str(x), str(k)], fact_multiply(x, k))
add("Multinomial", ["4", "2", "2"], multinomial(4, 2, 2))
add("Multinomial", ["5", "2", "2"], 0)
add("Multinomial", ["30", "10", "10", "10"], multinomial(30, 10, 10, 10))
add("CountCombinations", ["5", "2"], combinations(5, 2))
add("CountCombinations", ["5", "0"], 1)
add("CountCombinations", ["5", "5"], 1)
add("CountCombinations", ["3", "5"], 0)
add("CountCombinations", ["60", "30"], combinations(60, 30))
add("Arrangements", ["5", "2"], arrangements(5, 2))
add("Arrangements", ["3", "3"], arrangements(3, 3))
add("Arrangements", ["2", "3"], 0)
add("Arrangements", ["30", "10"], arrangements(30, 10))
for a, b in [(12, 18), (7, 0), (0, 12), (0, 0), (-3, 5), (-4, 6), (-12, -18), (1071, 462)]:
    add("Gcd", [str(a), str(b)], gcd(a, b))
add("Gcd", ["4.5", "3"], Fraction(3, 2))
for items in [[4, 6], [3, 5, 7], [5], [-4, 6], [12, 18, 30]]:
    add("Lcm", [str(i) for i in items], lcm(*items))
# noc asks for whole numbers: a fraction is refused (see the routine tests).
for items in [[12, 18, 30], [7], [8, 12], [9, 4]]:
    add("GcdByTrial", [str(i) for i in items], gcd(*items))
for a, b in [(4, 6), (21, 6), (0, 0)]:
    add("NumberLcm", [str(a), str(b)], 0 if gcd(a, b) == 0 else Fraction(a, gcd(a, b)) * b)
for x in ["-7", "7", "-2.5", "0"]:
    add("NumberAbs", [x], abs(Fraction(x)))
add("Mean", ["1", "2"], Fraction(3, 2))
add("Mean", ["2", "4", "9"], 5)
add("Mean", ["0.5", "1.25"], Fraction(7, 8))
add("ArithmeticProgressionTerm", ["2", "3", "4"], 2 + 3 * 3)
add("ArithmeticProgressionTerm", ["5", "3", "1"], 5)
add("ArithmeticProgressionTerm", ["2", "3", "4", "99"], 11)
add("ArithmeticProgressionSum", ["1", "100", "100"], 5050)
add("ArithmeticProgressionSum", ["0.5", "2", "7"], Fraction(35, 4))
add("GeometricProgressionTerm", ["3", "2", "4"], 24)
add("GeometricProgressionTerm", ["5", "0.5", "3"], Fraction(5, 4))
add("GeometricProgressionSum", ["1", "16", "2"], 15)
add("GeometricProgressionSum", ["2", "162", "3"], 80)

lines = ["// Generated by tools/gen_builtin_cases.py from Python integers and fractions. Do not edit.",
         "// routine, arguments, exact value (integers in full, others to 40 digits), needs the long division"]
for routine, args, value, big in cases:
    arglist = ", ".join(f'"{a}"' for a in args)
    lines.append(f'{{"{routine}", {{{arglist}}}, "{value}", {"true" if big else "false"}}},')
OUT.write_text("\n".join(lines) + "\n")
print(f"{len(cases)} cases -> {OUT}")

# Extreme-number paths: the digits of e given to the library, and ln, lg, log,
# exp and a cube root to 50 fraction digits (cut, not rounded).
from decimal import Decimal, getcontext, ROUND_DOWN

getcontext().prec = 140
E = Decimal(1).exp()
e_text = str(E.quantize(Decimal(1).scaleb(-110), rounding=ROUND_DOWN))


def cut(v, places=50):
    return str(v.quantize(Decimal(1).scaleb(-places), rounding=ROUND_DOWN))


# e^2 from the 110-digit e the library holds, and the true e^2: both agree
# far beyond 50 places.
extreme = [
    ("ln", ["2"], cut(Decimal(2).ln())),
    ("ln", ["10"], cut(Decimal(10).ln())),
    ("lg", ["2.0000000000"], cut(Decimal(2).log10())),
    ("log", ["1000.0000000000", "2"], cut(Decimal(1000).ln() / Decimal(2).ln())),
    ("exp", ["2"], cut(Decimal(e_text) ** 2)),
    ("rad", ["2.0000000000", "3"], cut(Decimal(2) ** (Decimal(1) / 3))),
    ("factorial", ["100"], str(factorial(100))),
]
XOUT = OUT.with_name("extreme_cases.inc")
lines = ["// Generated by tools/gen_builtin_cases.py with Python's decimal. Do not edit.",
         f'inline constexpr const char* kEDigits = "{e_text}";',
         "// built-in, arguments, value (50 fraction digits, cut)",
         "inline const ExtremeCase kExtremeCases[] = {"]
for name, args, value in extreme:
    arglist = ", ".join(f'"{a}"' for a in args)
    lines.append(f'    {{"{name}", {{{arglist}}}, "{value}"}},')
lines.append("};")
XOUT.write_text("\n".join(lines) + "\n")
print(f"{len(extreme)} extreme cases -> {XOUT}")


# Routines in doubles and the divisor searches on extreme numbers. Doubles are
# Python floats computed in the order the routines compute (repr: shortest
# round-trip text); searches and positions are exact integers.
import math


def float_factorial(x):
    if x == 0:
        return 1.0
    p = 1.0
    i = 2.0
    while i <= math.trunc(x) and math.isfinite(p):
        p *= i
        i += 1
    return p


def float_step_down(x):
    p = 1.0
    while True:
        x -= 2
        p *= x
        if not (x > 3 and math.isfinite(p)):
            return p


def float_tower(x, n):
    r = 1.0
    for _ in range(n):
        nxt = x ** r
        if nxt == r:
            break
        r = nxt
    return r


def gcd_by_trial(items):
    return max(c for c in range(1, int(items[-1]) + 1) if all(i % c == 0 for i in items))


def lcm_by_trial(items):
    c = 1
    while not all(c % i == 0 for i in items):
        c += 1
    return c


def last_index(items, relation, kind=Fraction):
    found = 1
    for i in range(1, len(items)):
        if relation(kind(items[i]), kind(items[0])):
            found = i
    return 0 if not items else found


def below(a, b):
    return a < b


def above(a, b):
    return a > b


BIG = ["123456789012345678901", "123456789012345678900", "123456789012345678902"]
more = [
    ("FactorialDouble", ["1e300"], repr(float_factorial(1e300))),
    ("ArrangementsDouble", ["5", "2"], repr(float_factorial(5) / float_factorial(3))),
    ("ArrangementsDouble", ["3", "3"], repr(0.0)),
    ("CombinationsDouble", ["5", "2"], repr(float_factorial(5) / (float_factorial(3) * float_factorial(2)))),
    ("CombinationsDouble", ["10", "3"], repr(float_factorial(10) / (float_factorial(7) * float_factorial(3)))),
    ("StepDownProduct", ["7"], repr(float_step_down(7.0))),
    ("StepDownProduct", ["8"], repr(float_step_down(8.0))),
    ("StepDownProduct", ["1e300"], repr(float_step_down(1e300))),
    ("TetrationDouble", ["2", "3"], repr(float_tower(2.0, 3))),
    ("TetrationDouble", ["2", "0"], repr(float_tower(2.0, 0))),
    ("TetrationDouble", ["1.5", "3"], repr(float_tower(1.5, 3))),
    ("TetrationDouble", ["1", "2000000000"], repr(float_tower(1.0, 2000000000))),
    ("ArithmeticProgressionDouble0", ["2", "3", "4"], repr(2.0 + 3.0 * (4.0 - 1))),
    ("ArithmeticProgressionDouble1", ["1", "100", "100"], repr((1.0 + 100.0) * 100.0 / 2)),
    ("ArithmeticProgressionDouble0", [], repr(0.0)),
    ("ArithmeticProgressionDouble1", ["4"], repr(1.0)),
    ("GeometricProgressionDouble0", ["3", "2", "4"], repr(3.0 * 2.0 ** (4.0 - 1))),
    ("GeometricProgressionDouble1", ["1", "16", "2"], repr((16.0 * 2.0 - 1.0) / (2.0 - 1))),
    ("GeometricMeanDouble", ["2", "8"], repr((2.0 * 8.0) ** (1.0 / 2))),
    ("GeometricMeanDouble", ["1", "3", "9"], repr((1.0 * 3.0 * 9.0) ** (1.0 / 3))),
    ("GeometricMeanDouble", [], repr(0.0)),
    ("GcdByTrialDouble", ["12", "18"], repr(float(gcd_by_trial([12, 18])))),
    ("GcdByTrialDouble", ["12.7", "18"], repr(float(gcd_by_trial([12, 18])))),
    ("LcmByTrialDouble", ["4", "6"], repr(float(lcm_by_trial([4, 6])))),
    ("LcmByTrialDouble", ["2.9", "3"], repr(float(lcm_by_trial([2, 3])))),
    ("ExtAbs", ["-12.5"], "12.5"),
    ("ExtAbs", ["7"], "7"),
    ("ExtLcm", ["4", "6"], str(lcm(4, 6))),
    ("ExtLcm", ["21", "6"], str(lcm(21, 6))),
    ("ExtLcm", ["0", "0"], "0"),
    ("ExtGcdByTrial", ["12", "18", "30"], str(gcd_by_trial([12, 18, 30]))),
    ("ExtGcdByTrial", ["7"], "7"),
    ("ExtGcdByTrial", [], "0"),
    ("ExtLcmByTrial", ["4", "6"], str(lcm_by_trial([4, 6]))),
    ("ExtLcmByTrial", ["3", "5", "7"], str(lcm_by_trial([3, 5, 7]))),
    ("ExtLcmByTrial", [], "0"),
]
for name, relation in [("Below", below), ("Above", above)]:
    for items in [["5", "7", "3", "9", "4"], ["5", "5"], [], BIG]:
        value = str(last_index(items, relation))
        more.append((f"Index{name}First", items, value))
        # The doubles of the long items are all equal.
        more.append((f"Index{name}FirstDouble", items, str(last_index(items, relation, float))))
        more.append((f"ExtIndex{name}First", items, value))
MOUT = OUT.with_name("search_and_double_cases.inc")
lines = ["// Generated by tools/gen_builtin_cases.py from Python floats and integers. Do not edit.",
         "// routine (Double0/Double1: mode), arguments, value (a double as Python writes it, else exact)"]
for name, args, value in more:
    arglist = ", ".join(f'"{a}"' for a in args)
    lines.append(f'{{"{name}", {{{arglist}}}, "{value}"}},')
MOUT.write_text("\n".join(lines) + "\n")
print(f"{len(more)} search and double cases -> {MOUT}")
