/*
 * Checks CheckOverflow for pairs of integers, pairs of doubles, an integer with a double, and an
 * extreme number with a double. Large operand grids are compared with generated tables, while
 * smaller tests pin single rules by hand. The same-signedness test needs no table: it works out
 * each result in 128 bits and compares it with the range of the test type. The tables for doubles
 * and mixed pairs hold just the reported combinations, so a pair that is absent from them is
 * expected to be unreported.
 */
#include "number/overflow_predicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

// One pair of widths under one operation. The answers form a flat grid of '0' and '1', with the
// values of a as rows and those of b as columns.
struct IntPairCase {
  XNumberIntType a;
  XNumberIntType b;
  int32_t operation;
  const char* answers;
};

struct DoublePairCase {
  double a;
  double b;
  int32_t operation;
};

struct MixedCase {
  __int128 integer;
  double value;
  int32_t operation;
  bool integerFirst;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

#include "number/overflow_cases.inc"

constexpr int32_t kOperations[] = {kArithmeticAdd, kArithmeticSubtract, kArithmeticMultiply, kArithmeticDivide};

// Spells out a 128-bit integer for failure messages, as the standard streams and to_string take no
// such type. The do loop runs at least once, so zero gives "0" and not an empty text.
std::string Text(__int128 value) {
  if (value < 0) return "-" + Text(-value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

TEST(CheckOverflow, IntegerPairsMatchTheTableOfEveryWidthPair) {
  // Six widths for each side give 36 pairs, times four operations. A short table would otherwise
  // pass unnoticed, since the loop visits just what is there.
  ASSERT_EQ(std::size(kIntPairCases), 36u * 4u);
  for (const IntPairCase& c : kIntPairCases) {
    const auto as = kBoundaries[c.a];
    const auto bs = kBoundaries[c.b];
    // The length is asserted before any indexing, because the grid is read by position and a wrong
    // size would shift every later answer or read past the end.
    ASSERT_EQ(std::string(c.answers).size(), as.size() * bs.size());
    for (size_t i = 0; i < as.size(); ++i) {
      for (size_t j = 0; j < bs.size(); ++j) {
        // With 7 values of b, the pair i = 2, j = 3 is answered by character 2 * 7 + 3 = 17.
        const bool expected = c.answers[i * bs.size() + j] == '1';
        EXPECT_EQ(CheckOverflow(TypedInt{c.a, as[i]}, TypedInt{c.b, bs[j]}, c.operation), expected)
            << "widths " << c.a << ", " << c.b << " operation " << c.operation << ": " << Text(as[i]) << " and "
            << Text(bs[j]);
      }
    }
  }
}

// For two operands of the same signedness no conversion changes a value: a
// result outside the test type is always reported, and a reported result lies
// beyond +-MAX (the one value below -MAX that fits may be reported too).
TEST(CheckOverflow, SameSignednessPairsReportEveryResultOutsideTheRange) {
  for (int a = kIntTypeInt; a <= kIntTypeUInt64; ++a) {
    for (int b = kIntTypeInt; b <= kIntTypeUInt64; ++b) {
      if (IsSignedIntType(a) != IsSignedIntType(b)) continue;
      // One 64-bit operand is enough to make the test type 64 bits wide.
      const int bits = Is64BitIntType(a) || Is64BitIntType(b) ? 64 : 32;
      const bool isSigned = IsSignedIntType(a);
      // For 32 bits this gives 2147483647 signed and 4294967295 unsigned. The arithmetic is done
      // in 128 bits, so the shift by 64 for the widest unsigned type is still defined.
      const __int128 max = isSigned ? (__int128{1} << (bits - 1)) - 1 : (__int128{1} << bits) - 1;
      const __int128 min = isSigned ? -max - 1 : 0;
      for (const __int128 x : kBoundaries[a]) {
        for (const __int128 y : kBoundaries[b]) {
          const TypedInt ta{static_cast<XNumberIntType>(a), x};
          const TypedInt tb{static_cast<XNumberIntType>(b), y};
          // Takes the exact result r and checks both directions: a reported result must lie
          // outside the range, and an unreported one must lie inside it.
          const auto check = [&](int32_t operation, __int128 r) {
            const bool reported = CheckOverflow(ta, tb, operation);
            if (reported) {
              EXPECT_TRUE(r > max || r < (isSigned ? -max : 0)) << "operation " << operation;
            } else {
              EXPECT_TRUE(r >= min && r <= max) << "operation " << operation;
            }
          };
          SCOPED_TRACE("widths " + std::to_string(a) + ", " + std::to_string(b) + ": " + Text(x) + " and " + Text(y));
          check(kArithmeticAdd, x + y);
          check(kArithmeticSubtract, x - y);
          // Two unsigned 64-bit factors may pass 128 bits: saturate just above MAX.
          const __int128 product =
              x >= 0 && y >= 0
                  ? static_cast<__int128>(std::min(static_cast<unsigned __int128>(x) * static_cast<unsigned __int128>(y),
                                                   static_cast<unsigned __int128>(max) + 1))
                  : x * y;
          // The saturated product is still right for the check, which asks just whether r passes
          // max and not by how much.
          check(kArithmeticMultiply, product);
          // For division the answer depends on the divisor alone: zero is reported, whatever the
          // dividend is.
          EXPECT_EQ(CheckOverflow(ta, tb, kArithmeticDivide), y == 0);
        }
      }
    }
  }
}

// An unsigned difference below zero would wrap, as in 3 - 5, so it counts as an overflow. Whether
// the test is made depends on the pair of types, which the last cases pin down.
TEST(CheckOverflow, UnsignedDifferencesBelowZeroAreReportedFromZeroOn) {
  const TypedInt zero{kIntTypeUInt, 0};
  const TypedInt five{kIntTypeUInt, 5};
  EXPECT_TRUE(CheckOverflow(zero, five, kArithmeticSubtract));
  EXPECT_TRUE(CheckOverflow(TypedInt{kIntTypeUInt, 3}, five, kArithmeticSubtract));
  EXPECT_FALSE(CheckOverflow(five, zero, kArithmeticSubtract));
  EXPECT_TRUE(CheckOverflow(TypedInt{kIntTypeUInt64, 0}, TypedInt{kIntTypeUInt64, 1}, kArithmeticSubtract));
  // The pairs without the test: unsigned int - int, int - unsigned int.
  EXPECT_FALSE(CheckOverflow(TypedInt{kIntTypeUInt, 3}, TypedInt{kIntTypeInt, 5}, kArithmeticSubtract));
  EXPECT_FALSE(CheckOverflow(TypedInt{kIntTypeInt, 3}, five, kArithmeticSubtract));
  // ... but int - unsigned long has it.
  EXPECT_TRUE(CheckOverflow(TypedInt{kIntTypeInt, 3}, TypedInt{kIntTypeULong, 5}, kArithmeticSubtract));
}

TEST(CheckOverflow, ZeroMinusTheSmallestSignedValueIsReported) {
  // 0 - (-2147483648) is 2147483648, one more than a signed 32-bit integer holds. Negating
  // -2147483647 still fits, which the last expectation confirms.
  EXPECT_TRUE(CheckOverflow(0, INT32_MIN, kArithmeticSubtract));
  EXPECT_TRUE(CheckOverflow(TypedInt{kIntTypeInt64, 0}, TypedInt{kIntTypeInt64, std::numeric_limits<int64_t>::min()},
                            kArithmeticSubtract));
  EXPECT_FALSE(CheckOverflow(0, -INT32_MAX, kArithmeticSubtract));
}

TEST(CheckOverflow, OtherOperationCodesAreNeverReported) {
  // The operands would overflow or divide by zero under a real operation, so a false answer shows
  // that the unknown code alone decides.
  for (const int32_t operation : {0, 3, -3, 7}) {
    EXPECT_FALSE(CheckOverflow(INT32_MAX, INT32_MAX, operation));
    EXPECT_FALSE(CheckOverflow(1e308, 1e308, operation));
    EXPECT_FALSE(CheckOverflow(TypedInt{kIntTypeInt64, 5}, 0.0, operation));
    EXPECT_FALSE(CheckOverflow(0.0, TypedInt{kIntTypeInt64, 0}, operation));
  }
}

TEST(CheckOverflow, DoublePairsMatchTheTable) {
  for (const double a : kDoubleOperands) {
    for (const double b : kDoubleOperands) {
      for (const int32_t operation : kOperations) {
        bool expected = false;
        for (const DoublePairCase& c : kDoublePairCases) {
          // Zero and minus zero compare equal, so the sign bits are compared as well to keep their
          // table rows apart.
          if (c.operation == operation && c.a == a && c.b == b && std::signbit(c.a) == std::signbit(a) &&
              std::signbit(c.b) == std::signbit(b)) {
            expected = true;
          }
        }
        EXPECT_EQ(CheckOverflow(a, b, operation), expected) << a << " and " << b << " operation " << operation;
      }
    }
  }
}

TEST(CheckOverflow, DoubleDivisionReportsInexactAndDegenerateQuotients) {
  struct Case {
    double a;
    double b;
    bool reported;
  };
  // The quotient 1e308 / 0.5 is 2e308 and passes the largest double, while 1e-200 / 1e200 is
  // 1e-400 and falls to zero. 7 / 2 and 6 / 3 come out exactly and stay unreported.
  const Case cases[] = {
      {1, 49, true},     // 1 / (1/49) gives 49.00000000000001
      {7, 2, false},     {6, 3, false},      {1, 1e-8, true},  // ratio below 1e-7
      {0, 5.0, true},    // zero dividend with a divisor above 1
      {5, 0, true},      {1e308, 0.5, true}, {1e-200, 1e200, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckOverflow(c.a, c.b, kArithmeticDivide), c.reported) << c.a << " / " << c.b;
  }
  // An integer operand follows the same rule about a zero dividend as a double, on either side of
  // the division.
  EXPECT_TRUE(CheckOverflow(TypedInt{kIntTypeInt, 0}, 5.0, kArithmeticDivide));
  EXPECT_TRUE(CheckOverflow(0.0, TypedInt{kIntTypeInt, 5}, kArithmeticDivide));
  EXPECT_TRUE(CheckOverflow(1e308, 1e308, kArithmeticAdd));
  // The true product 1e-400 lies below the smallest double, so underflow to zero is reported just
  // like a result that is too large.
  EXPECT_TRUE(CheckOverflow(1e-200, 1e-200, kArithmeticMultiply));
}

TEST(CheckOverflow, IntegerAndDoublePairsMatchTheTable) {
  for (const __int128 n : kMixedIntegers) {
    // Values above the signed 64-bit maximum are typed as unsigned, so that each integer is held
    // in a width that can represent it.
    const TypedInt integer{n > std::numeric_limits<int64_t>::max() ? kIntTypeUInt64 : kIntTypeInt64, n};
    for (const double d : kDoubleOperands) {
      for (const int32_t operation : kOperations) {
        // One pass over the table gathers the answers for both operand orders, because n / d and d
        // / n can differ.
        bool integerFirst = false;
        bool doubleFirst = false;
        for (const MixedCase& c : kMixedCases) {
          if (c.integer != n || c.value != d || std::signbit(c.value) != std::signbit(d) || c.operation != operation) {
            continue;
          }
          (c.integerFirst ? integerFirst : doubleFirst) = true;
        }
        SCOPED_TRACE(Text(n) + " with " + std::to_string(d) + " operation " + std::to_string(operation));
        EXPECT_EQ(CheckOverflow(integer, d, operation), integerFirst);
        EXPECT_EQ(CheckOverflow(d, integer, operation), doubleFirst);
      }
    }
  }
}

// The cases below build extreme numbers and so run under the library fixture, unlike the plain
// tests above.
class ExtremeOverflow : public LibraryTest {};

TEST_F(ExtremeOverflow, ResultsBeyondTheDoubleRangeAreReported) {
  struct Case {
    double d;
    const char* e;  // extreme operand, test notation
    int32_t operation;
    bool doubleFirst;
    bool reported;
  };
  // Both ends of the double range count: 1e200 times 10^200 is 10^400 and too large, while 10^-310
  // divided by 1 is too small. A zero divisor is reported on either side, and the unknown
  // operation code 3 is not, even with 10^400.
  const Case cases[] = {
      {1.0, "1^400", kArithmeticAdd, true, true},
      {1.0, "5", kArithmeticAdd, true, false},
      {1e308, "1^308", kArithmeticAdd, false, true},
      {1.0, "1^-400", kArithmeticAdd, true, false},  // the sum is about 1
      {1e-310, "1^-400", kArithmeticSubtract, true, true},  // both below the double range
      {0.0, "2", kArithmeticAdd, true, false},
      {1e200, "1^200", kArithmeticMultiply, true, true},
      {1e-200, "1^-200", kArithmeticMultiply, true, true},
      {2.0, "12345", kArithmeticMultiply, true, false},
      {0.0, "1^400", kArithmeticMultiply, true, false},
      {1.0, "~", kArithmeticDivide, true, true},  // zero divisor
      {0.0, "5", kArithmeticDivide, false, true},
      {1.0, "1^-310", kArithmeticDivide, true, true},
      {1.0, "1^-310", kArithmeticDivide, false, true},
      {10.0, "2.5", kArithmeticDivide, true, false},
      {1e300, "1^-10", kArithmeticDivide, true, true},
      {1e300, "1^^10", kArithmeticDivide, false, false},  // an extreme exponent record
      {1.0, "[255][255]^200", kArithmeticMultiply, true, true},
      {1.0, "1^400", 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d) + " " + c.e + " operation " + std::to_string(c.operation));
    // A leading bracket marks digits written as numbers, which are read in base 256. Other texts
    // are read in base 10.
    auto e = Num(c.e, c.e[0] == '[' ? kDigitCapacity256 : kDigitCapacity10);
    const bool answer = c.doubleFirst ? CheckOverflow(c.d, *e, c.operation) : CheckOverflow(*e, c.d, c.operation);
    EXPECT_EQ(answer, c.reported);
  }
}

}  // namespace
}  // namespace orbenta::test
