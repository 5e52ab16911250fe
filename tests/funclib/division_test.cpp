// Long division and remainder: golden quotients and remainders from Python's
// decimal (tools/gen_division_cases.py), the modes, division by zero, the reductions for signs, exponents and exact fractions, stopping.

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "runtime/system_info.h"

namespace orbenta::test {
namespace {

// Divides through small helpers that take and return digit texts. A quotient comes back as the
// result, while a remainder kept by kDivideKeepRemainder is stored in the library and read
// separately, so a test has to look at it before another division of that kind replaces it.
class Division : public ArithmeticTest {
 protected:
  // The number of digits used when a division is asked for with precision 0.
  Division() { App().options.DivExact = 20; }

  std::unique_ptr<ExtNumber> Divide(const char* a, const char* b, int32_t precision, int32_t mode = 0,
                                    int32_t baseCode = kDigitCapacity10) {
    // The temporary operands live until the end of this full expression, which is long enough
    // because only the result is kept.
    return library_.Divide(Num(a, baseCode).get(), Num(b, baseCode).get(), precision, 0, mode);
  }
  std::string Quotient(const char* a, const char* b, int32_t precision, int32_t mode = 0) {
    return Layout(Divide(a, b, precision, mode));
  }
  // Reads what the last division that kept its remainder left on the calling thread. "~" means a
  // stored zero, which differs from the null pointer of no remainder at all.
  std::string Remainder() { return Layout(library_.lastRemainder()); }
};

struct DivisionGoldenCase {
  const char* a;
  const char* b;
  int32_t baseCode;
  int32_t precision;
  const char* quotient;
  // The value of the one expected warning, or a negative number when the quotient must not warn.
  int32_t warning;
  const char* integerQuotient;
  const char* remainder;
};

const DivisionGoldenCase kDivisionGoldenCases[] = {
#include "funclib/division_cases.inc"
};

// Each case goes through the four modes on the same operands. The layouts compared at the end show
// that none of the four calls changed them.
TEST_F(Division, QuotientsAndRemaindersMatchDecimal) {
  for (const DivisionGoldenCase& c : kDivisionGoldenCases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b + " in base code " + std::to_string(c.baseCode) +
                 ", precision " + std::to_string(c.precision));
    const auto a = Num(c.a, c.baseCode);
    const auto b = Num(c.b, c.baseCode);
    EXPECT_EQ(Layout(library_.Divide(a.get(), b.get(), c.precision, 0, kDivideQuotient)), c.quotient);
    // Read straight after the quotient. The divisions in the integer modes below must not warn, or
    // the next case would find their records here.
    const auto warnings = Warnings();
    if (c.warning < 0) {
      EXPECT_TRUE(warnings.empty());
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].value, c.warning);
    }
    EXPECT_EQ(Layout(library_.Divide(a.get(), b.get(), c.precision, 0, kDivideRemainder)), c.remainder);
    EXPECT_EQ(Layout(library_.Divide(a.get(), b.get(), c.precision, 0, kDivideKeepRemainder)),
              c.integerQuotient);
    EXPECT_EQ(Remainder(), c.remainder);
    // Clears the remainder of the call before, so that the null check below proves that
    // kDivideIntegerQuotient stores none.
    library_.lastRemainder().reset();
    EXPECT_EQ(Layout(library_.Divide(a.get(), b.get(), c.precision, 0, kDivideIntegerQuotient)),
              c.integerQuotient);
    EXPECT_EQ(library_.lastRemainder(), nullptr);
    EXPECT_EQ(Layout(a), c.a);  // the operands are read only
    EXPECT_EQ(Layout(b), c.b);
  }
}

// The long cases hold their numbers in the compact form, so operands go in through FromCompact and
// results are compared through ToCompact. There is no field for a warning.
struct LongCase {
  const char* a;
  const char* b;
  int32_t baseCode;
  int32_t precision;
  const char* quotient;
  const char* integerQuotient;
  const char* remainder;
};

const LongCase kLongDivisionCases[] = {
#include "funclib/division_long_cases.inc"
};

TEST_F(Division, LongOperandsMatchDecimal) {
  for (const LongCase& c : kLongDivisionCases) {
    SCOPED_TRACE("base code " + std::to_string(c.baseCode) + ", divisor of " +
                 std::to_string(std::string(c.b).size()) + " characters");
    const auto a = FromCompact(c.a, c.baseCode);
    const auto b = FromCompact(c.b, c.baseCode);
    // Guards the generated data: a dividend shorter than 2000 digits would not exercise the long
    // path this test is for.
    ASSERT_GE(a->LeftL() + a->rightL, 2000u);
    const auto quotient = library_.Divide(a.get(), b.get(), c.precision, 0, kDivideQuotient);
    ASSERT_NE(quotient, nullptr);
    EXPECT_EQ(ToCompact(*quotient), c.quotient);
    // Precision 0 is given here on purpose, since an integer quotient has no fraction digits to
    // limit. One call yields both the quotient and the remainder that is checked below.
    const auto integer = library_.Divide(a.get(), b.get(), 0, 0, kDivideKeepRemainder);
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(ToCompact(*integer), c.integerQuotient);
    ASSERT_NE(library_.lastRemainder(), nullptr);
    EXPECT_EQ(ToCompact(*library_.lastRemainder()), c.remainder);
  }
}

// A zero dividend, equal operands and a divisor of 1 or -1 give their result without any digit
// being cut. With -1 just the sign turns and the fraction of 2.5 stays whole. The last quotient is
// cut, not rounded, as it ends in 6 and not in 7.
TEST_F(Division, ShortCutsAndTheDefaultPrecision) {
  EXPECT_EQ(Quotient("0", "5", 5), "~");
  EXPECT_EQ(Quotient("7.25", "7.25", 5), "1");
  EXPECT_EQ(Quotient("-2.5", "1", 0), "-2.5");
  EXPECT_EQ(Quotient("2.5", "-1", 0), "-2.5");
  EXPECT_EQ(Quotient("2", "3", 0), ".66666666666666666666");  // precision 0: DivExact (20)
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Division, ALongQuotientBelowOneWarnsOfLostDigits) {
  library_.currentLine = 12;
  // The precision counts from the first nonzero digit: four zeros and then three digits. The four
  // zeros outnumber the three digits kept and so there is a warning, while with precision 5 below
  // they do not.
  EXPECT_EQ(Quotient("1", "30000", 3), ".0000333");
  const auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].type, kErrorRecordPrecisionWarning);
  EXPECT_EQ(warnings[0].line, 12);
  EXPECT_EQ(warnings[0].number, ".0000333");
  EXPECT_EQ(warnings[0].value, 7);  // 4 leading zeros + P' = 3
  EXPECT_EQ(Quotient("1", "30000", 5), ".000033333");
  EXPECT_TRUE(Warnings().empty());
}

// Only a quotient that lost digits warns: an exact one keeps every digit
// however many zeros it has, and the zeros are weighed against the digits
// the division keeps, a number's own ones (setexact) among them.
TEST_F(Division, AQuotientThatLostNoDigitsDoesNotWarn) {
  // Four zeros against a precision of 3 would warn as in the test before, but 1 / 50000 ends after
  // the 2 and nothing was lost.
  EXPECT_EQ(Quotient("1", "50000", 3), ".00002");
  EXPECT_EQ(Quotient("0.5", "100000", 2), ".000005");
  EXPECT_TRUE(Warnings().empty());
  auto one = Num("1");
  // The dividend's own precision replaces the 50 passed below. It is large enough for the 300
  // zeros of the last quotient, which is not exact and would otherwise have to warn.
  one->divPrecision = 1020;
  const auto power = Num(("1" + std::string(300, '0')).c_str());
  EXPECT_EQ(Layout(library_.Divide(one.get(), power.get(), 50, 0, kDivideQuotient)), "." + std::string(299, '0') + "1");
  const auto three = Num(("3" + std::string(300, '0')).c_str());
  const auto third = library_.Divide(one.get(), three.get(), 50, 0, kDivideQuotient);
  // 1 / (3 × 10^300) has 300 zeros before its first 3. They are compared with the 1020 digits kept
  // and not with the 50 asked for, so no warning follows.
  EXPECT_EQ(Layout(third), "." + std::string(300, '0') + std::string(1020, '3'));
  EXPECT_TRUE(Warnings().empty());
}

// The dividend carries 20 digits of its own, which win over the 5 in the call.
TEST_F(Division, ANumbersOwnPrecisionTakesOverByTheExactDigitsMode) {
  auto a = Num("1");
  a->divPrecision = 20;
  const auto three = Num("3");
  EXPECT_EQ(Layout(library_.Divide(a.get(), three.get(), 5, 0, kDivideQuotient)), "." + std::string(20, '3'));
  library_.ExactDigitsMode = 3;  // the divisor's, which has none
  // The missing setting is not replaced by the 5 of the call or by DivExact. No digit of .333 is
  // kept and the result is the shared zero.
  EXPECT_EQ(Layout(library_.Divide(a.get(), three.get(), 5, 0, kDivideQuotient)), "~");
}

TEST_F(Division, IntegerModesKeepOrLeaveTheRemainder) {
  EXPECT_EQ(Layout(library_.Mod(Num("1234").get(), Num("100").get(), 0)), "34");
  EXPECT_EQ(Quotient("1234", "7", 0, kDivideKeepRemainder), "176");
  EXPECT_EQ(Remainder(), "2");
  EXPECT_EQ(Quotient("1000", "7", 0, kDivideIntegerQuotient), "142");
  // 1000 leaves 6 when divided by 7, so the 2 still found here belongs to 1234 and shows that
  // nothing was written.
  EXPECT_EQ(Remainder(), "2");  // mode 3 leaves it alone
  // A zero dividend takes a short way, but it still has to store its zero remainder over the 2
  // from before.
  EXPECT_EQ(Quotient("0", "7", 0, kDivideKeepRemainder), "~");
  EXPECT_EQ(Remainder(), "~");
  // Operands with fraction digits: the remainder of a / b itself, not of the
  // integer digits in units of the divisor's last place.
  EXPECT_EQ(Quotient("7.5", "2", 0, kDivideRemainder), "1.5");
  // 0.3 goes into 1 three times and leaves 0.1. Counted in units of the divisor's last place it
  // would be 10 / 3 with a remainder of 1, ten times too much.
  EXPECT_EQ(Quotient("1", ".3", 0, kDivideRemainder), ".1");
  EXPECT_EQ(Quotient("7.25", ".5", 0, kDivideIntegerQuotient), "14");
}

// The quotient is cut toward zero and the remainder has the dividend's sign,
// on the kernels and on the digit loops (Python's decimal: -7 % 2 is -1).
TEST_F(Division, TheRemainderHasTheDividendsSignOnEitherArithmetic) {
  struct Case {
    const char* a;
    const char* b;
    const char* integerQuotient;
    const char* remainder;
  };
  // In each row the dividend equals quotient × divisor + remainder: -1763 × .7 is -1234.1, which
  // leaves -.4 of -1234.5. When the divisor is the larger one, as in -3 / 7, the quotient is zero
  // and the whole dividend remains. A remainder of zero has no sign.
  const Case cases[] = {
      {"-7", "2", "-3", "-1"},        {"7", "-2", "-3", "1"},      {"-7", "-2", "3", "-1"},
      {"-7.5", "2", "-3", "-1.5"},    {"-6", "2", "-3", "~"},      {"-1^3", "7", "-142", "-6"},
      {"-1234.5", ".7", "-1763", "-.4"}, {"-3", "7", "~", "-3"},
  };
  // Both arithmetics are held to the same table, so the results cannot depend on which of them
  // ran.
  for (const bool kernels : {true, false}) {
    const funclib_detail::ScopedOnKernels arithmetic(library_, kernels);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.a) + " mod " + c.b + (kernels ? " on the kernels" : " on the digit loops"));
      EXPECT_EQ(Layout(library_.Mod(Num(c.a).get(), Num(c.b).get(), 0)), c.remainder);
      EXPECT_EQ(Quotient(c.a, c.b, 0, kDivideKeepRemainder), c.integerQuotient);
      EXPECT_EQ(Remainder(), c.remainder);
    }
  }
}

TEST_F(Division, EveryModeIsHonouredForNumbersWithExponents) {
  // 1^3 is 1000.
  EXPECT_EQ(Quotient("1^3", "7", 0, kDivideRemainder), "6");
  EXPECT_EQ(Quotient("1^3", "7", 0, kDivideIntegerQuotient), "142");
  EXPECT_EQ(Quotient("7", "5^-1", 0, kDivideKeepRemainder), "14");  // 7 / 0.5
  EXPECT_EQ(Remainder(), "~");
  // The operands are taken at their full value, 100 and 30. Dividing the digits alone, 1 by 3,
  // would leave 1.
  EXPECT_EQ(Quotient("1^2", "3^1", 0, kDivideRemainder), "10");  // 100 mod 30

  // The quotient keeps one integer digit and the exponent, in the caller's precision.
  const auto quotient = Divide("12^3", "4^1", 5);
  // Compared by value first: 12000 / 40 is 300. The layout then fixes the form, one integer digit
  // and the exponent 2.
  EXPECT_EQ(ops().Compare(quotient.get(), Num("300").get()), kExtEqual) << Layout(quotient);
  EXPECT_EQ(Layout(quotient), "3^2");
  // The precision covers the integer digit too: 5 gives 3.3333, and 12 below gives a 6 with eleven
  // more after the point.
  EXPECT_EQ(Layout(Divide("1^-8", "3", 5)), "3.3333^-9");
  // 10^100 / (4 × 10^98) is 25, written 2.5 with exponent 1. The double mark of the operands is
  // kept although the exponent has become small.
  EXPECT_EQ(Layout(Divide("1^^100", "4^^98", 2)), "2.5^^1");
  EXPECT_EQ(Layout(Divide("2^5", "3", 12)), "6.66666666666^4");
}

// In every mode the caller gets a zero result that is not null, an error record and a stopped run.
// The result's source keeps both operands, so the failed division can still be traced.
TEST_F(Division, DivisionByZeroIsAReportedErrorThatStopsTheRun) {
  library_.currentLine = 4;
  struct Case {
    const char* a;
    int32_t mode;
  };
  const Case cases[] = {{"5", 0}, {"-5", 0}, {"0", 0}, {"5", 1}, {"0", 1}, {"5", 2}, {"5", 3}, {"~", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / 0 in mode " + std::to_string(c.mode));
    // The case before left the run stopped, and a stopped division returns null before it looks at
    // its divisor.
    script_.stop = 0;
    // Emptied so that the later null check shows that a failed division stores no remainder, not
    // even in the mode that normally keeps one.
    library_.lastRemainder().reset();
    const auto a = Num(c.a);
    const auto zero = Num("0");
    const auto result = library_.Divide(a.get(), zero.get(), 5, 0, c.mode);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Layout(result), "~");  // never one, not even for 0 / 0
    ASSERT_NE(result->source, nullptr);
    EXPECT_EQ(result->source->codes, (std::vector<int32_t>{-2, 0}));
    ASSERT_EQ(result->source->operands.size(), 2u);
    EXPECT_EQ(Layout(*result->source->operands[0]), Layout(a));
    // The divisor is kept as it was written, "0", and not turned into the "~" of the shared zero.
    EXPECT_EQ(Layout(*result->source->operands[1]), "0");
    EXPECT_EQ(script_.stop.load(), 1);
    EXPECT_EQ(library_.lastRemainder(), nullptr);
    const auto records = Warnings();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kErrorRecordCalculationError);
    EXPECT_EQ(records[0].line, 4);
    // The record names the dividend, as the divisor is known to be zero.
    EXPECT_EQ(records[0].number, Layout(a));
  }
  // The last case stopped the run once more, and the Mod below has to get as far as its zero test.
  script_.stop = 0;
  // The zero test is by value: digits that are all zero, any sign.
  EXPECT_EQ(Layout(library_.Mod(Num("7").get(), Num("-0.00").get(), 0)), "~");
  EXPECT_EQ(Warnings().size(), 1u);
  script_.stop = 0;
}

// The precision counts digits of the operands' own base. With [1][0] = 256, 256 / 3 is 85 with 1
// left over, and each further digit is 1 × 256 / 3 = 85 again. F.F ends after one fraction digit
// because it is exact.
TEST_F(Division, OtherBasesDivideInTheirOwnDigits) {
  // 0xFF / 0x10 = 15.9375 = 0xF.F; 256-ary [1][0] / [3] = 85.333...
  EXPECT_EQ(Layout(Divide("FF", "10", 5, kDivideQuotient, kDigitCapacity16)), "F.F");
  EXPECT_EQ(Layout(Divide("FF", "10", 5, kDivideRemainder, kDigitCapacity16)), "F");
  EXPECT_EQ(Layout(Divide("[1][0]", "[3]", 2, kDivideQuotient, kDigitCapacity256)), "[85].[85][85]");
  EXPECT_EQ(Layout(Divide("[1][0]", "[3]", 2, kDivideRemainder, kDigitCapacity256)), "[1]");
  // 65536² / (2 × 65536) is 32768, a single digit in this base.
  EXPECT_EQ(Layout(Divide("[1][0][0]", "[2][0]", 0, kDivideIntegerQuotient, kDigitCapacity65536)),
            "[32768]");
}

// Both threads use the same library object. The other one stores 6 for 1000 mod 7, and this thread
// must still find its own 2 from 1234 mod 7 afterwards.
TEST_F(Division, EachThreadKeepsItsOwnRemainder) {
  EXPECT_EQ(Quotient("1234", "7", 0, kDivideKeepRemainder), "176");
  std::string otherRemainder;
  std::thread other([&] {
    const auto q = library_.Divide(Num("1000").get(), Num("7").get(), 0, 0, kDivideKeepRemainder);
    // Read inside the thread, since the same call made from the test's thread would return that
    // thread's remainder.
    otherRemainder = Layout(library_.lastRemainder());
  });
  // Joined before otherRemainder is read, so the write in the thread is complete and visible here.
  other.join();
  EXPECT_EQ(otherRemainder, "6");
  EXPECT_EQ(Remainder(), "2");
}

TEST_F(Division, AStoppedRunGivesNoResult) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  // Stopped before the start, so both calls return null without a result to clean up.
  script_.stop = 1;
  EXPECT_EQ(Divide("7", "2", 5), nullptr);
  EXPECT_EQ(library_.Mod(Num("7").get(), Num("2").get(), 0), nullptr);
  script_.stop = 0;
  // Stopped while the multiples are made: no result, the frame is gone.
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  std::vector<RawStackFrame> seen;
  // Runs when the digit loops ask for a sum while they build multiples of the divisor. The stack
  // is copied before the stop is set, as the frame is gone once Divide has returned.
  spy.beforeSummation = [&] {
    seen = spy.threads.stackStore.CopyRawStack();
    script_.stop = 1;
  };
  EXPECT_EQ(spy.Divide(Num("123456").get(), Num("789").get(), 5, 0, 0), nullptr);
  // Shows that the hook ran at all. Without this check a division that failed earlier would also
  // give null, and seen[0] would read an empty vector.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].op, kOperationDivide);
  EXPECT_EQ(spy.threads.stackStore.RawDepth(), 0);
  script_.stop = 0;
}

TEST_F(Division, TheRefreshThresholdWrapsInThirtyTwoBits) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  // The processor count is shared by the whole process, so it is saved here and put back after the
  // loop. The checks inside depend on a fixed 8.
  const int32_t processors = LogicalProcessorCount();
  struct Case {
    int32_t clockMhz;
    const char* stage;  // the stage text when the first multiple is made
  };
  // 8 × 30,000,000 × 3000 wraps to a negative threshold: every counted step
  // refreshes, as with a clock of 0. With 1 MHz the threshold is far away.
  for (const Case& c : {Case{3000, "Divide: checks"}, Case{0, "Divide: checks"}, Case{1, nullptr}}) {
    SCOPED_TRACE(c.clockMhz);
    SetLogicalProcessorCount(8);
    App().cpuMhz = c.clockMhz;
    SpyLibrary spy;
    ScopedLibrary published(spy);
    RecordFramesOfThisThread(spy);
    std::vector<RawStackFrame> seen;
    spy.beforeSummation = [&] {
      // Keeps the first copy alone, because later sums of the same division may show another
      // stage.
      if (seen.empty()) seen = spy.threads.stackStore.CopyRawStack();
    };
    // The refresh rate must not touch the digits: 100 / 7 is 14.2857…, cut to 14.28 in each of the
    // three cases.
    EXPECT_EQ(Layout(spy.Divide(Num("100").get(), Num("7").get(), 2, 0, 0)), "14.28");
    ASSERT_EQ(seen.size(), 1u);
    if (c.stage == nullptr) {
      // The stage text is written by a refresh, so a frame that has not been refreshed yet still
      // has none.
      EXPECT_EQ(seen[0].text, nullptr);
    } else {
      EXPECT_STREQ(seen[0].text, c.stage);
    }
  }
  SetLogicalProcessorCount(processors);
}

// A null operand on either side is reported as std::bad_alloc and not by a null result, which
// would look like a stopped run. Mod passes the same exception on.
TEST_F(Division, MissingOperandsAreAllocationFailures) {
  const auto one = Num("1");
  EXPECT_THROW(library_.Divide(nullptr, one.get(), 0, 0, 0), std::bad_alloc);
  EXPECT_THROW(library_.Divide(one.get(), nullptr, 0, 0, 0), std::bad_alloc);
  EXPECT_THROW(library_.Mod(one.get(), nullptr, 0), std::bad_alloc);
}

}  // namespace
}  // namespace orbenta::test
