#!/usr/bin/env python3
"""Prints the golden table of tests/runtime/double_text_cases.inc.

Each double is written the way DoubleToAnsiText must write it: its exact binary
value rounded (half to even) to 40 significant digits with Python's decimal
module, in fixed notation while the decimal exponent lies in -1..39, else as
d.ddd...e+NN; trailing fraction zeros and a point left without digits dropped.
"""
from decimal import Decimal, Context, ROUND_HALF_EVEN
import struct

DIGITS = 40

def as_text(x: float) -> str:
    if x == 0:
        return "-0" if struct.pack(">d", x)[0] & 0x80 else "0"
    exact = Decimal(x)  # the exact value of the binary double
    rounded = Context(prec=DIGITS, rounding=ROUND_HALF_EVEN).plus(exact)
    sign, digits, exp = rounded.as_tuple()
    digits = "".join(map(str, digits)).ljust(DIGITS, "0")
    exponent = exp + len(rounded.as_tuple().digits) - 1
    text = "-" if sign else ""
    if exponent < -1 or exponent > DIGITS - 1:
        fraction = digits[1:].rstrip("0")
        text += digits[0] + ("." + fraction if fraction else "")
        text += ("e-" if exponent < 0 else "e+") + "%02d" % abs(exponent)
        return text
    if exponent < 0:
        integer, fraction = "0", digits
    else:
        integer, fraction = digits[: exponent + 1], digits[exponent + 1 :]
    fraction = fraction.rstrip("0")
    return text + integer + ("." + fraction if fraction else "")

CASES = [
    "1.0", "0.5", "0.1", "-40.0", "5.0", "0.0", "-0.0", "123.456", "1.0/3.0", "2.0/3.0",
    "0.0625", "0.05", "0.01", "0.25", "1e15", "1e16", "1e39", "9.999999999999999e38", "1e40",
    "1.5e300", "-2.5e-300", "4.9406564584124654e-324", "1.7976931348623157e308",
    "2.2250738585072014e-308", "3.141592653589793", "-2.718281828459045", "1234567890123456789.0",
    "0.9999999999999999", "100.0", "1e-5", "6.02214076e23",
]

for expression in CASES:
    value = eval(expression)
    print('    {%s, "%s"},' % (expression, as_text(value)))
