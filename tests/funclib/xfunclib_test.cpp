/*
 * Checks the helpers of the number library on small literal inputs: bringing digits to normal
 * form, picking a precision, turning integers into digits, cutting text, and building the shared
 * constants and digit tables. Several library calls read fields such as ExactDigitsMode or
 * DigitCapacity instead of taking arguments, so a test sets the field first and then calls.
 * Results are mostly compared through Layout, which writes a number as text. The last test works
 * on the global instance pointer and puts the earlier value back.
 */
#include "funclib/xfunclib.h"

#include <gtest/gtest.h>

#include "extnum/ext_test_support.h"
#include "funclib/funclib_test_support.h"

namespace orbenta::test {
namespace {

class FuncLibSeam : public LibraryTest {};

// Leading zeros go from the integer part and trailing zeros from the fraction, while the zero in
// "120" counts and stays. "-0012.5^3" becomes "-12.5^3", so the exponent is untouched. A value of
// zero loses its sign as well as its digits.
TEST_F(FuncLibSeam, DelNullsBringsNumbersToNormalForm) {
  struct Case {
    const char* number;
    bool answer;
    const char* layout;
  };
  const Case cases[] = {
      {"007.500", true, "7.5"},  {"000.000", true, "~"},  {"-0", true, "~"},
      {"", true, "~"},           {"~", true, "~"},        {"00.05", true, ".05"},
      {"120", true, "120"},      {".50", true, ".5"},     {"~0.50", true, "~0.50"},  // sign 0 stays as it is
      {"-0012.5^3", true, "-12.5^3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    EXPECT_EQ(DelNulls(number.get()), c.answer);
    EXPECT_EQ(Layout(number), c.layout);
  }
  auto zero = Num("000.00");
  DelNulls(zero.get());
  EXPECT_TRUE(zero->Left().empty());
  EXPECT_TRUE(zero->right.empty());
  // A null number is refused with an exception here, whereas DeleteTemporary accepts a null
  // pointer quietly.
  EXPECT_THROW(DelNulls(nullptr), std::bad_alloc);
}

// With fixedDigits set, false reports that nothing was stripped. Zero takes precedence over the
// flag: "00.0" is still emptied and the answer is true.
TEST_F(FuncLibSeam, FixedDigitsAreLeftAloneUnlessTheNumberIsZero) {
  auto fixed = Num("007.500");
  fixed->fixedDigits = 1;
  EXPECT_FALSE(DelNulls(fixed.get()));
  EXPECT_EQ(Layout(fixed), "007.500");
  auto zero = Num("00.0");
  zero->fixedDigits = 1;
  EXPECT_TRUE(DelNulls(zero.get()));
  EXPECT_EQ(Layout(zero), "~");
}

// Zeros count only when the integer part is empty, so "1.000123" gives 0. A fraction made only of
// zeros counts them all.
TEST_F(FuncLibSeam, CountLeadingZerosOfPureFractions) {
  EXPECT_EQ(CountLeadingZeros(Num(".000123").get()), 3);
  EXPECT_EQ(CountLeadingZeros(Num("1.000123").get()), 0);
  EXPECT_EQ(CountLeadingZeros(Num(".000").get()), 3);
  EXPECT_EQ(CountLeadingZeros(Num("7").get()), 0);
  EXPECT_THROW(CountLeadingZeros(nullptr), std::bad_alloc);
}

TEST_F(FuncLibSeam, ChooseExactDigitsByMode) {
  auto a = Num("1");
  auto b = Num("2");
  a->divPrecision = 12;
  b->divPrecision = 30;
  a->rootPrecision = 5;
  b->logPrecision = 8;
  struct Case {
    int32_t mode;
    int32_t kind;
    int32_t answer;
  };
  // The kind selects the field: 0 reads divPrecision, 1 rootPrecision, 2 logPrecision. Mode 0
  // takes the larger value: 30 of 12 and 30, but 5 for kind 1, where only a was given a value.
  // Mode 1 takes the smaller, hence 12 and then 0. Mode 4 and kind 3 give 0.
  const Case cases[] = {{0, 0, 30}, {1, 0, 12}, {2, 0, 12}, {3, 0, 30}, {4, 0, 0},
                        {0, 1, 5},  {1, 1, 0},  {3, 2, 8},  {0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
    library_.ExactDigitsMode = c.mode;
    EXPECT_EQ(library_.ChooseExactDigits(a.get(), b.get(), c.kind), c.answer);
  }
}

TEST_F(FuncLibSeam, SharedConstantsFollowTheDigitSetting) {
  EXPECT_EQ(Layout(library_.ExtZero()), "~");
  EXPECT_EQ(Layout(library_.ExtOne()), "1");
  EXPECT_EQ(Layout(library_.ExtMinusOne()), "-1");
  library_.DigitCapacity = kDigitCapacity16;
  library_.BuildSharedConstants();
  EXPECT_EQ(library_.ExtMinusOne().DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(library_.ExtZero().DigitCapacity, kDigitCapacity16);
  library_.DigitCapacity = kDigitCapacityNoBase;
  // A failed rebuild must leave the previous constants in place, which the base 16 code on the
  // next line shows.
  EXPECT_THROW(library_.BuildSharedConstants(), DigitBaseError);
  EXPECT_EQ(library_.ExtOne().DigitCapacity, kDigitCapacity16);
}

TEST_F(FuncLibSeam, ConstantsHandedOutStayValidWhenTheBaseChanges) {
  // This has to stay a reference: a copy would keep its old base whatever the rebuild did to the
  // original object.
  const ExtNumber& oldOne = library_.ExtOne();
  library_.DigitCapacity = kDigitCapacity256;
  library_.BuildSharedConstants();
  EXPECT_EQ(library_.ExtOne().DigitCapacity, kDigitCapacity256);
  EXPECT_EQ(oldOne.DigitCapacity, kDigitCapacity10);
  EXPECT_EQ(Layout(oldOne), "1");
}

TEST_F(FuncLibSeam, IntToDigitsGivesTheMagnitudesDigits) {
  struct Case {
    int32_t value;
    int32_t baseCode;
    bool reversed;
    const char* layout;
  };
  // 300 is 1 * 256 + 44, hence "[1][44]". Zero gives one digit "0", not an empty number. The
  // smallest int32_t has no positive counterpart in that type, so its magnitude needs a wider or
  // unsigned type.
  const Case cases[] = {
      {0, kDigitCapacity10, false, "0"},          {-255, kDigitCapacity16, false, "FF"},
      {300, kDigitCapacity256, false, "[1][44]"}, {300, kDigitCapacity256, true, "[44][1]"},
      {1234, kDigitCapacity10, true, "4321"},     {-2147483647 - 1, kDigitCapacity10, false, "2147483648"},
      {65536, kDigitCapacity65536, false, "[1][0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto number = library_.IntToDigits(c.value, c.baseCode, c.reversed);
    EXPECT_EQ(number->sign, 1);
    EXPECT_EQ(number->DigitCapacity, kDigitCapacity10);  // the code of every new number
    // The digits are already in the requested base; the code is set so that Layout reads them that
    // way.
    number->DigitCapacity = c.baseCode;
    EXPECT_EQ(Layout(number), c.layout);
  }
  EXPECT_THROW(library_.IntToDigits(5, kDigitCapacityNoBase, false), DigitBaseError);
}

// The count includes the point: 3 keeps ".14" and 1 keeps only the point.
TEST(FuncLibHelpers, CutFractionDigitsKeepsThePointAndOneDigitLessThanAsked) {
  EXPECT_EQ(XFuncLib::CutFractionDigits("3.14159", 3), "3.14");
  EXPECT_EQ(XFuncLib::CutFractionDigits("3.14159", 7), "3.14159");  // not less than the length
  EXPECT_EQ(XFuncLib::CutFractionDigits("3.14159", 1), "3.");
  EXPECT_EQ(XFuncLib::CutFractionDigits("314159", 3), "314159");  // no point: nothing is cut
  EXPECT_EQ(XFuncLib::CutFractionDigits("", 3), "");
}

// Deletion goes through the caller's own pointer, which becomes null only if the number was
// marked.
TEST(FuncLibHelpers, DeleteTemporaryDeletesOnlyMarkedNumbers) {
  auto marked = std::make_unique<ExtNumber>();
  marked->mark = 1;
  XFuncLib::DeleteTemporary(marked);
  EXPECT_EQ(marked, nullptr);
  auto kept = std::make_unique<ExtNumber>();
  XFuncLib::DeleteTemporary(kept);
  EXPECT_NE(kept, nullptr);
  std::unique_ptr<ExtNumber> none;
  XFuncLib::DeleteTemporary(none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(FuncLibSeam, DigitProductTablesExistForBasesUpTo256) {
  EXPECT_EQ(library_.DigitProducts(), nullptr);  // built by the start-up, not by the constructor
  struct Case {
    int32_t baseCode;
    bool hasTable;
  };
  // The order matters: 65536 comes last, so its null table also shows that the one for 256 was
  // dropped, and the final check expects the constants of that last round.
  for (const Case c : {Case{kDigitCapacity10, true}, Case{kDigitCapacity16, true}, Case{kDigitCapacity256, true},
                       Case{kDigitCapacity65536, false}}) {
    SCOPED_TRACE(c.baseCode);
    ScopedDigitSetting setting(c.baseCode);
    library_.BuildDigitProductTable();
    EXPECT_EQ(library_.DigitCapacity, c.baseCode);
    const auto table = library_.DigitProducts();
    // A mismatch ends the test here, so a missing table is never dereferenced below.
    ASSERT_EQ(table != nullptr, c.hasTable);
    if (!table) continue;
    const int64_t top = TestBase(c.baseCode) - 1;
    EXPECT_EQ(table->baseCode(), c.baseCode);
    // The largest product is the one most likely to overflow an entry: 255 * 255 = 65025 for base
    // 256.
    EXPECT_EQ(table->Product(top, top), top * top);
    EXPECT_EQ(table->Product(7, 3), 21);
    EXPECT_EQ(table->Product(0, top), 0);
  }
  // A setting without a base is refused before the constants change.
  ScopedDigitSetting setting(kDigitCapacityNoBase);
  EXPECT_THROW(library_.BuildDigitProductTable(), DigitBaseError);
  EXPECT_EQ(library_.ExtOne().DigitCapacity, kDigitCapacity65536);
}

TEST(FuncLibInstance, IsPublishedByTheStartUp) {
  XFuncLib* previous = FuncLibInstance();
  SetFuncLibInstance(nullptr);
  EXPECT_THROW(FuncLib(), std::logic_error);
  XFuncLib library;
  SetFuncLibInstance(&library);
  EXPECT_EQ(&FuncLib(), &library);
  // This must run before library goes out of scope, or the global pointer would refer to a
  // destroyed object.
  SetFuncLibInstance(previous);
}

}  // namespace
}  // namespace orbenta::test
