// The trigonometric functions of the library: in doubles, or, with the
// setting ExtremeTrigonometric on, as power series summed in the number
// model's arithmetic (sine, cosine, arcsine, arctangent and what is built on
// them).

#include "number/routines/trigonometric.h"

#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "funclib/kernel_work.h"
#include "extnum/operation_context.h"
#include "funclib/operation_stack.h"
#include "number/routines/kernel_function.h"
#include "funclib/xfunclib.h"
#include "number/digit_errors.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "platform/message_box.h"
#include "runtime/number_text.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"

namespace orbenta {
namespace {

// A full turn is taken off an argument at most this many times: each round
// takes a computed multiple, so a second round only mends a quotient cut short
// by the division's precision.
constexpr int kReductionRounds = 4;

bool SeriesPath() { return OperationScope()->ExtremeTrigonometric; }
int32_t SeriesTerms() { return OperationScope()->TrigonometricExact; }
bool Stopped() { return RunStopRequested(); }

using kernel::TrigFunction;

// With ExtremeTrigonometric on, the value on the kernels to the division
// digits (the argument's own when it carries some), every digit right; the series stay the second implementation, and take the
// arguments the kernels give no value for (poles, arguments outside the
// domain), where they give what they give.
std::optional<std::unique_ptr<XNumber>> SeriesOnKernels(XFuncLib& library, TrigFunction f, const XNumber& x) {
  if (!SeriesPath() || !funclib_detail::OnKernels()) return std::nullopt;
  const bool inverse = f >= TrigFunction::kArcSin;
  return routines::KernelFunction(library, f, x, 0, OperationScope()->DivExact,
                                        inverse ? kOperationLogarifm : kOperationExponent);
}

std::unique_ptr<XNumber> DoubleResult(double value) {
  auto number = std::make_unique<XNumber>();
  number->kind = __xnDoubleNumber;
  number->fNumber = value;
  return number;
}

double TrigonometricArgument(const XNumber& x) {
  double value = 0.0;
  x.ToDouble(value);
  return value;
}

const XNumber& CheckedArgument(const XNumber* x) {
  if (!x) throw std::bad_alloc();
  return *x;
}

// "XFuncLib: NAME (x) : init", x as a double.
void TraceEntry(std::string_view function, const XNumber& x) {
  TraceLog& log = GlobalTraceLog();
  if (!log.Enabled()) return;
  log.WriteFormatted("XFuncLib: " + std::string(function) + " ([%]) : init", DoubleToAnsiText(TrigonometricArgument(x)), "");
}

void Trace(const char* text) {
  TraceLog& log = GlobalTraceLog();
  if (log.Enabled()) log.Write(text);
}

// "XFuncLib: NAME: finish".
void TraceFinish(std::string_view function) {
  TraceLog& log = GlobalTraceLog();
  if (log.Enabled()) log.Write("XFuncLib: " + std::string(function) + ": finish");
}

// `compute` between the entry and the closing line of `function`; an
// exception passes without the closing line.
template <typename Compute>
std::unique_ptr<XNumber> Traced(std::string_view function, const XNumber& x, Compute compute) {
  TraceEntry(function, x);
  std::unique_ptr<XNumber> result = compute();
  TraceFinish(function);
  return result;
}

// A traced function with a series path: `series` when ExtremeTrigonometric is
// on, else `machine` of x as a double.
template <typename Series, typename Machine>
std::unique_ptr<XNumber> SeriesOrDouble(std::string_view function, const XNumber& x, Series series, Machine machine) {
  return Traced(function, x, [&] { return SeriesPath() ? series() : DoubleResult(machine(TrigonometricArgument(x))); });
}

// Marks a number of a series: every operation of it that overflows counts as
// a double overflow, which the overflow settings redo. Copies do not carry the
// mark, so it is set on each number after it is made.
void MarkSeriesNumber(XNumber& number) { number.extremeOnOverflow = 1; }

XNumber LibraryPi(const XFuncLib& library) {
  const auto pi = PiNumber(library);
  if (!pi) throw std::logic_error("XFuncLib: the digits of pi are not loaded");
  return XNumber(*pi);
}

// Brings s into [0, full) by taking off computed multiples of the full turn,
// so that huge and negative arguments finish after a few operations. A double
// is reduced exactly by the remainder of the double division.
void ReduceToFullTurn(XNumber& s, XNumber& full) {
  for (int round = 0; round < kReductionRounds && !Stopped(); ++round) {
    if (s >= 0 && s < full) return;
    if (s.kind == __xnDoubleNumber) {
      const double turn = TrigonometricArgument(full);
      if (!std::isfinite(s.fNumber)) return;  // nothing to reduce; the series carries the value on
      double r = std::fmod(s.fNumber, turn);
      if (r < 0) r += turn;
      s.fNumber = r;
      return;
    }
    XNumber turns(*(s / full));
    turns.Truncate(false);
    s -= *(full * turns);
    if (s < 0) s += full;
    if (s >= full) s -= full;
  }
}

// Term `index` of an alternating series: subtracted when odd, added when even.
void AddAlternating(XNumber& sum, XNumber& term, int32_t index) {
  if (index % 2 == 1) {
    sum -= term;
  } else {
    sum += term;
  }
}

void ShowCalculationFailure(const std::exception& error) {
  platform::ShowMessageBox(error.what(), "Orbenta Error", platform::MessageButtons::Ok,
                           platform::MessageIcon::Error);
}

// The sine (cosine false) or cosine series of Algorithms 3: reduce, fold into
// the first quarter, then sum N terms in doubles that overflow into the
// number model's wider kinds.
std::unique_ptr<XNumber> SineCosineSeries(const XFuncLib& library, const XNumber& x, bool cosine) {
  // Products by exact halves, so the constants need no long division.
  XNumber pi = LibraryPi(library);
  XNumber half(*(pi * 0.5));
  XNumber threeHalves(*(pi * 1.5));
  XNumber full(*(pi * 2));

  XNumber s(x);
  ReduceToFullTurn(s, full);

  bool negate = false;
  if (s > half && s <= pi) {
    s = *(pi - s);
    negate = cosine;
  } else if (s > pi && s <= threeHalves) {
    s -= pi;
    negate = true;
  } else if (s > threeHalves && s <= full) {
    s = *(full - s);
    negate = !cosine;
  }
  s.ChangeType(__xnDoubleNumber);
  MarkSeriesNumber(s);

  XNumber sum;
  XNumber power;
  XNumber counter;
  XNumber factorial;
  if (cosine) {
    sum = 1;
    power = 1;
  } else {
    sum = s;
    power = s;
  }
  counter = cosine ? 0 : 1;
  // The factorial starts as a double: an integer would wrap at 13! where
  // extreme numbers are switched off.
  factorial = 1.0;
  for (XNumber* number : {&sum, &power, &counter, &factorial}) MarkSeriesNumber(*number);
  const int32_t terms = SeriesTerms();
  int32_t q = 1;
  try {
    for (; q < terms; ++q) {
      power *= s;
      power *= s;
      if (Stopped()) return std::make_unique<XNumber>(sum);
      XNumber::Step(counter, 1);
      factorial *= counter;
      XNumber::Step(counter, 1);
      factorial *= counter;
      if (Stopped()) return std::make_unique<XNumber>(sum);
      XNumber term(*(power / factorial));
      MarkSeriesNumber(term);
      AddAlternating(sum, term, q);
      if (Stopped()) return std::make_unique<XNumber>(sum);
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    if (cosine) {
      platform::ShowMessageBox(std::to_string(q), "Orbenta: Debug/Error Info", platform::MessageButtons::Ok,
                               platform::MessageIcon::Information);
    }
    ShowCalculationFailure(error);
    return std::make_unique<XNumber>(sum);
  }
  if (negate) sum.Negate();
  return std::make_unique<XNumber>(sum);
}

// x - x^3/3 + x^5/5 - ... in the kinds of x.
std::unique_ptr<XNumber> ArcTangentSeries(const XNumber& x) {
  XNumber value(x);
  XNumber sum(x);
  XNumber power(x);
  XNumber odd;
  odd = 1;
  const int32_t terms = SeriesTerms();
  for (int32_t i = 1; i < terms; ++i) {
    power *= value;
    power *= value;
    odd += 2;
    XNumber term(*(power / odd));
    AddAlternating(sum, term, i);
    if (Stopped()) break;
  }
  return std::make_unique<XNumber>(sum);
}

// x + sum of (2n)! x^(2n+1) / ((2n + 1) (n!)^2 4^n) in the kinds of x.
std::unique_ptr<XNumber> ArcSineSeries(const XNumber& x) {
  // Outside [-1, 1] the series diverges and a few terms of it would pass for a value.
  if (x > 1 || x < -1) return DoubleResult(std::numeric_limits<double>::quiet_NaN());
  XNumber value(x);
  XNumber sum(x);
  XNumber power(x);
  XNumber counter;
  XNumber evenFactorial;
  XNumber four;
  XNumber n;
  XNumber nFactorial;
  XNumber odd;
  // The products start as doubles, so that they never wrap as integers.
  counter = 0;
  evenFactorial = 1.0;
  four = 1.0;
  n = 0;
  nFactorial = 1.0;
  odd = 1;
  const int32_t terms = SeriesTerms();
  for (int32_t step = 1; step < terms; ++step) {
    XNumber::Step(counter, 1);
    evenFactorial *= counter;
    XNumber::Step(counter, 1);
    evenFactorial *= counter;
    if (Stopped()) break;
    four *= 4;
    XNumber::Step(n, 1);
    nFactorial *= n;
    if (Stopped()) break;
    XNumber square(*(nFactorial * nFactorial));
    odd += 2;
    power *= value;
    power *= value;
    if (Stopped()) break;
    XNumber denominator(*(odd * square));
    denominator *= four;
    XNumber term(*(evenFactorial / denominator));
    term *= power;
    sum += term;
    if (Stopped()) break;
  }
  return std::make_unique<XNumber>(sum);
}

// pi/2 - value, pi being the library's.
std::unique_ptr<XNumber> HalfPiMinus(const XFuncLib& library, XNumber& value) {
  XNumber pi = LibraryPi(library);
  XNumber half(*(pi * 0.5));
  return std::make_unique<XNumber>(*(half - value));
}

std::unique_ptr<XNumber> Quotient(XNumber& numerator, XNumber& denominator) {
  return std::make_unique<XNumber>(*(numerator / denominator));
}

std::unique_ptr<XNumber> Reciprocal(XNumber& denominator) {
  XNumber one;
  one = 1;
  return Quotient(one, denominator);
}

}  // namespace

namespace routines {

int32_t Sign(double value) {
  if (std::isnan(value)) return -2;
  if (value < 0) return -1;
  return value > 0 ? 1 : 0;
}

int32_t NumberSign(const XNumber* x) {
  const XNumber& value = CheckedArgument(x);
  if (value < 0) return -1;
  if (value == 0) return 0;
  return value > 0 ? 1 : 0;
}

double DoubleArcSinus(double value) { return std::asin(value); }
double DoubleArcCosinus(double value) { return std::acos(value); }

bool SineCosineInDoubles() { return !SeriesPath(); }

namespace {

// The routine on the digits of its argument alone; its result carries what
// the argument's bound makes of it. In doubles, a quotient of the doubles
// made an extreme number carries their roundings too.
template <TrigonometricRoutine routine, FunctionSlope slope>
std::unique_ptr<XNumber> Bounded(XFuncLib& library, const XNumber* x, int32_t unit) {
  const XNumber& argument = CheckedArgument(x);
  const bool inDoubles = !SeriesPath();
  std::unique_ptr<XNumber> result =
      CarryingBound(slope, argument, [&](const XNumber& digits) { return routine(library, &digits, unit); });
  if (result && inDoubles) CarryDoubleRounding(slope, argument, *result);
  return result;
}

}  // namespace

TrigonometricRoutine TrigonometricRoutineOf(std::string_view name) {
  using enum FunctionSlope;
  static const std::map<std::string_view, TrigonometricRoutine> kRoutines = {
      {"sin", &Bounded<&Sine, kAtMostOne>},
      {"cos", &Bounded<&Cosine, kAtMostOne>},
      {"tan", &Bounded<&Tangent, kTangent>},
      {"cotan", &Bounded<&Cotangent, kCotangent>},
      {"sec", &Bounded<&Secant, kSecant>},
      {"cosec", &Bounded<&Cosecant, kCosecant>},
      {"arcsin", &Bounded<&ArcSinus, kArcSine>},
      {"arccos", &Bounded<&ArcCosinus, kArcSine>},
      {"arctan", &Bounded<&ArcTangent, kAtMostOne>},
      {"arccotan", &Bounded<&ArcCotangent, kAtMostOne>},
      // Computed in doubles: an extreme result is not expected of them.
      {"arcsec", &Bounded<&ArcSecant, kUnknown>},
      {"arccosec", &Bounded<&ArcCosecant, kUnknown>}};
  const auto routine = kRoutines.find(name);
  return routine == kRoutines.end() ? nullptr : routine->second;
}

std::unique_ptr<XNumber> Sine(XFuncLib& library, const XNumber* x, int32_t /*unit*/) {
  const OperationScope operation(library);
  const XNumber& value = CheckedArgument(x);
  TraceEntry("Sine", value);
  if (SeriesPath()) {
    Trace("XFuncLib: Sine: ExtremeTrigonometric");
    if (auto kernel = SeriesOnKernels(library, TrigFunction::kSin, value)) return std::move(*kernel);
    return SineCosineSeries(library, value, false);
  }
  Trace("XFuncLib: Sine: calculation");
  auto result = DoubleResult(std::sin(TrigonometricArgument(value)));
  TraceFinish("Sine");
  return result;
}

std::unique_ptr<XNumber> Cosine(XFuncLib& library, const XNumber* x, int32_t /*unit*/) {
  const OperationScope operation(library);
  const XNumber& value = CheckedArgument(x);
  TraceEntry("Cosine", value);
  if (SeriesPath()) {
    if (auto kernel = SeriesOnKernels(library, TrigFunction::kCos, value)) return std::move(*kernel);
    return SineCosineSeries(library, value, true);
  }
  auto result = DoubleResult(std::cos(TrigonometricArgument(value)));
  TraceFinish("Cosine");
  return result;
}

std::unique_ptr<XNumber> Tangent(XFuncLib& library, const XNumber* x, int32_t unit) {
  const OperationScope operation(library);
  return Traced("Tangent", CheckedArgument(x), [&] {
    if (auto kernel = SeriesOnKernels(library, TrigFunction::kTan, *x)) return std::move(*kernel);
    auto sine = Sine(library, x, unit);
    auto cosine = Cosine(library, x, unit);
    return Quotient(*sine, *cosine);
  });
}

std::unique_ptr<XNumber> Cotangent(XFuncLib& library, const XNumber* x, int32_t unit) {
  const OperationScope operation(library);
  return Traced("Cotangent", CheckedArgument(x), [&] {
    if (auto kernel = SeriesOnKernels(library, TrigFunction::kCot, *x)) return std::move(*kernel);
    auto cosine = Cosine(library, x, unit);
    auto sine = Sine(library, x, unit);
    return Quotient(*cosine, *sine);
  });
}

std::unique_ptr<XNumber> Secant(XFuncLib& library, const XNumber* x, int32_t unit) {
  const OperationScope operation(library);
  TraceEntry("Secant", CheckedArgument(x));
  if (auto kernel = SeriesOnKernels(library, TrigFunction::kSec, *x)) return std::move(*kernel);
  return Reciprocal(*Cosine(library, x, unit));
}

std::unique_ptr<XNumber> Cosecant(XFuncLib& library, const XNumber* x, int32_t unit) {
  const OperationScope operation(library);
  return Traced("Cosecant", CheckedArgument(x), [&] {
    if (auto kernel = SeriesOnKernels(library, TrigFunction::kCosec, *x)) return std::move(*kernel);
    return Reciprocal(*Sine(library, x, unit));
  });
}

std::unique_ptr<XNumber> ArcSinus(XFuncLib& library, const XNumber* x, int32_t /*unit*/) {
  const OperationScope operation(library);
  const XNumber& value = CheckedArgument(x);
  return SeriesOrDouble(
      "ArcSinus", value,
      [&] {
        if (auto kernel = SeriesOnKernels(library, TrigFunction::kArcSin, value)) return std::move(*kernel);
        return ArcSineSeries(value);
      },
      [](double v) { return std::asin(v); });
}

std::unique_ptr<XNumber> ArcCosinus(XFuncLib& library, const XNumber* x, int32_t unit) {
  const OperationScope operation(library);
  return SeriesOrDouble(
      "ArcCosinus", CheckedArgument(x),
      [&] {
        if (auto kernel = SeriesOnKernels(library, TrigFunction::kArcCos, *x)) return std::move(*kernel);
        return HalfPiMinus(library, *ArcSinus(library, x, unit));
      },
      [](double v) { return std::acos(v); });
}

std::unique_ptr<XNumber> ArcTangent(XFuncLib& library, const XNumber* x, int32_t /*unit*/) {
  const OperationScope operation(library);
  const XNumber& value = CheckedArgument(x);
  return SeriesOrDouble(
      "ArcTangent", value,
      [&] {
        if (auto kernel = SeriesOnKernels(library, TrigFunction::kArcTan, value)) return std::move(*kernel);
        return ArcTangentSeries(value);
      },
      [](double v) { return std::atan(v); });
}

std::unique_ptr<XNumber> ArcCotangent(XFuncLib& library, const XNumber* x, int32_t unit) {
  const OperationScope operation(library);
  return SeriesOrDouble(
      "ArcCotangent", CheckedArgument(x),
      [&] {
        if (auto kernel = SeriesOnKernels(library, TrigFunction::kArcCot, *x)) return std::move(*kernel);
        return HalfPiMinus(library, *ArcTangent(library, x, unit));
      },
      [](double v) { return 2 * std::atan(1.0) - std::atan(v); });
}

std::unique_ptr<XNumber> ArcSecant(XFuncLib& library, const XNumber* x, int32_t /*unit*/) {
  const XNumber& value = CheckedArgument(x);
  TraceEntry("ArcSecant", value);
  const double v = TrigonometricArgument(value);
  return DoubleResult(2 * std::atan(1.0) - std::atan(Sign(v) / std::sqrt(v * v - 1)));
}

// Defined for |x| >= 1 only; inside it has no value (a NaN, as arcsin(2)).
std::unique_ptr<XNumber> ArcCosecant(XFuncLib& library, const XNumber* x, int32_t /*unit*/) {
  const XNumber& value = CheckedArgument(x);
  TraceEntry("ArcCosecant", value);
  const double v = TrigonometricArgument(value);
  if (!(std::fabs(v) >= 1)) return DoubleResult(std::numeric_limits<double>::quiet_NaN());
  return DoubleResult(std::atan(Sign(v) / std::sqrt(v * v - 1)));
}

}  // namespace routines
}  // namespace orbenta
