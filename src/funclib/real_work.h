#pragma once

// The way from the library's roots, logarithms, exponentials, fractional
// powers and functions to the real-function kernels: a number's exact value
// as a kernel argument, and a kernel call run where a stop is answered at
// once, its cut digits made into a number of the library. Not part of the
// library's interface.

#include <cstdint>
#include <memory>
#include <optional>

#include "extnum/ext_number.h"
#include "kernel/real_functions.h"

namespace orbenta {
class XFuncLib;
}  // namespace orbenta

namespace orbenta::funclib_detail {

// The exact value of a number with its exponent applied; none when the
// exponent does not fit 64 bits, the base code has no digit value, or the
// number carries an exact fraction (callers take its decimal value first).
std::optional<kernel::ScaledNumber> ScaledValueOf(const ExtNumber& number);

// How a kernel call ended.
enum class RealOutcome {
  kValue,    // `value` holds the cut result
  kStopped,  // the run was stopped before the value was known
  kDomain,   // the function has no value there
  kSize,     // the value is too large for the kernels or the memory
};

struct RealAnswer {
  RealOutcome outcome = RealOutcome::kStopped;
  std::unique_ptr<ExtNumber> value;
  bool exact = false;  // nothing was cut
};

// Runs the request on the kernels (on a helper thread when it is long, so a
// stop is answered within the kernels' poll interval) and gives its value as
// a number of the base of `baseCode`: every digit a digit of the true value,
// cut after request.fractionDigits (at least 0) fraction digits. An exact
// value loses its trailing zeros, so perfect powers stay exact results,
// unless `keepDigits` asks for every digit of the count. While it runs the
// top operation frame of the calling thread shows the stage "kernel".
RealAnswer EvaluateReal(XFuncLib& library, const kernel::RealRequest& request, int32_t baseCode,
                        bool keepDigits = false);

// Whether a number is the library's e: the value that scripts reach through
// the constant (and `exp` and `ln` use), which stands for e itself.
bool IsLibraryE(const XFuncLib& library, const ExtNumber& number);

// Fraction digits of a long operation: `setting`, or the per-number choice
// when either operand carries a precision of the kind (0 division, 1 root,
// 2 logarithm).
int32_t OperandDigits(const XFuncLib& library, const ExtNumber& a, const ExtNumber* b, int32_t kind, int32_t setting);

}  // namespace orbenta::funclib_detail
