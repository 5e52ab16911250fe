// The library's roots, logarithms, powers of e, fractional powers and
// functions of extreme numbers on the real-function kernels: every digit
// right. The golden table is the kernels' own (tools/gen_real_goldens.py, from
// Python's mpmath and decimal), read here through the operations, so the
// counts, bases, signs and exact results the operations pass on are checked
// too; the values the issue found wrong or refused are checked one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_stack.h"
#include "funclib/operation_support.h"
#include "kernel/real_golden_cases.h"
#include "kernel/stoppable_call.h"
#include "number/library_numbers.h"
#include "platform/thread_id.h"
#include "number/number_record.h"
#include "number/routines/hyperbolic.h"
#include "number/routines/trigonometric.h"
#include "runtime/run_control.h"
#include "settings/library_constants.h"

namespace orbenta::test {
namespace {

using kernel::test::GoldenCase;
using kernel::test::StoredGolden;

constexpr const char* kGoldenFile = ORBENTA_KERNEL_GOLDEN_DIR "/real_functions.txt";
// e to 60 digits: the library's e stands for e itself in exp and ln.
constexpr const char* kEDigits = "2.718281828459045235360287471352662497757247093699959574966967";
constexpr const char* kPiDigits = "3.141592653589793238462643383279502884197169399375105820974944";

int32_t CodeOfBase(uint64_t base) { return base == 16 ? kDigitCapacity16 : kDigitCapacity10; }

int64_t DigitValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }
char DigitChar(int64_t d) { return static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10); }

// A number of the golden table ("-12.5", "3@-40" for 3 × base^-40, "1A.8").
std::unique_ptr<ExtNumber> GoldenNumber(const std::string& text, uint64_t base) {
  size_t at = text[0] == '-' ? 1 : 0;
  const size_t mark = text.find('@');
  const std::string digits = text.substr(at, mark == std::string::npos ? std::string::npos : mark - at);
  const int64_t exponent = mark == std::string::npos ? 0 : std::stoll(text.substr(mark + 1));
  DigitArray all;
  int64_t fraction = 0;
  bool point = false;
  for (const char c : digits) {
    if (c == '.') {
      point = true;
      continue;
    }
    all.push_back(ExtDigit(DigitValue(c)));
    if (point) ++fraction;
  }
  fraction -= exponent;
  while (fraction < 0) {
    all.push_back(ExtDigit(0));
    ++fraction;
  }
  std::unique_ptr<ExtNumber> number = funclib_detail::ScaledNumber(
      std::move(all), static_cast<uint64_t>(fraction), text[0] == '-' ? -1 : 1, CodeOfBase(base));
  DelNulls(number.get());
  return number;
}

// A result as the golden table writes it: exactly `digits` fraction digits,
// cut (exact results lack their trailing zeros, exact powers may have more).
std::string GoldenText(const ExtNumber& number, int64_t digits) {
  std::string integer;
  for (uint64_t i = 0; i < number.LeftL(); ++i) {
    if (!integer.empty() || number.Left()[i].value != 0) integer += DigitChar(number.Left()[i].value);
  }
  std::string fraction;
  for (uint64_t i = 0; i < number.rightL && static_cast<int64_t>(i) < digits; ++i) {
    fraction += DigitChar(number.right[i].value);
  }
  fraction.resize(static_cast<size_t>(digits), '0');
  const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  std::string text = number.sign < 0 && !zero ? "-" : "";
  text += integer.empty() ? "0" : integer;
  if (digits > 0) text += "." + fraction;
  return text;
}

XNumber ExtremeValue(std::unique_ptr<ExtNumber> number) {
  XNumber value;
  value.kind = __xnExtNumber;
  value.xtNumber = std::move(number);
  return value;
}

class RealOperations : public ArithmeticTest {
 protected:
  RealOperations() {
    library_.LoadOptions();
    library_.SetConstantFromText(LibraryConstants::kPi, kPiDigits);
    library_.SetConstantFromText(LibraryConstants::kE, kEDigits);
    App().options.ProgramMemorySizeIndex64 = 34;  // no memory question from the powers
    App().options.ExtremeTrigonometric = true;
  }

  const ExtNumber& LibraryE() { return *ENumber(library_)->xtNumber; }

  std::unique_ptr<ExtNumber> Rad(const char* number, const char* degree) {
    return library_.Radical(Num(number).get(), Num(degree).get(), 0, 0, OpFlagNone);
  }

  int ErrorRecords() {
    int count = 0;
    ApplicationErrorReporter().VisitErrorRecords([&count](const ErrorRecord&) { ++count; });
    return count;
  }

  // The operation the golden case names, at its digits; none for the cases
  // that are not the kernels' (errors, the number-model doubles, pi and e).
  std::optional<std::string> Outcome(const GoldenCase& c) {
    if (c.expected == "domain" || c.expected == "size") return std::nullopt;
    const int32_t code = CodeOfBase(c.base);
    const int32_t digits = static_cast<int32_t>(c.digits);
    App().options.DivExact = digits;
    App().options.RadExact = digits;
    App().options.LogExact = digits;
    if (c.name == "pi" || c.name == "e" || c.name == "arcsec" || c.name == "arccosec" || c.name == "arcsinh") {
      return std::nullopt;
    }
    const std::unique_ptr<ExtNumber> x = GoldenNumber(c.x, c.base);
    std::unique_ptr<ExtNumber> result;
    if (c.name == "root") {
      // A radicand below 1 gets twice the root digits.
      const bool below = ops().Compare(ops().Abs(x.get()).get(), ops().FromInt(1, code).get()) == kExtLess;
      const std::unique_ptr<ExtNumber> degree = ops().FromInt(std::stoi(c.second), code);
      result = library_.Radical(x.get(), degree.get(), below ? digits / 2 : digits, 0, OpFlagNone);
    } else if (c.name == "ln" || c.name == "log") {
      if (code != kDigitCapacity10 && c.name == "ln") return std::nullopt;  // the library's e is decimal
      const std::unique_ptr<ExtNumber> b = c.name == "ln" ? ops().Copy(&LibraryE()) : GoldenNumber(c.second, c.base);
      result = library_.Logarifm(x.get(), b.get(), digits, 0, OpFlagNone);
    } else if (c.name == "exp") {
      if (code != kDigitCapacity10) return std::nullopt;
      result = library_.Exponent(&LibraryE(), x.get());
    } else if (c.name == "power") {
      const std::unique_ptr<ExtNumber> y = GoldenNumber(c.second, c.base);
      const bool integer = !funclib_detail::HasFractionValue(ops(), *y);
      // Negative bases and integer exponents beyond the int range keep the
      // digit loops' answers.
      if (x->sign < 0 && !integer) return std::nullopt;
      if (integer && ops().Compare(ops().Abs(y.get()).get(), ops().FromInt(100000, code).get()) == kExtGreater) {
        return std::nullopt;
      }
      result = library_.Exponent(x.get(), y.get());
    } else {
      XNumber value = ExtremeValue(ops().Copy(x.get()));
      const auto functions = Functions();
      const auto f = functions.find(c.name);
      if (f == functions.end()) return "unknown function " + c.name;
      const std::unique_ptr<XNumber> answer = f->second(library_, value);
      if (!answer || answer->kind != __xnExtNumber || !answer->xtNumber) return "not an extreme number";
      return StoredGolden(GoldenText(*answer->xtNumber, c.digits));
    }
    if (!result) return "null";
    return StoredGolden(GoldenText(*result, c.digits));
  }

  using Function = std::unique_ptr<XNumber> (*)(XFuncLib&, const XNumber&);
  static std::map<std::string, Function> Functions() {
    return {
        {"sin", [](XFuncLib& l, const XNumber& x) { return routines::Sine(l, &x, 1); }},
        {"cos", [](XFuncLib& l, const XNumber& x) { return routines::Cosine(l, &x, 1); }},
        {"tan", [](XFuncLib& l, const XNumber& x) { return routines::Tangent(l, &x, 1); }},
        {"cotan", [](XFuncLib& l, const XNumber& x) { return routines::Cotangent(l, &x, 1); }},
        {"sec", [](XFuncLib& l, const XNumber& x) { return routines::Secant(l, &x, 1); }},
        {"cosec", [](XFuncLib& l, const XNumber& x) { return routines::Cosecant(l, &x, 1); }},
        {"arcsin", [](XFuncLib& l, const XNumber& x) { return routines::ArcSinus(l, &x, 1); }},
        {"arccos", [](XFuncLib& l, const XNumber& x) { return routines::ArcCosinus(l, &x, 1); }},
        {"arctan", [](XFuncLib& l, const XNumber& x) { return routines::ArcTangent(l, &x, 1); }},
        {"arccotan", [](XFuncLib& l, const XNumber& x) { return routines::ArcCotangent(l, &x, 1); }},
        {"sinh", [](XFuncLib& l, const XNumber& x) { return routines::HyperbolicSine(l, &x); }},
        {"cosh", [](XFuncLib& l, const XNumber& x) { return routines::HyperbolicCosine(l, &x); }},
        {"tanh", [](XFuncLib& l, const XNumber& x) { return routines::HyperbolicTangent(l, &x); }},
        {"cotanh", [](XFuncLib& l, const XNumber& x) { return routines::HyperbolicCotangent(l, &x); }},
        {"sech", [](XFuncLib& l, const XNumber& x) { return routines::HyperbolicSecant(l, &x); }},
        {"cosech", [](XFuncLib& l, const XNumber& x) { return routines::HyperbolicCosecant(l, &x); }},
        {"arccosh", [](XFuncLib& l, const XNumber& x) { return routines::ArcHyperbolicCosine(l, &x); }},
        {"arctanh", [](XFuncLib& l, const XNumber& x) { return routines::ArcHyperbolicTangent(l, &x); }},
        {"arccotanh", [](XFuncLib& l, const XNumber& x) { return routines::ArcHyperbolicCotangent(l, &x); }},
        {"arcsech", [](XFuncLib& l, const XNumber& x) { return routines::ArcHyperbolicSecant(l, &x); }},
        {"arccosech", [](XFuncLib& l, const XNumber& x) { return routines::ArcHyperbolicCosecant(l, &x); }},
    };
  }

  void CheckGolden(int64_t digits) {
    const std::vector<GoldenCase> cases = kernel::test::GoldenCasesWithDigits(kGoldenFile, digits);
    ASSERT_GT(cases.size(), 800u) << "the golden table is missing or short";
    int checked = 0;
    for (const GoldenCase& c : cases) {
      SCOPED_TRACE(c.line);
      const std::optional<std::string> outcome = Outcome(c);
      if (!outcome) continue;
      EXPECT_EQ(*outcome, c.expected);
      ++checked;
    }
    EXPECT_GT(checked, 600);
  }
};

TEST_F(RealOperations, FiftyDigitsOfTheGoldenTable) { CheckGolden(50); }
TEST_F(RealOperations, FiveHundredDigitsOfTheGoldenTable) { CheckGolden(500); }
TEST_F(RealOperations, FiveThousandDigitsOfTheGoldenTable) { CheckGolden(5000); }

// The values the digit searches and series gave wrong or refused.
TEST_F(RealOperations, ValuesTheDigitSearchesGotWrongAreRightToTheirLastDigit) {
  App().options.RadExact = 99;
  EXPECT_EQ(Layout(Rad("2000", "2")),
            "44.721359549995793928183473374625524708812367192230514485417944908210418512756097988288288167575645499");
  App().options.RadExact = 20;
  EXPECT_EQ(Layout(Rad("2000", "2")), "44.72135954999579392818");

  // Exact values stay exact.
  EXPECT_EQ(Layout(library_.Exponent(Num("4").get(), Num("0.5").get())), "2");
  EXPECT_EQ(Layout(Rad("0.00002116", "2")), ".0046");

  App().options.RadExact = 60;
  EXPECT_EQ(Layout(library_.Exponent(Num("0.003").get(), Num("0.1234").get())),
            ".488288799947290224958916935738302913916268285578565275029257");
  App().options.RadExact = 50;
  EXPECT_EQ(Layout(library_.Exponent(Num("0.001").get(), Num("1^-60").get())),
            "." + std::string(50, '9'));

  // With ExtremeTrigonometric a machine argument gives an extreme value to
  // the division digits.
  App().options.DivExact = 60;
  XNumber half;
  half.kind = __xnDoubleNumber;
  half.fNumber = 0.5;
  const std::unique_ptr<XNumber> sine = routines::Sine(library_, &half, 1);
  ASSERT_EQ(sine->kind, __xnExtNumber);
  EXPECT_EQ(Layout(*sine->xtNumber), ".479425538604203000273287935215571388081803367940600675188616");
  EXPECT_EQ(ErrorRecords(), 0);
}

// A negative degree is the reciprocal of the root, to the root digits, every
// one right (the digit loops divide by a cut root).
TEST_F(RealOperations, NegativeDegreesGiveTheReciprocalRootsDigitsRight) {
  struct Case {
    const char* x;
    const char* degree;
    int32_t digits;
    const char* expected;
  };
  const Case cases[] = {
      {"2", "-2", 50, ".70710678118654752440084436210484903928483593768847"},
      {"12345678901234567890", "-5", 60, ".000151948705507143129425060352058727949846519643724163168861"},
      {"1^-40", "-3", 30, "21544346900318.837217592935665193504952593449"},
      {"-0.2", "-3", 40, "-1.709975946676696989353108872543860109868"},
      {"4", "-2", 50, ".5"},
      {"-0.001", "-3", 50, "-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " " + c.degree);
    App().options.RadExact = c.digits;
    EXPECT_EQ(Layout(Rad(c.x, c.degree)), c.expected);
  }
}

// Where a function has no value the kernels leave the argument to the
// formulas, which answer as they always have; inside the domain the value is
// the kernels'.
TEST_F(RealOperations, ArgumentsWithoutAValueKeepTheFormulasAnswers) {
  App().options.DivExact = 20;
  App().options.LogExact = 20;
  const XNumber two = ExtremeValue(Num("2"));
  const std::unique_ptr<XNumber> outside = routines::ArcHyperbolicTangent(library_, &two);
  ASSERT_EQ(outside->kind, __xnDoubleNumber);
  EXPECT_TRUE(std::isnan(outside->fNumber));
  const XNumber half = ExtremeValue(Num("0.5"));
  const std::unique_ptr<XNumber> inside = routines::ArcHyperbolicTangent(library_, &half);
  ASSERT_EQ(inside->kind, __xnExtNumber);
  EXPECT_EQ(Layout(*inside->xtNumber), ".54930614433405484569");
  // A machine argument of a hyperbolic function stays in doubles.
  XNumber one;
  one.kind = __xnDoubleNumber;
  one.fNumber = 1.0;
  EXPECT_EQ(routines::HyperbolicSine(library_, &one)->kind, __xnDoubleNumber);
}

// Exact results, where the digit searches are exact too: both arithmetics agree.
// (The digit loops' fractional powers are products of cut roots, so 4^0.5
// is 1.999... there.)
TEST_F(RealOperations, BothArithmeticsGiveTheSameExactValues) {
  App().options.RadExact = 8;
  App().options.LogExact = 3;
  struct Case {
    char operation;  // 'r' root, 'l' logarithm
    const char* x;
    const char* y;
    const char* expected;
  };
  const Case cases[] = {
      {'r', "15129", "2", "123"},          {'r', "0.000008", "3", ".02"},  {'r', "1024", "10", "2"},
      {'r', "-3.375", "3", "-1.5"},        {'r', "1000000", "2", "1000"},  {'l', "1024", "2", "10"},
      {'l', "1000", "10", "3.000"},        {'l', "10000000000", "10", "10"}, {'l', "0.125", "2", "-3.000"},
      {'l', "10", "10", "1"},
  };
  for (const bool kernels : {true, false}) {
    const funclib_detail::ScopedOnKernels arithmetic(kernels);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kernels ? "kernels: " : "digit loops: ") + c.operation + " " + c.x + " " + c.y);
      const std::unique_ptr<ExtNumber> x = Num(c.x);
      const std::unique_ptr<ExtNumber> y = Num(c.y);
      const std::unique_ptr<ExtNumber> result = c.operation == 'r'
                                                    ? library_.Radical(x.get(), y.get(), 0, 0, OpFlagNone)
                                                    : library_.Logarifm(x.get(), y.get(), 0, 0, OpFlagNone);
      EXPECT_EQ(Layout(result), c.expected);
    }
  }
}

// A stop ends a long logarithm on the kernels while its helper still works;
// the operation answers nothing and leaves no frame.
TEST_F(RealOperations, AStopEndsALongLogarithmOnTheKernels) {
  const std::unique_ptr<ExtNumber> log = RunWhileInKernelCall(
      library_, [&] { return library_.Logarifm(Num("2").get(), Num("10").get(), 100000, 0, OpFlagNone); },
      [&] { script_.stop = 1; });
  EXPECT_EQ(log, nullptr);
  const uint32_t self = platform::CurrentThreadId();
  EXPECT_EQ(library_.threads.stackStore.RawDepth(self), 0);
  script_.stop = 0;
  EXPECT_TRUE(kernel::WaitForHelperCalls(std::chrono::seconds(60)));
}

}  // namespace
}  // namespace orbenta::test
