// The long multiplication's own rules: short cuts, bases, exponents, the result
// cut with its warning, the accumulation and stopping.

#include <gtest/gtest.h>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_support.h"

namespace orbenta::test {
namespace {

class Multiplication : public ArithmeticTest {};

TEST_F(Multiplication, ShortCutsNeitherWarnNorCut) {
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 2;
  struct Case {
    const char* a;
    const char* b;
    const char* product;
  };
  const Case cases[] = {
      {"0", ".0005", "~"}, {".0005", "0", "~"},     {"1", ".0005", ".0005"},  {".0005", "1.00", ".0005"},
      {"-1", ".0005", "-.0005"}, {".0005", "-1", "-.0005"}, {"-1", "-1", "1"}, {"1", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " * " + c.b);
    EXPECT_EQ(Layout(library_.Multiplication(Num(c.a).get(), Num(c.b).get(), 0)), c.product);
  }
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Multiplication, ThePrecisionCutTruncatesAndWarns) {
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 2;
  auto product = library_.Multiplication(Num(".001").get(), Num(".5").get(), 0);
  EXPECT_EQ(Layout(product), "~");  // cut to .00, then the normal form
  EXPECT_TRUE(product->Left().empty());
  EXPECT_TRUE(product->right.empty());
  auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].value, 4);  // the product's fraction length
  EXPECT_EQ(warnings[0].number, ".0005");

  EXPECT_EQ(Layout(library_.Multiplication(Num(".001").get(), Num(".5").get(), OpFlagNoCut)), ".0005");
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Layout(library_.Multiplication(Num("1.25").get(), Num("1.25").get(), OpFlagCutToOperands)), "1.56");
}

// Different bases are refused as the addition refuses them, instead of reading
// base-16 digits through the product table of base 10.
TEST_F(Multiplication, OperandsOfDifferentBasesGiveNoResult) {
  library_.BuildDigitProductTable();
  EXPECT_EQ(library_.Multiplication(Num("FF", kDigitCapacity16).get(), Num("99", kDigitCapacity10).get(), 0),
            nullptr);
  EXPECT_EQ(library_.Multiplication(Num("-7", kDigitCapacity10).get(), Num("5", kDigitCapacity256).get(), 0),
            nullptr);
  // A table of another base than the operands' is not used.
  EXPECT_EQ(Layout(library_.Multiplication(Num("FF", kDigitCapacity16).get(), Num("FF", kDigitCapacity16).get(), 0)),
            "FE01");
}

TEST_F(Multiplication, ExponentsAreKeptWhateverTheExponentSetting) {
  for (int32_t setting : {__mantissaNone, __mantissaNormal, __mantissaExtreme}) {
    SCOPED_TRACE(setting);
    App().options.mantissaType = setting;
    EXPECT_EQ(Layout(library_.Multiplication(Num("12^3").get(), Num("5").get(), 0)), "60^3");
    EXPECT_EQ(Layout(library_.Multiplication(Num("5").get(), Num("12^^-3").get(), 0)), "60^^-3");
    EXPECT_EQ(Layout(library_.Multiplication(Num("2^2147483647").get(), Num("3^1").get(), 0)),
              "6^^2147483648");
  }
}

// Operands that both carry an exponent are aligned on copies.
TEST_F(Multiplication, OperandsAreNotChanged) {
  App().options.DelMoreMuch = 1;
  auto a = Num("123^5");
  auto b = Num("45.67^7");
  auto product = library_.Multiplication(a.get(), b.get(), 0);
  EXPECT_EQ(Layout(a), "123^5");
  EXPECT_EQ(Layout(b), "45.67^7");
  // Cut to one fraction digit after alignment: 1.2^7 × 4.5^8.
  EXPECT_EQ(ops().Compare(product.get(), Num("54^14").get()), kExtEqual) << Layout(product);
}

// The partial products are added with the library's addition, without its
// opening stage text except for every 12,000th addition.
TEST_F(Multiplication, AccumulatesThroughTheLibrarysAddition) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  App().cpuMhz = 3000;
  auto& counter = funclib_detail::MultiplicationCounter();
  counter.Reset();
  for (int i = 0; i < 11'990; ++i) counter.Count();
  auto product = spy.Multiplication(Num("123456789").get(), Num("987654321").get(), 0);
  EXPECT_EQ(Layout(product), "121932631112635269");
  ASSERT_EQ(spy.summationFlags.size(), 8u);  // nine partial products
  EXPECT_EQ(std::count(spy.summationFlags.begin(), spy.summationFlags.end(), OpFlagNone), 1);
  EXPECT_EQ(std::count(spy.summationFlags.begin(), spy.summationFlags.end(), OpFlagNoStageText), 7);
}

// With a processor clock of 0 every counted step refreshes the frame; with an
// ordinary clock the threshold is out of the counter's reach.
TEST_F(Multiplication, RefreshesItsFrameByTheProcessorClock) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  std::vector<RawStackFrame> seen;
  spy.beforeSummation = [&] { seen.push_back(spy.threads.stackStore.CopyRawStack().back()); };

  App().cpuMhz = 0;
  EXPECT_EQ(Layout(spy.Multiplication(Num("123").get(), Num("456").get(), 0)), "56088");
  ASSERT_EQ(seen.size(), 2u);
  for (const RawStackFrame& frame : seen) {
    EXPECT_EQ(frame.op, kOperationMultiplication);
    EXPECT_STREQ(frame.text, "Multiply: summation");
    EXPECT_EQ(frame.total, 3);
  }
  EXPECT_EQ(seen[0].progress, 0);
  EXPECT_EQ(seen[1].progress, 1);

  seen.clear();
  spy.threads.stackStore.ResetRawFrames();
  App().cpuMhz = 3000;
  spy.Multiplication(Num("123").get(), Num("456").get(), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, nullptr);
  EXPECT_EQ(seen[0].total, 0);
  EXPECT_EQ(spy.threads.stackStore.RawDepth(), 0);
}

TEST_F(Multiplication, AStoppedRunGivesNoResult) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  script_.stop = 1;
  EXPECT_EQ(library_.Multiplication(Num("5").get(), Num("3").get(), 0), nullptr);
  script_.stop = 0;
  // Stopped while the partial products are added up.
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  spy.beforeSummation = [&] { script_.stop = 1; };
  auto a = Num("123.45^2");
  auto b = Num("678.9^1");
  EXPECT_EQ(spy.Multiplication(a.get(), b.get(), 0), nullptr);
  EXPECT_EQ(spy.threads.stackStore.RawDepth(), 0);
  EXPECT_EQ(Layout(a), "123.45^2");
  EXPECT_EQ(Layout(b), "678.9^1");
}

}  // namespace
}  // namespace orbenta::test
