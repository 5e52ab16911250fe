/*
 * Checks digit-level operations, such as counting, cutting, padding, copying and reversing digits,
 * against small numbers worked by hand. Num builds a number from text, an operation reads or
 * changes it, and Layout or Cells turns the result back into text. Layout stops at the digit
 * counts LeftL and rightL, while Cells prints whole arrays, spare cells included. Several tests go
 * on with a number or array that an earlier call changed, so their statements depend on order.
 */
#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

class DigitArrays : public LibraryTest {};

std::string Cells(const DigitArray& digits) {
  std::string text;
  for (const ExtDigit& d : digits) text += "[" + std::to_string(d.value) + "]";
  return text;
}

TEST_F(DigitArrays, ZerosNextToThePointAndNonZeroDigits) {
  struct Case {
    const char* number;
    int32_t zerosAtPoint;
    int32_t lastNonZeroInteger;
    int32_t firstNonZeroFraction;
  };
  // With nothing found in the integer part FindNonZeroDigit gives -1, but a fraction of zeros
  // gives its length: .000 gives 3, and -1 there means no fraction digits. CountZerosAtPoint is
  // positive for zeros ending an integer and negative for zeros opening a fraction; 120.007 has
  // both and gives 0.
  const Case cases[] = {
      {"1200", 2, 1, -1},   {".0012", -2, -1, 2}, {"12.5", 0, 1, 0},  {".000", 0, -1, 3},
      {"120.007", 0, 1, 2}, {"5", 0, 0, -1},      {"000", 3, -1, -1}, {"", 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    EXPECT_EQ(ops().CountZerosAtPoint(number.get()), c.zerosAtPoint);
    EXPECT_EQ(ops().FindNonZeroDigit(number.get(), true), c.lastNonZeroInteger);
    EXPECT_EQ(ops().FindNonZeroDigit(number.get(), false), c.firstNonZeroFraction);
  }
  EXPECT_EQ(ops().LeadingDigitPosition(Num("123.4").get()), 3);
  EXPECT_EQ(ops().LeadingDigitPosition(Num(".004").get()), -2);
  EXPECT_TRUE(ops().AllDigitsZero(Num("00.000").get()));
  EXPECT_TRUE(ops().AllDigitsZero(Num("").get()));
  EXPECT_FALSE(ops().AllDigitsZero(Num("0.001").get()));
}

TEST_F(DigitArrays, IntToDigitArrayInEveryBase) {
  struct Case {
    int32_t value;
    int32_t base;
    const char* cells;
  };
  // The most significant digit comes first: 300 is 1 * 256 + 44. Zero and negative values give an
  // empty array, not an error.
  const Case cases[] = {
      {300, kDigitCapacity256, "[1][44]"},
      {0, kDigitCapacity10, ""},
      {-5, kDigitCapacity10, ""},
      {255, kDigitCapacity16, "[15][15]"},
      {65536, kDigitCapacity65536, "[1][0]"},
      {2147483647, kDigitCapacity10, "[2][1][4][7][4][8][3][6][4][7]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Starts at -1 so that a call which leaves count unset fails even where the array is empty.
    int32_t count = -1;
    const DigitArray digits = ops().IntToDigitArray(c.value, c.base, count);
    EXPECT_EQ(Cells(digits), c.cells);
    EXPECT_EQ(count, static_cast<int32_t>(digits.size()));
  }
  int32_t count = 0;
  EXPECT_THROW(ops().IntToDigitArray(5, kDigitCapacityNoBase, count), DigitBaseError);
}

TEST_F(DigitArrays, CutDigitsNearOrFarFromThePoint) {
  struct Case {
    const char* number;
    int32_t n;
    bool inFraction;
    bool nearPoint;
    const char* layout;
  };
  // Near the point means an integer's last digits or a fraction's first ones: 12345 less 2 becomes
  // 123 near and 345 far. A count equal to the part's length leaves the digits as they were, just
  // as 0 does.
  const Case cases[] = {
      {"12345", 2, false, true, "123"},      {"12345", 2, false, false, "345"},
      {"12345", 5, false, true, "12345"},    {"12345", 0, false, true, "12345"},
      {".12345", 2, true, true, ".345"},     {".12345", 2, true, false, ".123"},
      {"9.12345", 4, true, false, "9.1"},    {"12.5", 1, false, true, "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " n " + std::to_string(c.n));
    auto number = Num(c.number);
    ops().CutDigits(number.get(), c.n, c.inFraction, c.nearPoint);
    EXPECT_EQ(Layout(number), c.layout);
  }
  // The integer part has 2 digits, so cutting 3 is refused; the last check shows that neither
  // failing call removed a digit first.
  auto number = Num("12.34");
  EXPECT_THROW(ops().CutDigits(number.get(), 3, false, true), std::out_of_range);
  EXPECT_THROW(ops().CutDigits(number.get(), -1, true, true), std::out_of_range);
  EXPECT_EQ(Layout(number), "12.34");
}

TEST_F(DigitArrays, PaddingWithZeros) {
  struct Case {
    const char* number;
    int32_t part;
    bool atFront;
    const char* layout;
  };
  // Part 0 is the fraction and part 1 the integer digits; any zeros go to the front or the end of
  // that part alone.
  const Case cases[] = {
      {".5", 0, false, ".500"}, {".5", 0, true, ".005"}, {"7", 1, false, "700"},
      {"7", 1, true, "007"},    {"", 0, false, ".00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    ops().PadZeros(number.get(), 2, c.part, c.atFront);
    EXPECT_EQ(Layout(number), c.layout);
  }
  EXPECT_THROW(ops().PadZeros(Num("1").get(), 2, 2, false), std::invalid_argument);

  // The second argument is how many leading digits to keep, the third how many zeros to add.
  // Keeping 3 drops the 4; the next call leaves 3 cells, so keeping 4 is then out of range.
  DigitArray array{1, 2, 3, 4};
  ops().PadDigitArray(array, 3, 2, false);
  EXPECT_EQ(Cells(array), "[1][2][3][0][0]");
  ops().PadDigitArray(array, 2, 1, true);
  EXPECT_EQ(Cells(array), "[0][1][2]");
  EXPECT_THROW(ops().PadDigitArray(array, 4, 1, true), std::out_of_range);
}

TEST_F(DigitArrays, PowerOfBaseNumbers) {
  // The first argument is the result's digit count, so n gives base^(n-1) and 0 gives zero. The
  // last picks the exponent: 1 none, 2 an int, 3 an extreme one, while 0 follows
  // options.mantissaType.
  EXPECT_EQ(Layout(ops().BasePower(1, kDigitCapacity10, 0)), "1");
  EXPECT_EQ(Layout(ops().BasePower(0, kDigitCapacity10, 2)), "~");
  auto hex = ops().BasePower(3, kDigitCapacity16, 1);
  EXPECT_EQ(Layout(hex), "100");  // 256
  EXPECT_EQ(hex->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(Layout(ops().BasePower(3, kDigitCapacity10, 2)), "100^0");
  EXPECT_EQ(Layout(ops().BasePower(2, kDigitCapacity10, 3)), "10^^~");
  App().options.mantissaType = __mantissaNormal;
  EXPECT_EQ(Layout(ops().BasePower(2, kDigitCapacity10, 0)), "10^0");
  EXPECT_THROW(ops().BasePower(2, kDigitCapacity10, 7), std::invalid_argument);

  // Here the count is the zeros between the point and the 1, so 2 gives 10^-3.
  EXPECT_EQ(Layout(ops().BaseFraction(2, kDigitCapacity10, 0)), ".001");
  EXPECT_EQ(Layout(ops().BaseFraction(0, kDigitCapacity16, 0)), ".1");

  // Only the integer digits are carried over; sign, fraction and exponent are dropped.
  auto zeros = ops().AppendZeros(Num("-12.5^3").get(), 2, kDigitCapacity10);
  EXPECT_EQ(Layout(zeros), "1200");
  EXPECT_EQ(zeros->Left().size(), 5u);  // one free cell after the digits
  EXPECT_EQ(Layout(ops().AppendZeros(Num(".5").get(), 1, kDigitCapacity10)), "0");
}

TEST_F(DigitArrays, AppendFractionZeroNeedsAFreeCell) {
  auto number = Num(".12");
  // Makes 5 cells while rightL stays 2, so the zero has a third cell to go into.
  number->right.resize(5);
  ops().AppendFractionZero(number.get());
  EXPECT_EQ(Layout(number), ".120");
  EXPECT_EQ(number->rightL, 3u);
  auto full = Num(".12");
  EXPECT_THROW(ops().AppendFractionZero(full.get()), std::out_of_range);
  EXPECT_EQ(Layout(full), ".12");
}

TEST_F(DigitArrays, ArrayCopiesStayInsideTheirArrays) {
  DigitArray source{1, 2, 3};
  DigitArray target(4);
  ops().CopyDigits(target, source, 3);
  EXPECT_EQ(Cells(target), "[1][2][3][0]");
  ops().CopyDigits(target, source, 0);
  ops().CopyDigits(target, source, -2);
  EXPECT_THROW(ops().CopyDigits(target, source, 4), std::out_of_range);
  // A target that is too short is refused before the first digit is written, so both cells stay 0.
  DigitArray small(2);
  EXPECT_THROW(ops().CopyDigits(small, source, 3), std::out_of_range);
  EXPECT_EQ(Cells(small), "[0][0]");

  ops().FillDigits(target, 7, 2);
  EXPECT_EQ(Cells(target), "[7][7][3][0]");
  EXPECT_THROW(ops().FillDigits(target, 7, 5), std::out_of_range);

  ops().ReverseDigits(target, 3);
  EXPECT_EQ(Cells(target), "[3][7][7][0]");
  EXPECT_THROW(ops().ReverseDigits(target, 9), std::out_of_range);

  EXPECT_EQ(ops().DigitsToText(source, 2), "12");
  EXPECT_THROW(ops().DigitsToText(source, 4), std::out_of_range);
}

TEST_F(DigitArrays, WholeNumberHelpers) {
  auto number = Num("12.34");
  ops().ReverseParts(number.get(), false);
  EXPECT_EQ(Layout(number), "21.43");
  // With true the parts also trade places: 21.43 read backwards is 34.12.
  ops().ReverseParts(number.get(), true);
  EXPECT_EQ(Layout(number), "34.12");
  ops().AppendDigits(number.get(), Num("5.6").get());
  EXPECT_EQ(Layout(number), "345.126");
  // Source and target are the same number here, so exactly the digits held before the call must be
  // appended, once.
  ops().AppendDigits(number.get(), number.get());
  EXPECT_EQ(Layout(number), "345345.126126");
  EXPECT_EQ(Layout(ops().IntegerDigitsCopy(Num("-7.5", kDigitCapacity16).get())), "-7");
  EXPECT_FALSE(ops().HasOwnFraction(number.get()));
  EXPECT_FALSE(ops().CopyFraction(number.get()));
  number->fraction = std::make_unique<ExtFraction>(ExtFraction{"1", "3", 1, 1});
  number->ownsFraction = 1;
  EXPECT_TRUE(ops().HasOwnFraction(number.get()));
  EXPECT_EQ(ops().CopyFraction(number.get())->denominator, "3");
  ops().ClearDigits(number.get());
  EXPECT_EQ(Layout(number), "~");
  EXPECT_TRUE(ops().AlwaysTrue(1, 2.0, "3", number.get()));
}

}  // namespace
}  // namespace orbenta::test
