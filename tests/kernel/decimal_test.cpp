// Decimal naturals in base 10^19 limbs: packing and unpacking digits, and the
// Kronecker product against GMP's binary product of the same values, around
// the limb boundaries, with the largest carries (all nines), and long and
// unbalanced operands.

#include <gtest/gtest.h>

#include "kernel/decimal.h"
#include "kernel/kernel_test_support.h"
#include "kernel/multiplication.h"

namespace orbenta::kernel {
namespace {

using reference::Digits;

DecimalLimbs Packed(const Digits& digits) { return DecimalFromDigits(std::span<const int64_t>(digits)); }

Digits Unpacked(const DecimalLimbs& limbs) {
  Digits digits;
  AppendDecimalDigits(limbs, digits);
  return digits;
}

// The product as GMP's binary product, in decimal digits.
Digits BinaryProduct(const Digits& a, const Digits& b) {
  return test::ToDigits(Multiply(test::FromDigits(a, 10), test::FromDigits(b, 10)), 10);
}

Digits Nines(size_t count) { return Digits(count, 9); }

TEST(KernelDecimal, DigitsPackIntoLimbsAndBack) {
  EXPECT_TRUE(Packed({}).empty());
  EXPECT_TRUE(Packed({0, 0, 0}).empty());
  EXPECT_EQ(Packed({1, 2, 3}), (DecimalLimbs{123}));
  // 20 digits: a full limb of 19 and one digit above it.
  EXPECT_EQ(Packed({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}), (DecimalLimbs{7, 4}));
  EXPECT_EQ(Packed(Nines(19)), (DecimalLimbs{kDecimalLimbBase - 1}));
  // Integer and fraction digits are read as one string.
  const Digits high{1, 2};
  const Digits low{0, 5};
  EXPECT_EQ(DecimalFromDigits(std::span<const int64_t>(high), std::span<const int64_t>(low)), (DecimalLimbs{1205}));
  EXPECT_THROW(Packed({1, 10}), DigitValueError);
  EXPECT_THROW(Packed({-1}), DigitValueError);

  test::SeededRandom random(2830);
  for (size_t count : {1, 18, 19, 20, 37, 38, 39, 57, 1000}) {
    Digits digits = reference::Random(*random, count, 10);
    if (digits.front() == 0) digits.front() = 3;
    EXPECT_EQ(Unpacked(Packed(digits)), digits) << count << " digits";
    // Leading zeros are not written back.
    Digits padded(5, 0);
    padded.insert(padded.end(), digits.begin(), digits.end());
    EXPECT_EQ(Unpacked(Packed(padded)), digits);
    EXPECT_EQ(DecimalFromNatural(test::FromDigits(digits, 10)), Packed(digits));
    EXPECT_EQ(NaturalFromDecimal(Packed(digits)), test::FromDigits(digits, 10));
  }
  EXPECT_TRUE(Unpacked(DecimalLimbs{}).empty());
  EXPECT_TRUE(NaturalFromDecimal({}).IsZero());
}

// A digit cell of eight bytes that is a class, as the extreme numbers' are.
struct WrappedCell {
  WrappedCell(int64_t digit) : value(digit) {}  // NOLINT: a cell is used as its value
  operator int64_t() const { return value; }
  int64_t value;
};

// A cell that is no decimal digit is refused wherever it lies in a limb of
// 19 digits (read eight cells at a time) and in the short limb on top.
TEST(KernelDecimal, CellsThatAreNoDigitsAreRefusedAnywhere) {
  const int64_t notDigits[] = {10, 15, 16, 99, -1, -10, int64_t{1} << 32, (int64_t{1} << 32) + 5, INT64_MIN};
  for (const int64_t bad : notDigits) {
    for (size_t position = 0; position < 45; ++position) {
      Digits digits(45, 9);
      digits[position] = bad;
      EXPECT_THROW(Packed(digits), DigitValueError) << bad << " at " << position;
      const std::vector<WrappedCell> cells(digits.begin(), digits.end());
      EXPECT_THROW(DecimalFromDigits(std::span<const WrappedCell>(cells)), DigitValueError) << bad << " at " << position;
    }
  }
  // Every digit in every place of a whole limb: its value is read.
  for (int64_t digit = 0; digit <= 9; ++digit) {
    for (size_t position = 0; position < 19; ++position) {
      Digits digits(19, 0);
      digits[position] = digit;
      uint64_t value = static_cast<uint64_t>(digit);
      for (size_t i = position + 1; i < 19; ++i) value *= 10;
      EXPECT_EQ(Packed(digits), value == 0 ? DecimalLimbs{} : DecimalLimbs{value}) << digit << " at " << position;
    }
  }
}

TEST(KernelDecimal, ProductsEqualTheBinaryProducts) {
  EXPECT_TRUE(MultiplyDecimal({}, Packed({5})).empty());
  EXPECT_EQ(Unpacked(MultiplyDecimal(Packed({1, 2}), Packed({1, 2}))), (Digits{1, 4, 4}));
  test::SeededRandom random(2831);
  // Lengths around the limb boundaries and the change to two points (7 and 8
  // limbs), all nines (the largest coefficient sums), and long and unbalanced
  // operands.
  const size_t lengths[] = {1, 2, 18, 19, 20, 38, 39, 100, 133, 152, 1000, 5000};
  for (size_t la : lengths) {
    for (size_t lb : lengths) {
      SCOPED_TRACE(std::to_string(la) + " x " + std::to_string(lb) + " digits");
      Digits a = reference::Random(*random, la, 10);
      Digits b = reference::Random(*random, lb, 10);
      a.front() = 1 + static_cast<int64_t>(random.Below(9));
      b.front() = 1 + static_cast<int64_t>(random.Below(9));
      EXPECT_EQ(Unpacked(MultiplyDecimal(Packed(a), Packed(b))), BinaryProduct(a, b));
      EXPECT_EQ(Unpacked(MultiplyDecimal(Packed(Nines(la)), Packed(Nines(lb)))), BinaryProduct(Nines(la), Nines(lb)));
    }
  }
  for (size_t count : {size_t{19}, size_t{60'000}}) {
    const DecimalLimbs a = Packed(Nines(count));
    EXPECT_EQ(Unpacked(MultiplyDecimal(a, a)), BinaryProduct(Nines(count), Nines(count))) << count << " nines squared";
    Digits digits = reference::Random(*random, count, 10);
    digits.front() = 7;
    const DecimalLimbs b = Packed(digits);
    EXPECT_EQ(Unpacked(MultiplyDecimal(b, b)), BinaryProduct(digits, digits)) << count << " digits squared";
  }
}

}  // namespace
}  // namespace orbenta::kernel
