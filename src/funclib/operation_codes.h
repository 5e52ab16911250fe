#pragma once

// The codes the library's long operations take and give: the flags word, the
// division modes, the root methods and the positions of the library's texts.
// Files that only pass them on need not read the library object's header
// (funclib/xfunclib.h).

#include <cstdint>

namespace orbenta {

// The flags word of the long operations; bits may be combined.
enum OperationFlags : int32_t {
  OpFlagNone = 0,
  OpFlagNoStageText = 1,      // the opening stage text is not set
  OpFlagCutToOperands = 2,    // the result is cut to the longer operand fraction
  OpFlagNoCut = 4,            // no precision-loss warning and no cut
  OpFlagNoBasePowerPath = 8,  // read by the root driver only
  // A quotient of a dividend that carries a bound of its error keeps no
  // fraction digits far below that bound (the number model's division).
  OpFlagCertainDigits = 16,
};

// Positions of the library's texts in the language section "funclib" / "messages".
enum FunclibMessageIndex : int32_t {
  kMessagePowerCaption = 0,
  kMessagePowerText = 1,
  kMessageSummationPrecision = 2,
  kMessageSubtractionPrecision = 3,
  kMessageMultiplicationPrecision = 4,
  kMessageDividePrecision = 5,
  kMessageRadicalPrecision = 7,
  kMessageQuickExponentPrecision = 14,
  kMessageDivisionByZero = 8,
  kMessagePowerOfZero = 15,               // 0 to a negative power
  kMessagePowerTooLarge = 16,             // an exponent too large to compute the power
  kMessageNegativeFractionalPower = 17,  // a negative number to a negative fractional power
  kMessageEvenRootOfNegative = 18,  // an even root of a negative number
  kMessageLogarithmBase = 19,       // a logarithm base of 0 or below, or 1
  kMessageLogarithmOfZero = 20,     // the logarithm of 0 or of a negative number
};

// What XFuncLib::Divide answers; any other mode value means kDivideQuotient.
enum DivideMode : int32_t {
  kDivideQuotient = 0,          // a / b to the precision asked, truncated
  kDivideRemainder = 1,         // the remainder of the integer quotient of |a| and |b|
  kDivideKeepRemainder = 2,     // the integer quotient; the remainder goes to lastRemainder()
  kDivideIntegerQuotient = 3,   // the integer quotient
};

// AlternateRootIndex: the method of the QuickRadical option.
inline constexpr int32_t kAlternateRootBinomial = 0;  // QuickRadical
inline constexpr int32_t kAlternateRootNewton = 1;    // FastRadical

}  // namespace orbenta
