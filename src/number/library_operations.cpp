// The library's operations on number-model values: the long operation on the extreme forms
// of the operands when either is an extreme number; otherwise (power, root and
// logarithm) the double result, computed again on extreme numbers when its
// text shows an infinity ("1.#INF", "-1.#INF"; a NaN is kept).

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "extnum/calculation_errors.h"
#include "extnum/ext_number.h"
#include "funclib/long_operation_seam.h"
#include "extnum/operation_context.h"
#include "funclib/xfunclib.h"
#include "number/digit_errors.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"
#include "runtime/number_text.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {

constexpr const char* kInfinityMarker = "#INF";

// The extreme form of an operand: an extreme number's own record, or a new
// one made from the value by ToExtNumber.
struct ExtremeOperand {
  const ExtNumber* number = nullptr;
  std::unique_ptr<ExtNumber> owned;
};

ExtremeOperand FormOf(const XNumber& value) {
  ExtremeOperand form;
  if (value.kind == __xnExtNumber) {
    if (!IsValidPointer(value.xtNumber.get())) throw std::bad_alloc();
    form.number = value.xtNumber.get();
    return form;
  }
  form.owned = std::make_unique<ExtNumber>();
  value.ToExtNumber(*form.owned);
  form.number = form.owned.get();
  return form;
}

bool EitherExtreme(const XNumber& x, const XNumber& y) {
  return x.kind == __xnExtNumber || y.kind == __xnExtNumber;
}

template <typename LongOperation>
std::unique_ptr<XNumber> OnExtremeForms(const XNumber& x, const XNumber& y, LongOperation longOperation) {
  const ExtremeOperand a = FormOf(x);
  const ExtremeOperand b = FormOf(y);
  auto result = std::make_unique<XNumber>();
  result->kind = __xnExtNumber;
  result->xtNumber = longOperation(a.number, b.number);
  return result;
}

// In doubles, and again on extreme numbers made from the operands' values when
// the double is infinite; the infinite double stays in fNumber.
template <typename DoubleOperation, typename LongOperation>
std::unique_ptr<XNumber> InDoublesFirst(const XNumber& x, const XNumber& y, DoubleOperation inDoubles,
                                        LongOperation longOperation) {
  if (EitherExtreme(x, y)) return OnExtremeForms(x, y, longOperation);
  double a = 0.0;
  double b = 0.0;
  x.ToDouble(a);
  y.ToDouble(b);
  auto result = std::make_unique<XNumber>();
  result->kind = __xnDoubleNumber;
  result->fNumber = inDoubles(a, b);
  if (DoubleToAnsiText(result->fNumber).find(kInfinityMarker) != std::string::npos) {
    ExtNumber extremeX;
    extremeX = x;
    ExtNumber extremeY;
    extremeY = y;
    result->kind = __xnExtNumber;
    result->xtNumber = longOperation(&extremeX, &extremeY);
  }
  return result;
}

// `compute` on the digits of x and y alone; the result carries what their
// bounds make of it.
template <typename Compute>
std::unique_ptr<XNumber> CarryingBounds(BoundedOperation op, const XNumber& x, const XNumber& y, Compute compute) {
  const std::unique_ptr<XNumber> digitsX = WithoutBound(x);
  const std::unique_ptr<XNumber> digitsY = WithoutBound(y);
  std::unique_ptr<XNumber> result = compute(digitsX ? *digitsX : x, digitsY ? *digitsY : y);
  if (result) CarryDigitErrors(op, x, y, *result);
  return result;
}

}  // namespace

std::unique_ptr<XNumber> NumberSummation(XFuncLib& library, const XNumber& x, const XNumber& y) {
  const OperationScope operation(library);
  return OnExtremeForms(x, y, [&library](const ExtNumber* a, const ExtNumber* b) { return library.Summation(a, b, OpFlagNone); });
}

std::unique_ptr<XNumber> NumberSubtraction(XFuncLib& library, const XNumber& x, const XNumber& y) {
  const OperationScope operation(library);
  return OnExtremeForms(x, y, [&library](const ExtNumber* a, const ExtNumber* b) { return library.Subtraction(a, b); });
}

std::unique_ptr<XNumber> NumberMultiplication(XFuncLib& library, const XNumber& x, const XNumber& y) {
  const OperationScope operation(library);
  return OnExtremeForms(x, y,
                        [&library](const ExtNumber* a, const ExtNumber* b) { return library.Multiplication(a, b, OpFlagNone); });
}

std::unique_ptr<XNumber> NumberDivide(XFuncLib& library, const XNumber& x, const XNumber& y, int32_t precision,
                                      int32_t flags) {
  const OperationScope operation(library);
  return OnExtremeForms(x, y, [&library, precision, flags](const ExtNumber* a, const ExtNumber* b) {
    return LongOperationSeam::Divide(library, a, b, precision, flags, 0);
  });
}

std::unique_ptr<XNumber> NumberExponent(XFuncLib& library, const XNumber& x, const XNumber& y, int32_t hint) {
  const OperationScope operation(library);
  return CarryingBounds(BoundedOperation::kPower, x, y, [&library, hint](const XNumber& a, const XNumber& b) {
    return InDoublesFirst(
        a, b, [](double u, double v) { return std::pow(u, v); },
        [&library, hint](const ExtNumber* u, const ExtNumber* v) {
          return LongOperationSeam::Exponent(library, u, v, hint);
        });
  });
}

std::unique_ptr<XNumber> NumberRadical(XFuncLib& library, const XNumber& x, const XNumber& n, int32_t resume) {
  const OperationScope operation(library);
  const int32_t precision = operation->RadExact;
  return CarryingBounds(BoundedOperation::kRoot, x, n, [&library, precision, resume](const XNumber& a, const XNumber& b) {
    return InDoublesFirst(
        a, b, [](double u, double degree) { return degree == 2.0 ? std::sqrt(u) : std::pow(u, 1.0 / degree); },
        [&library, precision, resume](const ExtNumber* u, const ExtNumber* degree) {
          return LongOperationSeam::Radical(library, u, degree, precision, resume);
        });
  });
}

std::unique_ptr<XNumber> NumberLogarifm(XFuncLib& library, const XNumber& x, const XNumber& base, int32_t resume) {
  const OperationScope operation(library);
  // Only a number above 0 has a logarithm, and only to a base above 0: the
  // error value, and the error reported on the statement's line. (While the
  // run stops, every comparison is false and the operation ends by itself.)
  const bool badBase = base < 0 || base == 0;
  if (badBase || x < 0 || x == 0) {
    // A copy of the shared error value (a copy does not carry the mark by
    // itself), made before the stop, which would leave a copy empty.
    auto errorValue = std::make_unique<XNumber>(ErrorValue());
    errorValue->marked = ErrorValue().marked;
    // A calculation error ends the run, as the library's others do.
    RequestRunStop();
    ReportCalculationRecord(kErrorRecordCalculationError,
                            library.MessageText(badBase ? kMessageLogarithmBase : kMessageLogarithmOfZero).c_str(),
                            library.currentLine.load(std::memory_order_relaxed), nullptr, 0);
    return errorValue;
  }
  const int32_t precision = operation->LogExact;
  return CarryingBounds(BoundedOperation::kLogarithm, x, base,
                        [&library, precision, resume](const XNumber& a, const XNumber& b) {
                          return InDoublesFirst(
                              a, b, [](double u, double v) { return std::log(u) / std::log(v); },
                              [&library, precision, resume](const ExtNumber* u, const ExtNumber* v) {
                                return LongOperationSeam::Logarifm(library, u, v, precision, resume);
                              });
                        });
}

}  // namespace orbenta
