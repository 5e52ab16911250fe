// The hyperbolic functions and their inverses, built from E^x, the square
// root and the logarithm to the base E, E being the library's e as a double.
// Every step is the number model's, so extreme arguments give extreme results.

#include "number/routines/hyperbolic.h"

#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>

#include "funclib/kernel_work.h"
#include "extnum/operation_context.h"
#include "funclib/operation_stack.h"
#include "number/routines/kernel_function.h"
#include "funclib/xfunclib.h"
#include "number/digit_errors.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "runtime/number_text.h"
#include "runtime/trace_log.h"

namespace orbenta {
namespace {

const XNumber& Checked(const XNumber* x) {
  if (!x) throw std::bad_alloc();
  return *x;
}

double AsDouble(const XNumber& x) {
  double value = 0.0;
  x.ToDouble(value);
  return value;
}

// Writes the entry line of an implementation and, when it leaves, its closing line.
class TraceScope {
 public:
  TraceScope(const char* name, const XNumber& x) : name_(name) {
    TraceLog& log = GlobalTraceLog();
    if (log.Enabled()) {
      log.WriteFormatted(std::string("XFuncLib: ") + name_ + " ([%]) : init", DoubleToAnsiText(AsDouble(x)), "");
    }
  }
  void Finish() {
    TraceLog& log = GlobalTraceLog();
    if (log.Enabled()) log.Write(std::string("XFuncLib: ") + name_ + ": finish");
  }

 private:
  const char* name_;
};

XNumber Integer(int32_t value) {
  XNumber number;
  number.kind = __xnIntNumber;
  number.intType = kIntTypeInt;
  number.iNumber = value;
  return number;
}

std::unique_ptr<XNumber> NotANumber() {
  auto number = std::make_unique<XNumber>();
  number->kind = __xnDoubleNumber;
  number->fNumber = std::numeric_limits<double>::quiet_NaN();
  return number;
}

// E as a number of kind double.
XNumber LibraryE(const XFuncLib& library) {
  XNumber number;
  number.kind = __xnDoubleNumber;
  if (const auto e = library.EExtreme()) {
    number.fNumber = library.numberOps->ToDouble(e.get());
  } else if (const auto script = ENumber(library)) {
    script->ToDouble(number.fNumber);  // the same digits, cut one place later
  } else {
    throw std::logic_error("XFuncLib: the digits of e are not loaded");
  }
  return number;
}

// A = E^x and B = 1 / A.
struct ExponentPair {
  XNumber a;
  XNumber b;
};

ExponentPair Exponentials(const XFuncLib& library, const XNumber& x) {
  XNumber e = LibraryE(library);
  XNumber power(x);
  ExponentPair pair{XNumber(*(e ^ power)), XNumber()};
  XNumber one = Integer(1);
  pair.b = *(one / pair.a);
  return pair;
}

std::unique_ptr<XNumber> Copy(XNumber* answer) { return std::make_unique<XNumber>(*answer); }

// log_E(t). A negative t lies outside the function's domain: the answer is a
// NaN, as for the other functions there, not the logarithm's error value 0.
std::unique_ptr<XNumber> LogE(XFuncLib& library, const XNumber& t) {
  if (t < 0) return NotANumber();
  return NumberLogarifm(library, t, LibraryE(library), 0);
}

std::unique_ptr<XNumber> SquareRoot(XFuncLib& library, const XNumber& t) {
  return NumberRadical(library, t, Integer(2), 0);
}

using kernel::TrigFunction;

// An extreme argument on the kernels, every digit right: the functions to the
// division digits, their inverses to the logarithm digits (the argument's own
// when it carries some). The formulas stay
// the second implementation, and take the arguments the kernels give no value for
// (poles, arguments outside the domain), where they give what they give.
std::optional<std::unique_ptr<XNumber>> OnKernels(XFuncLib& library, TrigFunction f, const XNumber& x) {
  if (x.kind != __xnExtNumber || !funclib_detail::OnKernels()) return std::nullopt;
  const OperationScope operation(library);
  const bool inverse = f >= TrigFunction::kArcSinh;
  const int32_t kind = inverse ? 2 : 0;  // logarithm or division digits
  return routines::KernelFunction(library, f, x, kind, inverse ? operation->LogExact : operation->DivExact,
                                        inverse ? kOperationLogarifm : kOperationExponent);
}

}  // namespace

namespace routines {

std::unique_ptr<XNumber> HyperbolicSine(XFuncLib& library, const XNumber* x) {
  TraceScope trace("HyperbolicSine", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kSinh, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  ExponentPair p = Exponentials(library, *x);
  XNumber difference(*(p.a - p.b));
  auto result = Copy(difference / 2);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> HyperbolicCosine(XFuncLib& library, const XNumber* x) {
  TraceScope trace("HyperbolicCosine", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kCosh, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  ExponentPair p = Exponentials(library, *x);
  XNumber sum(*(p.a + p.b));
  auto result = Copy(sum / 2);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> HyperbolicTangent(XFuncLib& library, const XNumber* x) {
  TraceScope trace("HyperbolicTangent", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kTanh, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  ExponentPair p = Exponentials(library, *x);
  XNumber sum(*(p.a + p.b));
  XNumber difference(*(p.a - p.b));
  auto result = Copy(difference / sum);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> HyperbolicCotangent(XFuncLib& library, const XNumber* x) {
  TraceScope trace("HyperbolicCotangent", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kCoth, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  ExponentPair p = Exponentials(library, *x);
  XNumber sum(*(p.a + p.b));
  XNumber difference(*(p.a - p.b));
  auto result = Copy(sum / difference);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> HyperbolicSecant(XFuncLib& library, const XNumber* x) {
  TraceScope trace("HyperbolicSecant", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kSech, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  ExponentPair p = Exponentials(library, *x);
  p.a += p.b;
  XNumber two = Integer(2);
  auto result = Copy(two / p.a);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> HyperbolicCosecant(XFuncLib& library, const XNumber* x) {
  TraceScope trace("HyperbolicCosecant", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kCosech, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  ExponentPair p = Exponentials(library, *x);
  p.a -= p.b;
  XNumber two = Integer(2);
  auto result = Copy(two / p.a);
  trace.Finish();
  return result;
}

// ln(x + sqrt(x^2 + 1)), the logarithm taken in doubles.
std::unique_ptr<XNumber> ArcHyperbolicSine(XFuncLib& library, const XNumber* x) {
  TraceScope trace("ArcHyperbolicSine", Checked(x));
  XNumber value(*x);
  XNumber t(*(value ^ 2));
  XNumber::Step(t, 1);
  t = *SquareRoot(library, t);
  t += value;
  const double y = AsDouble(t);
  auto result = std::make_unique<XNumber>();
  result->kind = __xnDoubleNumber;
  result->fNumber = std::log(y) / std::log(LibraryE(library).fNumber);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> ArcHyperbolicCosine(XFuncLib& library, const XNumber* x) {
  TraceScope trace("ArcHyperbolicCosine", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kArcCosh, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  XNumber value(*x);
  XNumber t(*(value ^ 2));
  XNumber::Step(t, -1);
  t = *SquareRoot(library, t);
  t += value;
  auto result = LogE(library, t);
  trace.Finish();
  return result;
}

// log_E((1 + x) / (1 - x)) / 2; outside (-1, 1) a NaN.
std::unique_ptr<XNumber> ArcHyperbolicTangent(XFuncLib& library, const XNumber* x) {
  TraceScope trace("ArcHyperbolicTangent", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kArcTanh, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  XNumber value(*x);
  XNumber t(*(value + 1));
  XNumber one = Integer(1);
  XNumber u(*(one - value));
  t /= u;
  auto result = LogE(library, t);
  *result /= 2;
  trace.Finish();
  return result;
}

// log_E((x + 1) / (x - 1)) / 2; inside (-1, 1) a NaN.
std::unique_ptr<XNumber> ArcHyperbolicCotangent(XFuncLib& library, const XNumber* x) {
  TraceScope trace("ArcHyperbolicCotangent", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kArcCoth, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  XNumber value(*x);
  XNumber t(*(value + 1));
  XNumber u(*(value - 1));
  t /= u;
  auto result = LogE(library, t);
  *result /= 2;
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> ArcHyperbolicSecant(XFuncLib& library, const XNumber* x) {
  TraceScope trace("ArcHyperbolicSecant", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kArcSech, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  XNumber value(*x);
  XNumber t(*(value ^ 2));
  t.Negate();
  XNumber::Step(t, 1);
  t = *SquareRoot(library, t);
  XNumber::Step(t, 1);
  t /= value;
  auto result = LogE(library, t);
  trace.Finish();
  return result;
}

std::unique_ptr<XNumber> ArcHyperbolicCosecant(XFuncLib& library, const XNumber* x) {
  TraceScope trace("ArcHyperbolicCosecant", Checked(x));
  if (auto kernel = OnKernels(library, TrigFunction::kArcCosech, *x)) {
    trace.Finish();
    return std::move(*kernel);
  }
  XNumber value(*x);
  XNumber one = Integer(1);
  XNumber u(*(one / value));
  XNumber t(*(u ^ 2));
  XNumber::Step(t, 1);
  t = *SquareRoot(library, t);
  t += u;
  auto result = LogE(library, t);
  trace.Finish();
  return result;
}

}  // namespace routines

namespace {

// The routine on the digits of its argument alone; its result carries what
// the argument's bound makes of it.
template <routines::HyperbolicRoutine routine, FunctionSlope slope>
std::unique_ptr<XNumber> Bounded(XFuncLib& library, const XNumber* x) {
  return CarryingBound(slope, Checked(x), [&](const XNumber& digits) { return routine(library, &digits); });
}

}  // namespace

namespace routines {

HyperbolicRoutine HyperbolicRoutineOf(std::string_view name) {
  using enum FunctionSlope;
  static const std::map<std::string_view, HyperbolicRoutine> kRoutines = {
      {"sinh", &Bounded<&HyperbolicSine, kHyperbolic>},
      {"cosh", &Bounded<&HyperbolicCosine, kHyperbolic>},
      {"tanh", &Bounded<&HyperbolicTangent, kAtMostOne>},
      {"cotanh", &Bounded<&HyperbolicCotangent, kHyperbolicCotangent>},
      {"sech", &Bounded<&HyperbolicSecant, kAtMostOne>},
      {"cosech", &Bounded<&HyperbolicCosecant, kHyperbolicCosecant>},
      {"arcsinh", &Bounded<&ArcHyperbolicSine, kAtMostOne>},
      {"arccosh", &Bounded<&ArcHyperbolicCosine, kArcHyperbolicCosine>},
      {"arctanh", &Bounded<&ArcHyperbolicTangent, kArcHyperbolicTangent>},
      {"arccotanh", &Bounded<&ArcHyperbolicCotangent, kArcHyperbolicCotangent>},
      {"arcsech", &Bounded<&ArcHyperbolicSecant, kArcHyperbolicSecant>},
      {"arccosech", &Bounded<&ArcHyperbolicCosecant, kArcHyperbolicCosecant>}};
  const auto routine = kRoutines.find(name);
  return routine == kRoutines.end() ? nullptr : routine->second;
}

}  // namespace routines
}  // namespace orbenta
