// Roots of extreme numbers: golden
// roots from exact integer arithmetic and Python's decimal
// (tools/gen_root_cases.py), the driver's short cuts, signs, cache, warning
// and stop, the binomial and Newton roots, and the roots on the workers.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/worker_pool.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// ---- The root driver ------------------------------------------------------------------------

class Root : public ArithmeticTest {
 protected:
  // saved_ copies the options before the body changes them, so the destructor has the earlier
  // values to put back. Tests that give no precision of their own get 20 digits from RadExact.
  Root() : saved_(App().options) {
    App().options.DivExact = 20;
    App().options.RadExact = 20;
    ProgramOptions& o = App().options;
    o.QuickRadical = false;
    o.QuickCalc = false;
    o.QuickCalcRadical = false;
    o.RadicalThreadMethodType = 0;
    o.ProgramMemorySizeIndex64 = 34;  // no memory prompt from the powers
    o.QuickDegree = false;
  }
  ~Root() override {
    ProgramOptions& o = App().options;
    o.QuickRadical = saved_.QuickRadical.get();
    o.AlternateRootIndex = saved_.AlternateRootIndex.get();
    o.QuickCalc = saved_.QuickCalc.get();
    o.QuickCalcRadical = saved_.QuickCalcRadical.get();
    o.RadicalThreadMethodType = saved_.RadicalThreadMethodType.get();
    o.ProgramMemorySizeIndex64 = saved_.ProgramMemorySizeIndex64.get();
    o.QuickDegree = saved_.QuickDegree.get();
  }

  // Number and degree are both read in baseCode, so the degree must be written in digits of that
  // base too. A precision of 0 leaves the digit count to RadExact.
  std::unique_ptr<ExtNumber> Rad(const char* number, const char* degree, int32_t precision = 0,
                                 int32_t baseCode = kDigitCapacity10) {
    return library_.Radical(Num(number, baseCode).get(), Num(degree, baseCode).get(), precision, 0, OpFlagNone);
  }

  // Compares by value, for roots whose layout is not the point of the test. A null root gives
  // false and does not reach Compare.
  bool SameValue(const std::unique_ptr<ExtNumber>& a, const char* b) {
    return a && ops().Compare(a.get(), Num(b).get()) == kExtEqual;
  }

  ProgramOptions saved_;
};

// The rows are filled in by position from the included list, so the order of these fields must
// match the order used there. The number is written in digits of baseCode and root is the exact
// text expected from Layout, while the degree is a plain integer.
struct GoldenRoot {
  int32_t baseCode;
  const char* number;
  int32_t degree;
  int32_t precision;
  const char* root;
};

const GoldenRoot kGoldenRoots[] = {
#include "funclib/root_cases.inc"
};

// The long cases run as a test of their own, beside the others.
constexpr int32_t kLongRootDigits = 200;

// Runs one half of the table: a case of exactly 200 digits belongs to the short run, one of 201 to
// the long run. Together the two calls cover every row once.
void CheckGoldenRoots(XFuncLib& library, bool longCases) {
  for (const GoldenRoot& c : kGoldenRoots) {
    if ((c.precision > kLongRootDigits) != longCases) continue;
    SCOPED_TRACE(std::string(c.number) + " degree " + std::to_string(c.degree) + " in base code " +
                 std::to_string(c.baseCode));
    const std::string degree = std::to_string(c.degree);
    std::unique_ptr<ExtNumber> d = Num(degree.c_str(), kDigitCapacity10);
    // The table holds the degree as an integer, so its decimal text has to be converted for other
    // bases. Read directly in base 16, the text 10 would mean sixteen.
    if (c.baseCode != kDigitCapacity10) d = DecimalToRecord(degree, c.baseCode);
    const std::unique_ptr<ExtNumber> x = Num(c.number, c.baseCode);
    EXPECT_EQ(Layout(library.Radical(x.get(), d.get(), c.precision, 0, OpFlagNone)), c.root);
  }
}

TEST_F(Root, RootsMatchTheGoldenDigits) { CheckGoldenRoots(library_, false); }
TEST_F(Root, LongRootsMatchTheGoldenDigits) { CheckGoldenRoots(library_, true); }

TEST_F(Root, ShortCutsGiveTheirValues) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  // Exact powers end the digit-count search.
  EXPECT_EQ(Layout(Rad("100", "2")), "10");
  EXPECT_EQ(Layout(Rad("1024", "10")), "2");
  // Numbers scaled by a power of the base root their significant digits.
  EXPECT_TRUE(SameValue(Rad("0.0004", "2"), "0.02"));
  // The ^ in these texts gives a power of the base: 4^-6 is 4 · 10^-6, whose square root is 2 ·
  // 10^-3. In the same way 9000000 is 9 · 10^6 and gives 3 · 10^3.
  EXPECT_TRUE(SameValue(Rad("4^-6", "2"), "0.002"));
  EXPECT_TRUE(SameValue(Rad("9000000", "2", 5), "3000"));
  // 2000 = 2 · 10^3: the product of the truncated roots of 2 and 10.
  EXPECT_EQ(Layout(Rad("2000", "2")), ROOT_SCALING_2000_P20);
  // Degrees 0 and 1, zero and one.
  EXPECT_EQ(Layout(Rad("7", "0")), "1");
  EXPECT_EQ(Layout(Rad("7.25", "1")), "7.25");
  EXPECT_TRUE(SameValue(Rad("0", "3"), "0"));
  for (const char* degree : {"2", "3", "7"}) EXPECT_EQ(Layout(Rad("1", degree)), "1") << degree;
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Root, ExactFractionsAreRootedByValue) {
  // 2 1/4 carried as an exact fraction: its square root is 1.5, not the root of 2.
  std::unique_ptr<ExtNumber> number = Num("2");
  number->fraction = std::make_unique<ExtFraction>();
  number->fraction->numerator = "1";
  number->fraction->denominator = "4";
  // The fraction is filled in by hand, so the lengths have to be set to fit the two one-character
  // texts.
  number->fraction->numeratorLength = 1;
  number->fraction->denominatorLength = 1;
  number->ownsFraction = 1;
  EXPECT_EQ(Layout(library_.Radical(number.get(), Num("2").get(), 0, 0, OpFlagNone)), "1.5");
}

TEST_F(Root, NegativeDegreesGiveTheReciprocalRoot) {
  const std::unique_ptr<ExtNumber> degree = Num("-2");
  EXPECT_EQ(Layout(library_.Radical(Num("4").get(), degree.get(), 0, 0, OpFlagNone)), ".5");
  // The sign of the degree must survive the call, since the degree belongs to the caller.
  EXPECT_EQ(Layout(degree), "-2");
  // 1 / sqrt(2) at 20 digits (Python: Decimal(1) / Decimal(2).sqrt()).
  EXPECT_EQ(Layout(Rad("2", "-2")), ".7071067811865475244");
}

TEST_F(Root, NegativeNumbersHaveOddRootsOnly) {
  EXPECT_EQ(Layout(Rad("-8", "3")), "-2");
  EXPECT_EQ(Layout(Rad("-2", "3", 10)), "-1.2599210498");
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(script_.stop.load(), 0);

  // An even root of a negative number still answers a number, zero, and not null. The failure
  // shows in the stop flag and in a single error record that names the number.
  const std::unique_ptr<ExtNumber> even = Rad("-4", "2");
  ASSERT_TRUE(even);
  EXPECT_TRUE(ops().IsZero(even.get()));
  EXPECT_EQ(script_.stop.load(), 1);
  const std::vector<SeenRecord> errors = Warnings();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].type, kErrorRecordCalculationError);
  EXPECT_EQ(errors[0].number, "-4");
}

TEST_F(Root, TheCallersNumbersAreNotChanged) {
  App().options.DelMoreStep = 3;
  const std::unique_ptr<ExtNumber> number = Num("2.123456^0");
  const std::unique_ptr<ExtNumber> degree = Num("2^0");
  // Both layouts are taken before the call, so a driver that shortened or normalized its arguments
  // in place would be noticed. The number has six fraction digits and only five are asked for.
  const std::string before = Layout(number) + " " + Layout(degree);
  EXPECT_TRUE(library_.Radical(number.get(), degree.get(), 5, 0, OpFlagNone));
  EXPECT_EQ(Layout(number) + " " + Layout(degree), before);
}

TEST_F(Root, DegreesThatArePowersOfTheBaseUseTheRootCache) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  const std::unique_ptr<ExtNumber> number = Num("5");
  // This first call computes the root and leaves it in the cache, where the next lines look for
  // it. The second call with degree 10 must give the same digits.
  const std::string root10 = Layout(Rad("5", "10"));
  const int32_t index = library_.threads.FindRootCache(number.get(), Num("10").get());
  ASSERT_GE(index, 0);
  EXPECT_EQ(Layout(library_.threads.RootCacheRoot(index)), root10);
  EXPECT_EQ(Layout(Rad("5", "10")), root10);
  // Degree 100 is the 10th root of the cached 10th root, and is cached itself.
  const std::unique_ptr<ExtNumber> root100 = Rad("5", "100");
  // The expected value starts from the printed digits of root10, because the root of degree 100 is
  // built on the cached root, already cut to 20 digits. A root taken directly from 5 could differ
  // in its last digits.
  EXPECT_EQ(Layout(root100), Layout(library_.Radical(Num(root10.c_str()).get(), Num("10").get(), 0, 0, 8)));
  EXPECT_GE(library_.threads.FindRootCache(number.get(), Num("100").get()), 0);
  // A fresh number with degree 1000 caches its roots of degrees 10, 100, 1000.
  const std::unique_ptr<ExtNumber> fresh = Num("7");
  EXPECT_TRUE(Rad("7", "1000"));
  for (const char* degree : {"10", "100", "1000"}) {
    EXPECT_GE(library_.threads.FindRootCache(fresh.get(), Num(degree).get()), 0) << degree;
  }
}

TEST_F(Root, AFractionalDegreeIsAPower) {
  // The reciprocal of 2.5 is 0.4, so the root is 32^0.4. It is held to what Exponent gives, digit
  // for digit, rather than to the exact value 4.
  EXPECT_EQ(Layout(Rad("32", "2.5")), Layout(library_.Exponent(Num("32").get(), Num("0.4").get())));
}

TEST_F(Root, FewSignificantDigitsWarn) {
  // These options are fixed because the value carried by the warning is worked out from settings.
  // The sum in the formula below is 44, 44 mod 12 is 8, and 4 more gives 12.
  App().options.DelMoreMuch = 0;
  App().options.LogExact = 0;
  App().options.OutputDigitExact = 12;
  EXPECT_EQ(Layout(Rad("2", "2", 2)), "1.41");
  const std::vector<SeenRecord> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].type, kErrorRecordPrecisionWarning);
  EXPECT_EQ(warnings[0].number, "1.41");
  // ((2·0 + 2·2 + 2·0 + 2·20 + 2·0) mod 12) + 2·2 - 0
  EXPECT_EQ(warnings[0].value, 12);
  // Two more digits are enough for the same root to pass without a warning.
  EXPECT_TRUE(Rad("2", "2", 4));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Root, AStoppedRootAnswersNothing) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  // The flag is already set when the root begins, so this covers a stop before any work. It is
  // cleared afterwards so that the second half can start running.
  script_.stop = 1;
  EXPECT_EQ(Rad("2", "2"), nullptr);
  script_.stop = 0;

  SpyLibrary spy;
  ScopedLibrary published(spy);
  App().options.RadExact = 20;
  int products = 0;
  spy.beforeMultiplication = [&] {
    // The stop comes at the 40th product, in the middle of the search. A root that needed fewer
    // products would finish and answer a number, and the test would fail.
    if (++products == 40) script_.stop = 1;
  };
  EXPECT_EQ(spy.Radical(Num("2").get(), Num("2").get(), 0, 0, OpFlagNone), nullptr);
}

TEST_F(Root, TheDriverTakesTheChosenMethod) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  App().options.QuickRadical = true;
  App().options.AlternateRootIndex = kAlternateRootBinomial;
  // 4.41 is 2.1 squared, and this method keeps the closing zero to fill the two digits asked for.
  // The digit search drops such zeros: it gives 10 for the root of 100.
  EXPECT_EQ(Layout(Rad("4.41", "2", 2)), "2.10");
  App().options.AlternateRootIndex = kAlternateRootNewton;
  App().options.FastRootIndex = 3;
  App().options.RadExact = 10;
  App().options.DivExact = 10;
  // Not the true root, which begins 1.4142135623: this is 577/408 cut to ten digits, the third
  // value of the Newton sequence 3/2, 17/12, 577/408. The text thus pins down how many steps are
  // taken.
  EXPECT_EQ(Layout(Rad("2", "2")), "1.4142156862");
}

TEST_F(Root, MultinomialCoefficients) {
  WorkerArgs list;
  std::unique_ptr<ExtNumber> two = Num("2");
  std::unique_ptr<ExtNumber> three = Num("3");
  // The list holds bare pointers, so the numbers must outlive the calls, and count has to be kept
  // in step with the operands by hand.
  list.operands = {two.get(), three.get()};
  list.count = 2;
  // 5! / (2! · 3!) = 120 / 12 = 10. The second call gives 9! / (2! · 3! · 4!) = 362880 / 288 =
  // 1260.
  EXPECT_EQ(Layout(library_.MultinomialExt(&list, Num("5").get())), "10");
  std::unique_ptr<ExtNumber> four = Num("4");
  list.operands = {two.get(), three.get(), four.get()};
  list.count = 3;
  EXPECT_EQ(Layout(library_.MultinomialExt(&list, Num("9").get())), "1260");

}

// ---- Roots on the workers ----------------------------------------------------------------------

class RootOnWorkers : public Root {
 protected:
  RootOnWorkers() { App().options.UsingThreads = 1; }

  // The workers serve the digit searches.
  const funclib_detail::ScopedOnKernels digitLoops_{false};

  // Declared last, so it is destroyed first, while the library it was given and the kernel setting
  // above still stand.
  ScopedWorkers workers_{library_, 8};
};

TEST_F(RootOnWorkers, EveryWorkerCountGivesTheSequentialRoot) {
  struct Case {
    const char* number;
    const char* degree;
    int32_t precision;
    int32_t baseCode;
  };
  // In base 256 the text [1][0][4] is 1 · 65536 + 0 · 256 + 4 = 65540, so its root lies just above
  // 256.
  const Case cases[] = {
      {"2", "2", 30, kDigitCapacity10},
      {"987654321987654321987", "3", 12, kDigitCapacity10},  // the digit count on workers
      {"[1][0][4]", "2", 6, kDigitCapacity256},
      {"0.5", "2", 8, kDigitCapacity10},
  };
  for (const Case& c : cases) {
    // The expected text is made with the root threads off, then every method and worker count must
    // reproduce it exactly.
    App().options.IsRadicalThreads = 0;
    std::unique_ptr<ExtNumber> degree =
        c.baseCode == kDigitCapacity10 ? Num(c.degree) : DecimalToRecord(c.degree, c.baseCode);
    const std::string expected =
        Layout(library_.Radical(Num(c.number, c.baseCode).get(), degree.get(), c.precision, 0, OpFlagNone));
    App().options.IsRadicalThreads = 1;
    for (int32_t method : {0, 1}) {
      for (int32_t workers : {1, 2, 3, 8}) {
        SCOPED_TRACE(std::string(c.number) + " by method " + std::to_string(method) + " on " +
                     std::to_string(workers) + " workers");
        App().options.RadicalThreadMethodType = method;
        App().options.RadicalThreads = workers;
        EXPECT_EQ(Layout(library_.Radical(Num(c.number, c.baseCode).get(), degree.get(), c.precision, 0, OpFlagNone)),
                  expected);
        // Each round waits for the pool to come to rest, so that the next one does not start with
        // workers still held by the last.
        EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
      }
    }
  }
}

TEST_F(RootOnWorkers, MoreRootWorkersThanThePoolHasStillEnd) {
  App().options.IsRadicalThreads = 1;
  App().options.RadicalThreads = 50;
  EXPECT_EQ(Layout(Rad("2", "2", 10)), "1.4142135623");
  // Every worker busy elsewhere: the root is found on the calling thread.
  WorkerBatch busy(library_.threads.Workers(), 8, 8);
  // If the batch held fewer than all eight workers, the next root could still find a free one and
  // the fallback would go untested. The batch keeps them until the test ends.
  ASSERT_EQ(busy.size(), 8);
  EXPECT_EQ(Layout(Rad("3", "2", 10)), "1.7320508075");
}

}  // namespace
}  // namespace orbenta::test
