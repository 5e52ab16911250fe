// The long subtraction's own rules: normal form, bases, exponents, the result
// cut with its warning, and stopping.

#include <gtest/gtest.h>

#include "funclib/funclib_test_support.h"

namespace orbenta::test {
namespace {

// Checks the library's subtraction through the text layout of its results, in which a suffix such
// as ^-5 is a decimal exponent. Operands are built as temporaries or locals and passed as raw
// pointers, and the result comes back as an owned number, or null when there is none. Settings,
// warnings and the stop flag are shared state that the tests change around the calls.
class Subtraction : public ArithmeticTest {};

TEST_F(Subtraction, TheDifferenceIsInNormalForm) {
  auto difference = library_.Subtraction(Num("100").get(), Num("1").get());
  EXPECT_EQ(Layout(difference), "99");
  EXPECT_EQ(difference->LeftL(), 2u);
  // 1.25 - .75 is .50 before normalising: the trailing zero goes, leaving no digit left of the
  // point and one right of it.
  difference = library_.Subtraction(Num("1.25").get(), Num(".75").get());
  EXPECT_EQ(Layout(difference), ".5");
  EXPECT_EQ(difference->LeftL(), 0u);
  EXPECT_EQ(difference->rightL, 1u);
  EXPECT_EQ(Layout(library_.Subtraction(Num("5.1").get(), Num("4.00").get())), "1.1");
}

TEST_F(Subtraction, OperandsOfDifferentBasesGiveNoResultWhateverTheirSigns) {
  for (const char* a : {"7", "-7"}) {
    for (const char* b : {"5", "-5"}) {
      SCOPED_TRACE(std::string(a) + " - " + b);
      EXPECT_EQ(library_.Subtraction(Num(a, kDigitCapacity16).get(), Num(b, kDigitCapacity256).get()), nullptr);
    }
  }
}

TEST_F(Subtraction, ExponentsAreAlignedAndKept) {
  EXPECT_EQ(Layout(library_.Subtraction(Num("1^5").get(), Num("1").get())), "99999");
  EXPECT_EQ(Layout(library_.Subtraction(Num("1").get(), Num("1^5").get())), "-99999");
  // 12^-3 is .012 and 11^-5 is .00011, so the difference .01189 is written 1189^-5, at the smaller
  // exponent.
  EXPECT_EQ(Layout(library_.Subtraction(Num("12^-3").get(), Num("11^-5").get())), "1189^-5");
  auto a = Num("2.5^3");
  auto b = Num("1^-1");
  // 2500 - .1 = 2499.9, which is 24999^-1. The operands are laid out again below to show that
  // aligning did not change them.
  EXPECT_EQ(Layout(library_.Subtraction(a.get(), b.get())), "24999^-1");
  EXPECT_EQ(Layout(a), "2.5^3");
  EXPECT_EQ(Layout(b), "1^-1");
}

TEST_F(Subtraction, ThePrecisionCutTruncatesAndWarns) {
  App().options.DelMoreExist = 1;
  App().options.SubtractExact = 3;
  auto difference = library_.Subtraction(Num("1").get(), Num(".99999").get());
  EXPECT_EQ(Layout(difference), ".000");  // cut after the normal form: zeros with sign 1
  EXPECT_TRUE(ops().IsZero(difference.get()));
  auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].value, 7);  // 4 leading zeros + precision 3
  EXPECT_EQ(warnings[0].number, ".00001");

  EXPECT_EQ(Layout(library_.Subtraction(Num(".5").get(), Num(".5").get())), "~");
  EXPECT_TRUE(Warnings().empty());
  // The exact difference is .87655. Cutting to three digits gives .876 where rounding would give
  // .877, and no warning comes because nonzero digits remain.
  EXPECT_EQ(Layout(library_.Subtraction(Num("1").get(), Num(".12345").get())), ".876");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Subtraction, AStoppedRunGivesNoResult) {
  script_.stop = 1;
  EXPECT_EQ(library_.Subtraction(Num("5").get(), Num("3").get()), nullptr);
  script_.stop = 0;
  // Stopped while it works: 2 - (-3) asks for the sum 2 + 3, and the run stops then.
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  std::vector<RawStackFrame> seen;
  // The hook runs on the subtracting thread just before the inner sum, so it sees the frame while
  // it is still on the stack.
  spy.beforeSummation = [&] {
    seen = spy.threads.stackStore.CopyRawStack();
    script_.stop = 1;
  };
  EXPECT_EQ(spy.Subtraction(Num("2").get(), Num("-3").get()), nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].op, kOperationSubtraction);
  EXPECT_STREQ(seen[0].text, "Subtraction: start");
  // The frame is popped on the stopped path too, so a run without a result leaves no entry behind.
  EXPECT_EQ(spy.threads.stackStore.RawDepth(), 0);
}

}  // namespace
}  // namespace orbenta::test
