#!/usr/bin/env python3
"""Writes tests/number/overflow_cases.inc: the expected answers of the overflow
tests for every pair of integer widths and for doubles, computed here with
Python's unbounded integers and IEEE doubles from the stated rules, so that
the C++ tests compare against an independent implementation.

Run from the repository root: python3 tools/gen_overflow_cases.py
"""

import math
import struct

MAX_DOUBLE = 1.7e308
MIN_DOUBLE = 1.7e-308

# Widths: (name, signed, bits)
WIDTHS = [
    ("kIntTypeInt", True, 32),
    ("kIntTypeUInt", False, 32),
    ("kIntTypeLong", True, 32),
    ("kIntTypeULong", False, 32),
    ("kIntTypeInt64", True, 64),
    ("kIntTypeUInt64", False, 64),
]

# Boundary values of each width.
def boundary_values(signed, bits):
    if signed:
        lo, hi = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
        root = math.isqrt(hi) + 1
        values = [lo, lo + 1, -root, -1, 0, 1, 2, root, hi - 1, hi]
        if bits == 64:
            values[5:5] = [-(1 << 31), (1 << 31) - 1]
        return sorted(set(values))
    hi = (1 << bits) - 1
    root = math.isqrt(hi) + 1
    values = [0, 1, 2, root, 1 << (bits - 1), hi - 1, hi]
    return sorted(set(values))

NONE_PAIRS = {(1, 0), (3, 0), (5, 0), (0, 1)}  # no unsigned subtraction test

def test_type(a, b):
    sa, ba = WIDTHS[a][1], WIDTHS[a][2]
    sb, bb = WIDTHS[b][1], WIDTHS[b][2]
    if ba == 64 or bb == 64:
        return (a == 5 or b == 5), 64
    return (not sa or not sb), 32

def convert(value, unsigned, bits):
    value %= 1 << bits
    if not unsigned and value >= 1 << (bits - 1):
        value -= 1 << bits
    return value

def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q

def int_rule(a_type, a, b_type, b, op):
    unsigned, bits = test_type(a_type, b_type)
    mx = (1 << bits) - 1 if unsigned else (1 << (bits - 1)) - 1
    if op == 1:
        if a < 0 and b < 0:
            x, y = -a, -b
        elif a > 0 and b > 0:
            x, y = convert(a, unsigned, bits), convert(b, unsigned, bits)
        else:
            x = y = 0
        return x != 0 and y != 0 and x > mx - y
    x, y = convert(a, unsigned, bits), convert(b, unsigned, bits)
    if op == -1:
        if x >= 0 and y < 0:
            return x > mx + y
        if x < 0 and y > 0:
            return -x > mx - y
        if unsigned and (a_type, b_type) not in NONE_PAIRS:
            return x < y
        return False
    if op == 2:
        if x > 0 and y > 0:
            return x > mx // y
        if x > 0 and y < 0:
            return x > tdiv(-mx, y)
        if x < 0 and y > 0:
            return x < tdiv(-mx, y)
        if x < 0 and y < 0:
            return -x > mx // -y
        return False
    if op == -2:
        return b == 0
    return False

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]

def float_modulo(a, b):
    rest, step = abs(f32(a)), abs(f32(b))
    if step == 0 or math.isnan(step) or math.isnan(rest):
        return math.nan
    while rest > step:
        nxt = f32(rest - step)
        if not nxt < rest:
            r = f32(math.fmod(rest, step))
            return step if r == 0 else r
        rest = nxt
    return rest

def mixed_add(m, k):
    if m < 0 and k < 0:
        m, k = -m, -k
    elif not (m > 0 and k > 0):
        return False
    return m != 0 and k != 0 and m > MAX_DOUBLE - k

def mixed_sub(m, k):
    return (m > 0 and k < 0 and m > k + MAX_DOUBLE) or (m < 0 and k > 0 and -m > MAX_DOUBLE - k)

def product_exceeds(m, k):
    if m > 0 and k > 0:
        return m > MAX_DOUBLE / k
    if m > 0 and k < 0:
        return m > -MAX_DOUBLE / k
    if m < 0 and k > 0:
        return m < -MAX_DOUBLE / k
    if m < 0 and k < 0:
        return -m > MAX_DOUBLE / -k
    return False

def div(a, b):
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1, b)
    return a / b

def double_rule(a, b, op):
    if op == 1:
        return mixed_add(a, b)
    if op == -1:
        return mixed_sub(a, b) or (a != b and a - b == 0 and div(a, b) == 1)
    if op == 2:
        if abs(a) >= 1 and abs(b) >= 1:
            return product_exceeds(a, b)
        if 0 < abs(a) < 1 and 0 < abs(b) < 1:
            return abs(a) < MIN_DOUBLE / abs(b)
        return False
    if op == -2:
        z = b == 0
        if abs(a) < 1 and abs(b) > 1:
            return z or abs(a) < MIN_DOUBLE * abs(b)
        if abs(a) > 1 and abs(b) < 1:
            return z or abs(a) > MAX_DOUBLE * abs(b)
        q = div(a, b)
        if div(a, q) != b:
            return True
        r = div(a, b) if abs(b) > abs(a) else div(b, a)
        if r == 0 or abs(r) < 1e-7:
            return True
        if float_modulo(a, b) < 1e-5:
            return True
        return z
    return False

def int_double_rule(n, d, op):
    m, k = float(n), d
    if op == 1:
        return mixed_add(m, k)
    if op == -1:
        return mixed_sub(m, k)
    if op == 2:
        return abs(d) >= 1 and n != 0 and product_exceeds(m, k)
    if op == -2:
        return d == 0 or (n == 0 and abs(d) > 1) or (abs(n) > 1 and abs(d) < 1 and abs(n) > MAX_DOUBLE * abs(d))
    return False

def double_int_rule(d, n, op):
    m, k = d, float(n)
    if op == 1:
        return mixed_add(m, k)
    if op == -1:
        return mixed_sub(m, k)
    if op == 2:
        return abs(d) >= 1 and n != 0 and product_exceeds(m, k)
    if op == -2:
        return n == 0 or (abs(d) < 1 and abs(n) > 1 and abs(d) < MIN_DOUBLE * abs(n))
    return False

def c_int(value):
    if value == -(1 << 63):
        return "-9223372036854775807 - 1"
    if value >= 1 << 63:
        return "%dull" % value
    return "%d" % value if abs(value) < (1 << 31) else "%dll" % value

def c_double(value):
    if math.isinf(value):
        return "kInf" if value > 0 else "-kInf"
    return repr(value)

OPS = [1, -1, 2, -2]

DOUBLES = [0.0, -0.0, 1.0, -1.0, 2.0, 7.0, 49.0, 0.5, -0.5, 1e-8, 1e-200, -1e-200, 1e200, 1e308, -1e308,
           1.7e308, 5.0, 3.0, 0.1, 1e-308, 2.5e-308, 1e300, -7.0, 4.0, 1e7, 1e-7]
MIXED_INTS = [0, 1, -1, 2, 5, 49, 2147483647, -2147483648, 4294967295, 1 << 62, -(1 << 63)]

def main():
    out = []
    out.append("// Generated by tools/gen_overflow_cases.py; do not edit.\n")
    out.append("// Boundary values of each integer width, in the order of XNumberIntType.\n")
    for i, (name, signed, bits) in enumerate(WIDTHS):
        vals = boundary_values(signed, bits)
        out.append("inline const __int128 kBoundary%d[] = {%s};\n" % (i, ", ".join(c_int(v) for v in vals)))
    out.append("inline const std::span<const __int128> kBoundaries[] = {kBoundary0, kBoundary1, kBoundary2,"
               " kBoundary3, kBoundary4, kBoundary5};\n\n")
    out.append("// answers[i * |b values| + j]: '1' when a's i-th and b's j-th value are reported.\n")
    out.append("inline const IntPairCase kIntPairCases[] = {\n")
    for a in range(6):
        for b in range(6):
            va = boundary_values(WIDTHS[a][1], WIDTHS[a][2])
            vb = boundary_values(WIDTHS[b][1], WIDTHS[b][2])
            for op in OPS:
                bits = "".join("1" if int_rule(a, x, b, y, op) else "0" for x in va for y in vb)
                out.append('    {%s, %s, %d, "%s"},\n' % (WIDTHS[a][0], WIDTHS[b][0], op, bits))
    out.append("};\n\n")
    out.append("inline const DoublePairCase kDoublePairCases[] = {\n")
    for x in DOUBLES:
        for y in DOUBLES:
            for op in OPS:
                if double_rule(x, y, op):
                    out.append("    {%s, %s, %d},\n" % (c_double(x), c_double(y), op))
    out.append("};\n")
    out.append("inline const double kDoubleOperands[] = {%s};\n\n" % ", ".join(c_double(d) for d in DOUBLES))
    out.append("// Mixed cases reported: integer (of width int64, or uint64 above it) with a double.\n")
    out.append("inline const MixedCase kMixedCases[] = {\n")
    for n in MIXED_INTS:
        for d in DOUBLES:
            for op in OPS:
                if int_double_rule(n, d, op):
                    out.append("    {%s, %s, %d, true},\n" % (c_int(n), c_double(d), op))
                if double_int_rule(d, n, op):
                    out.append("    {%s, %s, %d, false},\n" % (c_int(n), c_double(d), op))
    out.append("};\n")
    out.append("inline const __int128 kMixedIntegers[] = {%s};\n" % ", ".join(c_int(v) for v in MIXED_INTS))
    with open("tests/number/overflow_cases.inc", "w") as f:
        f.write("".join(out))

if __name__ == "__main__":
    main()
