/*
 * Hands f and x to the real-function kernels and wraps what they find as an extreme number. x
 * becomes an exact scaled value, a request carries it with the digit count to EvaluateReal, and
 * the outcome picks the answer. An empty optional sends the caller to its own formulas.
 */
#include "number/routines/kernel_function.h"

#include <algorithm>
#include <cmath>

#include "funclib/operation_frame.h"
#include "funclib/real_work.h"
#include "funclib/xfunclib.h"

namespace orbenta::routines {

using funclib_detail::EvaluateReal;
using funclib_detail::OperandDigits;
using funclib_detail::RealAnswer;
using funclib_detail::RealOutcome;
using funclib_detail::ScaledValueOf;

std::optional<std::unique_ptr<XNumber>> KernelFunction(XFuncLib& library, kernel::TrigFunction f, const XNumber& x,
                                                       int32_t kind, int32_t setting, int32_t frameOperation) {
  // An infinite or undefined double has no digits: the caller's own code carries it on.
  if (x.kind == __xnDoubleNumber && !std::isfinite(x.fNumber)) return std::nullopt;
  ExtNumber own;
  const ExtNumber* form = x.kind == __xnExtNumber ? x.xtNumber.get() : nullptr;
  // Other kinds are converted into own, which must live as long as form points to it. An extreme
  // number is read in place.
  if (form == nullptr) {
    x.ToExtNumber(own);
    form = &own;
  }
  std::optional<kernel::ScaledNumber> value = ScaledValueOf(*form);
  if (!value) return std::nullopt;
  const int32_t baseCode = form->DigitCapacity;
  const OperationFrame frame(library.threads, frameOperation);
  kernel::RealRequest request;
  request.kind = kernel::RealKind::kTrig;
  request.trig = f;
  request.x = std::move(*value);
  // A negative digit count is raised to 0, so the kernels are asked for whole digits at least.
  request.fractionDigits = std::max(OperandDigits(library, *form, nullptr, kind, setting), 0);
  RealAnswer answer = EvaluateReal(library, request, baseCode);
  if (answer.outcome == RealOutcome::kDomain || answer.outcome == RealOutcome::kSize) return std::nullopt;
  // Outcomes other than a value, a domain miss or an excessive size leave this number as
  // constructed.
  auto result = std::make_unique<XNumber>();
  if (answer.outcome == RealOutcome::kValue) {
    result->kind = __xnExtNumber;
    result->xtNumber = std::move(answer.value);
  }
  return result;
}

}  // namespace orbenta::routines
