#pragma once

// The trigonometric and hyperbolic functions and their inverses, cut after a
// number of fraction digits. Radians; the inverse cotangent takes values in
// (0, pi) (pi/2 − arctan x), the inverse secant and cosecant are arccos(1/x)
// and arcsin(1/x). Every value at a rational argument is transcendental except
// the few exact ones (sin 0, cos 0, arccos 1, ...), which come back exact;
// the rest settle in Ziv's loop over MPFR's bounds.

#include <cstdint>
#include <string_view>

#include "kernel/abandon.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel {

enum class TrigFunction {
  kSin, kCos, kTan, kCot, kSec, kCosec,
  kArcSin, kArcCos, kArcTan, kArcCot, kArcSec, kArcCosec,
  kSinh, kCosh, kTanh, kCoth, kSech, kCosech,
  kArcSinh, kArcCosh, kArcTanh, kArcCoth, kArcSech, kArcCosech,
};

// The script's name of the function ("sin", "arccotan", "cotanh", ...).
std::string_view TrigFunctionName(TrigFunction f);

// f(x) cut after `fractionDigits` digits of x's base. Arguments outside the
// domain and poles (cot 0, arctanh 1, ...) raise KernelDomainError; results too
// long for the kernels (sinh of a huge argument) raise KernelSizeError.
Cut TrigCut(TrigFunction f, const ScaledNumber& x, int64_t fractionDigits, const AbandonFlag* abandon = nullptr);

}  // namespace orbenta::kernel
