/*
 * Passes each long operation straight to the matching method of the library object it is given and
 * hands back that result unchanged; only the power does work first, raising the root digits when
 * its exponent may be fractional.
 */
#include "funclib/long_operation_seam.h"

#include <optional>

#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"

namespace orbenta {

std::unique_ptr<ExtNumber> LongOperationSeam::Divide(XFuncLib& library, const ExtNumber* a, const ExtNumber* b,
                                                     int32_t precision, int32_t flags, int32_t mode) {
  return library.Divide(a, b, precision, flags, mode);
}

std::unique_ptr<ExtNumber> LongOperationSeam::Mod(XFuncLib& library, const ExtNumber* a, const ExtNumber* b,
                                                  int32_t flags) {
  return library.Mod(a, b, flags);
}

std::unique_ptr<ExtNumber> LongOperationSeam::Exponent(XFuncLib& library, const ExtNumber* base,
                                                       const ExtNumber* exponent, int32_t hint) {
  // A fractional power is a product of roots, each cut toward zero: they keep
  // guard digits, so that the power is right to the root precision.
  const OperationScope operation(library);
  // Declared outside the if so that the raised digit count is still in force during the library
  // call below; a scope inside the braces would end before it.
  std::optional<OperationScope> guard;
  // The null test must come first, since the other tests read the exponent. An exponent with a
  // mantissa gets guard digits without a look at its value.
  if (exponent != nullptr && (exponent->mantissaType != __mantissaNone ||
                              funclib_detail::HasFractionValue(*library.numberOps, *exponent))) {
    guard.emplace(operation->WithRootDigits(operation->RadExact + funclib_detail::kRootGuardDigits));
  }
  return library.Exponent(base, exponent, static_cast<int16_t>(hint), nullptr, OpFlagNone, nullptr);
}

std::unique_ptr<ExtNumber> LongOperationSeam::Radical(XFuncLib& library, const ExtNumber* x, const ExtNumber* degree,
                                                      int32_t precision, int32_t resume) {
  return library.Radical(x, degree, precision, static_cast<int16_t>(resume), OpFlagNone);
}

std::unique_ptr<ExtNumber> LongOperationSeam::Logarifm(XFuncLib& library, const ExtNumber* x, const ExtNumber* base,
                                                       int32_t precision, int32_t resume) {
  // Precision 0 selects the operation's LogExact. The resume value must fit 16 bits: 65536 would
  // arrive as 0.
  return library.Logarifm(x, base, precision, static_cast<int16_t>(resume), OpFlagNone);
}

}  // namespace orbenta
