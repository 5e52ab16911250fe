#!/usr/bin/env python3
"""Writes tests/script/interp/expression_form_cases.inc: random expressions
written in several forms, and small programs, with their exact values from
Python's fractions, for the interpreter's differential test of digits.

Expressions: 2 to 6 of the operators + - * / over machine integers, doubles
and extreme numbers with and without setexact digits, and (in the last
POWER_EXPRESSIONS, made with a seed of their own) powers of quotients of
extreme numbers, "(a / 7) ^ 2", whose bases carry the bound of their cut,
written as the script
language reads them (priorities: / above * above - above +, equal ones left
first). Each case gives the expression inline, fully bracketed, with the
operands of + and * swapped, and as a chain of variables (t1 = ...; ...).
Its value is computed as the language computes kinds: two integers give an
integer for + - * and a double for / (a double of IEEE arithmetic, as
Python's float), a double beside an integer or a double gives a double, and
an extreme operand makes the operation exact on the operands' values (a
double operand by its value, a literal by its text). Where the result is an
extreme number, every digit the script prints must be a digit of that exact
value, cut toward zero. A quotient of two doubles is left unvalued (kind
"X"): the number model's overflow pre-check redoes some of them on extreme
numbers, as its double-division test decides.

Programs: series, products and quotients in loops, recurrences and user
functions that accumulate, at 50 to 2000 digits (setexact), each with its
exact value; every printed digit must be a digit of it, and at least the
asked digits less a few must be printed.

The exact values are written as their first fraction digits cut toward zero,
with a mark when the value ends within them.

Run from the repository root: python3 tools/gen_expression_forms.py
"""

import random
from fractions import Fraction
from pathlib import Path

OUT = Path("tests/script/interp/expression_form_cases.inc")
SEED = 7070
EXPRESSIONS = 4000
POWER_EXPRESSIONS = 400
GOLDEN_DIGITS = 260

PRIORITY = {"+": 15, "-": 16, "*": 19, "/": 20}
DOUBLES = ["0.5", "2.25", "3.125", "1.5", "0.75", "6.5", "12.25", "0.375"]


def operand(rng):
    pick = rng.random()
    if pick < 0.3:
        value = rng.randint(1, 99)
        return ("I", str(value), Fraction(value))
    if pick < 0.5:
        text = rng.choice(DOUBLES)
        return ("D", text, Fraction(text))
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 12))).lstrip("0") or "7"
    if rng.random() < 0.4 and len(digits) > 1:
        point = rng.randint(1, len(digits) - 1)
        digits = digits[:point] + "." + digits[point:]
    if rng.random() < 0.5:
        digits_asked = rng.choice([20, 60, 150])
        return ("E", 'setexact(toextnumber("%s"), %d, 0, 0)' % (digits, digits_asked), Fraction(digits))
    return ("E", 'toextnumber("%s")' % digits, Fraction(digits))


def power_operand(rng):
    """An operand, or a whole power of an extreme number's quotient."""
    if rng.random() < 0.7:
        return operand(rng)
    kind = None
    while kind != "E":
        kind, text, value = operand(rng)
    divisor = rng.choice([3, 7, 9, 11])
    exponent = rng.choice([2, 3])
    return ("E", "(%s / %d) ^ %d" % (text, divisor, exponent), (value / divisor) ** exponent)


def parse(tokens):
    items = list(tokens)
    while len(items) > 1:
        best = None
        for i in range(1, len(items), 2):
            if best is None or PRIORITY[items[i]] > PRIORITY[items[best]]:
                best = i
        items[best - 1:best + 2] = [("op", items[best], items[best - 1], items[best + 1])]
    return items[0]


def evaluate(node):
    """(kind, exact value); a double's value is the double's. Kind "X": a
    quotient of two doubles, which the overflow pre-check of the number
    model may send to be redone on extreme numbers; its kind and digits are
    not held to a value here (the forms must still agree)."""
    if node[0] != "op":
        return node[0], node[2]
    _, op, left, right = node
    kind_l, a = evaluate(left)
    kind_r, b = evaluate(right)
    if op == "/" and b == 0:
        raise ZeroDivisionError
    if "X" in (kind_l, kind_r) or (op == "/" and kind_l == "D" and kind_r == "D"):
        return "X", Fraction(0)
    if "E" in (kind_l, kind_r):
        return "E", {"+": a + b, "-": a - b, "*": a * b, "/": a / b if b else 0}[op]
    if kind_l == "I" and kind_r == "I" and op != "/":
        return "I", {"+": a + b, "-": a - b, "*": a * b}[op]
    x, y = float(a), float(b)
    return "D", Fraction({"+": x + y, "-": x - y, "*": x * y, "/": x / y if y else 0.0}[op])


def bracketed(node, swap=False):
    if node[0] != "op":
        return node[1]
    _, op, left, right = node
    if swap and op in "+*":
        left, right = right, left
    return "(%s %s %s)" % (bracketed(left, swap), op, bracketed(right, swap))


def chained(node, lines, counter):
    if node[0] != "op":
        return node[1]
    _, op, left, right = node
    a = chained(left, lines, counter)
    b = chained(right, lines, counter)
    counter[0] += 1
    name = "t%d" % counter[0]
    lines.append("%s = %s %s %s;" % (name, a, op, b))
    return name


def golden(value, count=GOLDEN_DIGITS):
    """Sign, integer digits and `count` fraction digits cut toward zero, and whether that is all."""
    magnitude = abs(value)
    whole = magnitude.numerator // magnitude.denominator
    scaled = magnitude.numerator * 10 ** count // magnitude.denominator
    fraction = str(scaled - whole * 10 ** count).rjust(count, "0")
    exact = scaled * magnitude.denominator == magnitude.numerator * 10 ** count
    return ("-" if value < 0 else "") + str(whole) + "." + fraction, exact


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def programs():
    """(script, exact value, fewest fraction digits it must print)."""
    out = []
    # ln 2 as the sum of 1/(k 2^k).
    for digits, terms in ((50, 180), (300, 1010), (1000, 3340)):
        value = sum(Fraction(1, k * 2 ** k) for k in range(1, terms + 1))
        script = ("p = setexact(1, %d, 0, 0); l = setexact(0, %d, 0, 0);\n"
                  "for (k = 1; k <= %d; k++) { p = p / 2; l = l + p / k; }\nprint(l);" % (digits, digits, terms))
        out.append((script, value, digits - 6))
    # arctan(1/n) in a user function, Machin's formula for pi (the partial sums, exactly).
    for digits, five, big in ((60, 45, 13), (500, 360, 106)):
        def arctan(n, terms):
            return sum(Fraction((-1) ** k, (2 * k + 1) * n ** (2 * k + 1)) for k in range(terms))
        value = 16 * arctan(5, five) - 4 * arctan(239, big)
        script = ("function arctaninv(number n, number terms) {\n"
                  "  pw = setexact(1, %d, 0, 0) / n;\n  acc = pw;\n"
                  "  for (k = 1; k < terms; k++) {\n    pw = pw / (n * n);\n"
                  "    if (k %% 2 == 1) { acc = acc - pw / (2 * k + 1); } else { acc = acc + pw / (2 * k + 1); }\n"
                  "  }\n  return acc;\n}\n"
                  "print(16 * arctaninv(5, %d) - 4 * arctaninv(239, %d));" % (digits + 20, five, big))
        out.append((script, value, digits))
    # A product of quotients in a loop: prod (2k)^2 / ((2k-1)(2k+1)).
    for digits, terms in ((80, 40), (400, 120)):
        value = Fraction(1)
        for k in range(1, terms + 1):
            value = value * (2 * k) * (2 * k) / ((2 * k - 1) * (2 * k + 1))
        # (Written in steps: "/" binds before "*", and a quotient of two
        # integers is a double.)
        script = ("w = setexact(1, %d, 0, 0);\nfor (k = 1; k <= %d; k++) {\n"
                  "  w = w * (2 * k); w = w * (2 * k); w = w / ((2 * k - 1) * (2 * k + 1));\n}\n"
                  "print(w);" % (digits, terms))
        out.append((script, value, digits - 8))
    # e as the sum of 1/k!, each term the one before divided.
    for digits, terms in ((2000, 700),):
        value = Fraction(1)
        term = Fraction(1)
        for k in range(1, terms + 1):
            term = term / k
            value += term
        script = ("t = setexact(1, %d, 0, 0); e = setexact(1, %d, 0, 0);\n"
                  "for (k = 1; k <= %d; k++) { t = t / k; e = e + t; }\nprint(e);" % (digits, digits, terms))
        out.append((script, value, digits - 6))
    # A recurrence: Newton's steps toward the square root of 2.
    for digits, steps in ((100, 7), (700, 10)):
        value = Fraction(1)
        for _ in range(steps):
            value = value / 2 + 1 / value
        script = ("x = setexact(1, %d, 0, 0);\nfor (i = 0; i < %d; i++) { x = x / 2 + 1 / x; }\nprint(x);"
                  % (digits, steps))
        out.append((script, value, digits - 10))
    # A user function that accumulates quotients of a parameter.
    for digits, n in ((50, 30), (250, 90)):
        value = sum(Fraction(1, k * k + 1) for k in range(1, n + 1)) * 3
        script = ("function s(number n) {\n  acc = setexact(0, %d, 0, 0);\n"
                  "  for (k = 1; k <= n; k++) { acc = acc + setexact(1, %d, 0, 0) / (k * k + 1); }\n  return acc;\n}\n"
                  "print(s(%d) * 3);" % (digits, digits, n))
        out.append((script, value, digits - 4))
    return out


def main():
    rng = random.Random(SEED)
    lines = ["// Generated by tools/gen_expression_forms.py: do not edit.",
             "// Expressions: {inline, bracketed, swapped, chained, kind, exact value cut, whether it ends there}"]
    made = 0
    pick = operand
    while made < EXPRESSIONS + POWER_EXPRESSIONS:
        if made == EXPRESSIONS:
            rng = random.Random(SEED + 1)
            pick = power_operand
        tokens = [pick(rng)]
        for _ in range(rng.randint(2, 6)):
            tokens.append(rng.choice("+-*/"))
            tokens.append(pick(rng))
        tree = parse(tokens)
        try:
            kind, value = evaluate(tree)
        except ZeroDivisionError:
            continue
        inline = " ".join(t if isinstance(t, str) else t[1] for t in tokens)
        chain = []
        last = chained(tree, chain, [0])
        chain.append("r = %s;" % last)
        digits, exact = golden(value)
        lines.append("EXPRESSION(%s,\n  %s,\n  %s,\n  %s,\n  '%s', %s,\n  %s)," % (
            c_string(inline), c_string(bracketed(tree)), c_string(bracketed(tree, True)),
            c_string(" ".join(chain)), kind, c_string(digits), "true" if exact else "false"))
        made += 1
    lines.append("// Programs: {script, exact value cut, whether it ends there, fewest fraction digits printed}")
    for script, value, least in programs():
        digits, exact = golden(value, least + 100)
        if len(digits.split(".")[1]) < least + 10:
            raise SystemExit("golden too short")
        lines.append("PROGRAM(%s,\n  %s, %s, %d)," % (c_string(script), c_string(digits), "true" if exact else "false",
                                                     least))
    OUT.write_text("\n".join(lines) + "\n")
    print("wrote %s: %d expressions, %d programs" % (OUT, made, len(programs())))


if __name__ == "__main__":
    main()
