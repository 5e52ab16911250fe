#!/usr/bin/env python3
"""Writes tests/kernel/golden/goldens.txt: exact long results from Python's own
integers, for the number kernels' golden tests (and the operations above them).

Each line is "name digits" with the decimal digits of one value:
  product.a, product.b, product      two 10 000-digit numbers and their product
  quotient.n, quotient.d,            a 20 000-digit number, a 10 000-digit divisor,
  quotient.q, quotient.r             the integer quotient and the remainder
  power.3^20000                      3 ^ 20000
  factorial.1000                     1000!
  binomial.2000.1000                 2000 over 1000

Run from the repository root: python3 tools/gen_kernel_goldens.py
"""

import math
import os
import random
import sys

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)

SEED = 28


def random_digits(rng, count):
    first = str(rng.randint(1, 9))
    return first + "".join(str(rng.randint(0, 9)) for _ in range(count - 1))


def main():
    rng = random.Random(SEED)
    a = int(random_digits(rng, 10_000))
    b = int(random_digits(rng, 10_000))
    n = int(random_digits(rng, 20_000))
    d = int(random_digits(rng, 10_000))
    q, r = divmod(n, d)
    values = [
        ("product.a", a),
        ("product.b", b),
        ("product", a * b),
        ("quotient.n", n),
        ("quotient.d", d),
        ("quotient.q", q),
        ("quotient.r", r),
        ("power.3^20000", 3 ** 20000),
        ("factorial.1000", math.factorial(1000)),
        ("binomial.2000.1000", math.comb(2000, 1000)),
    ]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "tests", "kernel", "golden", "goldens.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as out:
        for name, value in values:
            out.write(f"{name} {value}\n")
    print(f"wrote {path}")


if __name__ == "__main__":
    main()
