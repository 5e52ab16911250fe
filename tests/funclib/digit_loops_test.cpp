// The long operations reach their digit loops through the installed
// interface: on the digit loops each front calls its one entry, and with
// none installed an operation that needs them is refused, naming itself,
// while the kernels answer as before.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "funclib/calculation_refused.h"
#include "funclib/digit_loops.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"

namespace orbenta::test {
namespace {

using funclib_detail::ScopedOnKernels;

// Loops that note each entry called and hand it to the loops installed before.
class NotingLoops final : public DigitLoops {
 public:
  // Keeps a reference, so the wrapped loops have to outlive this object.
  explicit NotingLoops(const DigitLoops& loops) : loops_(loops) {}

  std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                     const ExtNumber& degreeValue, bool integerDegree, int64_t n, int32_t precision,
                                     int16_t resume, int32_t flags) const override {
    called.push_back("Radical");
    return loops_.Radical(library, x, d, degreeValue, integerDegree, n, precision, resume, flags);
  }
  // The operands arrive by ownership and have to be moved on. Nothing here may read x or b after
  // the call below.
  std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, OperationFrame& frame, std::unique_ptr<ExtNumber> x,
                                      std::unique_ptr<ExtNumber> b, int32_t precision, int16_t resume,
                                      int32_t flags) const override {
    called.push_back("Logarifm");
    return loops_.Logarifm(library, frame, std::move(x), std::move(b), precision, resume, flags);
  }
  std::optional<funclib_detail::PlainQuotient> Quotient(XFuncLib& library, funclib_detail::DivideSteps& steps,
                                                        const funclib_detail::PlainDivision& division) const override {
    called.push_back("Quotient");
    return loops_.Quotient(library, steps, division);
  }
  std::unique_ptr<ExtNumber> IntegerPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                          const ExtNumber& e, int32_t count, int32_t flags) const override {
    called.push_back("IntegerPower");
    return loops_.IntegerPower(library, frame, b, e, count, flags);
  }
  // The carry pointer is handed on as it came, so whatever the wrapped loops do with it reaches
  // the caller unchanged.
  std::unique_ptr<ExtNumber> FractionalPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                             const ExtNumber& e, int32_t flags, PowerCarry* carry) const override {
    called.push_back("FractionalPower");
    return loops_.FractionalPower(library, frame, b, e, flags, carry);
  }
  std::unique_ptr<ExtNumber> RootedPowerWithExponentParts(XFuncLib& library, const ExtNumber& b, const ExtNumber& e,
                                                          int32_t flags) const override {
    called.push_back("RootedPowerWithExponentParts");
    return loops_.RootedPowerWithExponentParts(library, b, e, flags);
  }

  // Entry names in the order of the calls. It is mutable because the interface's entries are const
  // and still have to note themselves.
  mutable std::vector<std::string> called;

 private:
  const DigitLoops& loops_;
};

// One operation of a front, the loop entry it calls first on the digit loops,
// and what it calls itself when it is refused.
struct FrontCase {
  const char* what;
  const char* entry;
  // The start of the refusal's message: "A root" is expected to read "A root needs the digit
  // loops, which this program does not have".
  const char* refusedAs;
  // Takes the library as an argument, so the same case can run on the digit loops, on the kernels
  // and with no loops installed.
  std::function<std::unique_ptr<ExtNumber>(XFuncLib&)> run;
};

// The three powers are told apart by the form of their operands: 3^5 has an integer exponent,
// 2^0.5 a fractional one, and in the last case the base itself is written with an exponent part.
// There 2^0 is the number 2 times ten to the 0, so it is the presence of that part and not its
// value that picks the entry.
const std::vector<FrontCase>& FrontCases() {
  static const std::vector<FrontCase> cases = {
      {"square root of 2", "Radical", "A root",
       [](XFuncLib& library) { return library.Radical(Num("2").get(), Num("2").get(), 10, 0, OpFlagNone); }},
      {"logarithm of 8 to the base 2", "Logarifm", "A logarithm",
       [](XFuncLib& library) { return library.Logarifm(Num("8").get(), Num("2").get(), 10, 0, OpFlagNone); }},
      {"7 / 3", "Quotient", "A division",
       [](XFuncLib& library) { return library.Divide(Num("7").get(), Num("3").get(), 10, 0, kDivideQuotient); }},
      {"3^5", "IntegerPower", "A power",
       [](XFuncLib& library) { return library.Exponent(Num("3").get(), Num("5").get()); }},
      {"2^0.5", "FractionalPower", "A power",
       [](XFuncLib& library) { return library.Exponent(Num("2").get(), Num(".5").get()); }},
      {"2^0 ^ 1.5", "RootedPowerWithExponentParts", "A power",
       [](XFuncLib& library) { return library.Exponent(Num("2^0").get(), Num("1.5").get()); }},
  };
  return cases;
}

// An operation that the kernels leave to the digit loops: an exponent beyond
// their reach.
FrontCase KernelFallback() {
  // The exponent is past the signed 64-bit range, so this logarithm reaches the loops even with
  // the kernels switched on. That makes it the counterpart of the cases above, which the kernels
  // answer themselves.
  return {"logarithm of 8^^100000000000000000000 to the base 2", "Logarifm", "A logarithm", [](XFuncLib& library) {
            return library.Logarifm(Num("8^^100000000000000000000").get(), Num("2").get(), 10, 0, OpFlagNone);
          }};
}

class DigitLoopsInterface : public ArithmeticTest {
 protected:
  // InstallDigitLoops returns the loops that were installed before. Installing null is thus the
  // way to read them, and they are put back at once so that a test starts with them in place.
  DigitLoopsInterface() : installed_(InstallDigitLoops(nullptr)) { InstallDigitLoops(installed_); }
  // Puts the loops back also when an ASSERT ended the test early. Without it the tests that follow
  // in the same process would run with none, or with a wrapper that no longer exists.
  ~DigitLoopsInterface() override { InstallDigitLoops(installed_); }

  const DigitLoops* installed_;
};

TEST_F(DigitLoopsInterface, EachFrontCallsItsEntry) {
  // Checked before the next line dereferences the pointer.
  ASSERT_NE(installed_, nullptr);
  NotingLoops noting(*installed_);
  InstallDigitLoops(&noting);
  auto expectEntry = [&](const FrontCase& c) {
    // Each case is judged by its own calls. Entries left from the case before would make front()
    // name the wrong one.
    noting.called.clear();
    const std::unique_ptr<ExtNumber> result = c.run(library_);
    ASSERT_NE(result, nullptr);
    // None of the cases has a zero result, so a zero here would mean that the operation gave up
    // without saying so.
    EXPECT_NE(result->sign, 0);
    ASSERT_FALSE(noting.called.empty());
    // Compares the first entry alone, because an operation may go on to call further entries.
    EXPECT_EQ(noting.called.front(), c.entry);
  };
  {
    // The inner braces end this setting before the kernels are switched on below.
    const ScopedOnKernels arithmetic(library_, false);
    for (const FrontCase& c : FrontCases()) {
      SCOPED_TRACE(std::string(c.what) + " on the digit loops");
      expectEntry(c);
    }
  }
  const ScopedOnKernels arithmetic(library_, true);
  SCOPED_TRACE(std::string(KernelFallback().what) + " on the kernels");
  expectEntry(KernelFallback());
}

// With no loops installed, each case must throw on the digit loops, and the same cases must still
// give a result on the kernels. The second half shows that the kernels do not lean on the loops
// for them.
TEST_F(DigitLoopsInterface, WithoutLoopsTheirOperationsAreRefusedAndTheKernelsStillAnswer) {
  InstallDigitLoops(nullptr);
  auto expectRefused = [&](const FrontCase& c) {
    try {
      c.run(library_);
      // Reached when the operation returned instead of throwing. An exception of another type is
      // not caught here and fails the test through GoogleTest.
      ADD_FAILURE() << "not refused";
    } catch (const CalculationRefused& refused) {
      // The right side is a std::string, so the texts are compared and not the pointers.
      EXPECT_EQ(refused.what(), std::string(c.refusedAs) + " needs the digit loops, which this program does not have");
    }
  };
  {
    const ScopedOnKernels arithmetic(library_, false);
    for (const FrontCase& c : FrontCases()) {
      SCOPED_TRACE(std::string(c.what) + " on the digit loops");
      expectRefused(c);
    }
  }
  const ScopedOnKernels arithmetic(library_, true);
  for (const FrontCase& c : FrontCases()) {
    SCOPED_TRACE(std::string(c.what) + " on the kernels");
    const std::unique_ptr<ExtNumber> result = c.run(library_);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->sign, 0);
  }
  SCOPED_TRACE(std::string(KernelFallback().what) + " on the kernels");
  // The kernels cannot take this exponent and there are no loops to fall back to, so the refusal
  // has to appear with the kernels switched on as well.
  expectRefused(KernelFallback());
}

}  // namespace
}  // namespace orbenta::test
