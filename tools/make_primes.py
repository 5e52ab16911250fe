#!/usr/bin/env python3
"""Writes Data/simplenums/primes.txt: the primes below 1 000 000, one per line.

A plain sieve of Eratosthenes; the count (78 498) and the last prime (999 983) are
checked before the file is written. Run from anywhere.
"""
import os
import sys

LIMIT = 1_000_000
EXPECTED_COUNT = 78498
EXPECTED_LAST = 999983


def sieve(limit):
    is_prime = bytearray([1]) * limit
    is_prime[0:2] = b"\x00\x00"
    for n in range(2, int(limit ** 0.5) + 1):
        if is_prime[n]:
            is_prime[n * n::n] = bytearray(len(range(n * n, limit, n)))
    return [n for n in range(limit) if is_prime[n]]


def main():
    primes = sieve(LIMIT)
    if len(primes) != EXPECTED_COUNT or primes[-1] != EXPECTED_LAST:
        sys.exit(f"sieve gave {len(primes)} primes ending in {primes[-1]}")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "Data", "simplenums", "primes.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as out:
        out.write("".join(f"{p}\n" for p in primes))
    print(f"{path}: {len(primes)} primes")


if __name__ == "__main__":
    main()
