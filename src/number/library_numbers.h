#pragma once

// The arbitrary-precision library (funclib/xfunclib.h) where it meets the
// numbers of the number model: its constants as script numbers, its start-up
// with the settings' reach to pi and e, its operations on number values and
// the comparisons of number values.

#include <cstdint>
#include <memory>
#include <vector>

#include "number/number_record.h"

namespace orbenta {

class XFuncLib;

// The numbers of a list built-in, one per argument, in argument order.
using NumberList = std::vector<std::unique_ptr<XNumber>>;

// ---- Constants (library_numbers.cpp) ----------------------------------------------

// The script numbers 0, 1 and -1, and the error value (a marked 0) that
// operations rejecting their arguments answer with.
const XNumber& NumberZero();
const XNumber& NumberOne();
const XNumber& NumberMinusOne();
const XNumber& ErrorValue();

// pi and e as script numbers: PiCount or ExpCount fraction digits, in the
// library's current digit base, redone as extreme numbers on overflow; null
// when the library has not built them. A number handed out stays as it is
// when the constant is made again.
std::shared_ptr<const XNumber> PiNumber(const XFuncLib& library);
std::shared_ptr<const XNumber> ENumber(const XFuncLib& library);

// The library's start-up (XFuncLib::Init) with the settings' reach to its pi
// and e installed: the options file reads the script numbers' texts and the
// options dialog replaces them. False as Init.
bool StartLibrary(XFuncLib& library);

// ---- Operations on number values (library_operations.cpp) ------------------------
//
// One operation on two number-model values, as a new number that the caller
// owns. When either operand is an extreme number, the long operation runs on
// the extreme forms of both and the answer is extreme (kind 3; its xtNumber
// is null when the operation gave up). Otherwise the power, root and
// logarithm compute in doubles, and an infinite double is computed again on
// extreme numbers; the sum, difference, product and quotient always take the
// long operation. The operands are not changed. Precisions of 0 mean the
// settings (DivExact, RadExact, LogExact), read when the call starts.
std::unique_ptr<XNumber> NumberSummation(XFuncLib& library, const XNumber& x, const XNumber& y);
std::unique_ptr<XNumber> NumberSubtraction(XFuncLib& library, const XNumber& x, const XNumber& y);
std::unique_ptr<XNumber> NumberMultiplication(XFuncLib& library, const XNumber& x, const XNumber& y);
std::unique_ptr<XNumber> NumberDivide(XFuncLib& library, const XNumber& x, const XNumber& y, int32_t precision,
                                      int32_t flags);
// x ^ y; `hint` is handed to the long power.
std::unique_ptr<XNumber> NumberExponent(XFuncLib& library, const XNumber& x, const XNumber& y, int32_t hint);
// The n-th root of x: in doubles the square root for n = 2 exactly, else
// x ^ (1 / n); a negative x gives a NaN double, not a long root.
std::unique_ptr<XNumber> NumberRadical(XFuncLib& library, const XNumber& x, const XNumber& n, int32_t resume);
// The logarithm of x to `base`; x or base below 0 gives a copy of the error
// value (an integer zero with `marked` set) and computes nothing.
std::unique_ptr<XNumber> NumberLogarifm(XFuncLib& library, const XNumber& x, const XNumber& base, int32_t resume);

// ---- Comparisons of number values (library_comparison.cpp) -------------------------

// Comparison codes 0 less, 1 equal, 2 greater. A NaN makes the answer 0.
// CompareNumberDigits compares at n fraction digits: extreme numbers cut
// toward zero (n of 0 or less compares them whole), doubles and fractions cut
// toward minus infinity, integers exactly.
uint8_t CompareNumbers(const XFuncLib& library, const XNumber& a, const XNumber& b);
uint8_t CompareNumberDigits(const XFuncLib& library, const XNumber& a, const XNumber& b, int32_t n);

}  // namespace orbenta
