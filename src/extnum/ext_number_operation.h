#pragma once

// The operation set over extreme numbers. The library object holds the one
// instance and passes it to every digit routine; it has no state.
//
// Conventions shared by every member:
// - A number argument that is null raises std::bad_alloc, except where a
//   comment says otherwise (the zero tests, ToInt and Compare take null as zero).
// - Operations that return a number make a new one that the caller owns; they
//   never change a `const` argument.
// - A base-code argument of -1 means the library's digit setting; a code that
//   has no base (4, or anything outside -1..3) raises DigitBaseError.
// - Offsets and counts outside a digit array raise std::out_of_range; nothing
//   is read or written outside an array.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "extnum/ext_number.h"
#include "runtime/cx_allocator.h"
#include "runtime/function_ref.h"

namespace orbenta {

// The answer of ExtNumberOperation::Compare.
enum ExtNumberCompare : uint8_t {
  kExtLess = 0,
  kExtEqual = 1,
  kExtGreater = 2,
};

// The operation for which ChangeMantissas brings two operands into shape; it
// also selects the precision setting to which both fractions are cut.
enum ChangeMantissasOperation : int32_t {
  kChangeForSumUncut = 1,       // sum group, no cut
  kChangeForSummation = 2,      // cut to SummExact
  kChangeForSubtraction = 3,    // cut to SubtractExact
  kChangeForMultiplication = 4, // cut to DelMoreMuch
  kChangeForDivision = 5,       // cut to DivExact
  kChangeNothing = 6,
  kChangeForExponent = 7,       // a to DelMoreMuch, b to DelMoreStep
  kChangeForRadical = 8,        // both to DelMoreStep
  kChangeForLogarifm = 9,       // both to DelMoreStep
};

// Raised when a number text would make a number beyond what a record may hold
// (more than kPlausibleLimit digits, or an int exponent beyond 32 bits).
class NumberTextError : public std::length_error {
 public:
  using std::length_error::length_error;
};

class IntFraction;
class XNumber;
class XVariable;

class ExtNumberOperation : public CXAllocator {
 public:
  ExtNumberOperation() = default;
  void Init() {}

  // Stores the code in the application's script-error reporter; returns 0.
  int SetErrorCode(int32_t code) const;

  // -1 becomes the library's digit setting; codes without a base raise
  // DigitBaseError.
  int32_t ResolveBaseCode(int32_t baseCode) const;

  // ---- Creation and copying -------------------------------------------------

  // Deep copy of digits, sign, owned exact fraction, exponent (mantissa and
  // mantissaExt whatever the kind) and base code. Not copied: result,
  // fixedDigits, reserved, leftShift, mark, the precisions, source.
  std::unique_ptr<ExtNumber> Copy(const ExtNumber* number) const;

  // Machine integers; 0 gives no digits and sign 0.
  std::unique_ptr<ExtNumber> FromInt(int32_t value, int32_t baseCode) const;
  std::unique_ptr<ExtNumber> FromInt64(int64_t value, int32_t baseCode) const;
  std::unique_ptr<ExtNumber> FromUInt64(uint64_t value, int32_t baseCode) const;

  // An integer of the given digits, sign 1 (also for no digits), not normalised.
  std::unique_ptr<ExtNumber> FromDigits(std::span<const ExtDigit> digits, int32_t baseCode) const;
  // The same in normal form: leading zeros removed, all zeros give zero.
  std::unique_ptr<ExtNumber> FromDigitsNormalized(std::span<const ExtDigit> digits,
                                                  int32_t baseCode) const;
  std::unique_ptr<ExtNumber> FromParts(std::span<const ExtDigit> integerDigits,
                                       std::span<const ExtDigit> fractionDigits, int32_t sign,
                                       int32_t baseCode) const;

  // The integer digits only (truncation toward zero); no integer digits give a
  // fresh zero in base code 0.
  std::unique_ptr<ExtNumber> IntegerPart(const ExtNumber* number) const;
  // The fraction digits from the first non-zero one, read as an integer.
  std::unique_ptr<ExtNumber> FractionAsInteger(const ExtNumber* number) const;
  // base^rightL with the number's sign; no fraction digits give a fresh zero.
  std::unique_ptr<ExtNumber> FractionDenominator(const ExtNumber* number) const;
  // All digits with the point removed; with `trim` a pure integer loses its
  // trailing zeros and a pure fraction its leading zeros. Keeps the exponent.
  std::unique_ptr<ExtNumber> DigitsAsInteger(const ExtNumber* number, bool trim) const;
  // The digits × base^n, without exponent (n = 0: a full copy).
  std::unique_ptr<ExtNumber> ShiftPoint(const ExtNumber* number, int32_t n) const;
  // `count` digits of the integer (or fraction) part from `offset`, as an integer.
  std::unique_ptr<ExtNumber> ExtractDigits(const ExtNumber* number, uint64_t offset,
                                           uint64_t count, bool fractionPart) const;
  // Fraction part: the number's fraction digits then `digits`. Integer part:
  // the integer digits then `digits` (after) or `digits` then them.
  std::unique_ptr<ExtNumber> JoinDigits(const ExtNumber* number, std::span<const ExtDigit> digits,
                                        bool fractionPart, bool after) const;
  // Gives `target` the integer digits followed by the fraction digits of
  // `number`, with its sign and base code; the target keeps its fraction.
  int FillAsInteger(const ExtNumber* number, ExtNumber* target) const;
  std::unique_ptr<ExtNumber> ShiftPointLeft(const ExtNumber* number, uint32_t n) const;
  // Integer digits then fraction digits; no integer digits give no digits.
  std::unique_ptr<ExtNumber> AllDigitsAsInteger(const ExtNumber* number) const;
  std::unique_ptr<ExtNumber> ShiftPointRight(const ExtNumber* number, uint32_t n) const;
  std::unique_ptr<ExtNumber> ShiftPointRightNormalized(const ExtNumber* number, uint32_t n) const;

  // ---- Text conversion -----------------------------------------------------------

  // A decimal number text: an optional leading "-" (no "+"), integer digits,
  // "." and fraction digits, then "e" or "E" and an exponent read as a C int
  // (optional sign, digits); whatever follows is ignored, and a text without
  // digits gives zero. The exponent is applied by the mantissaType setting: 2
  // keeps it as `mantissa`, 3 as `mantissaExt`, otherwise it moves the point.
  // For any base but 10 the exponent always moves the decimal point before the
  // conversion, since it counts powers of ten. The result is in normal form,
  // except that fraction digits made in another base keep their trailing zeros.
  // A text whose exponent would make more than kPlausibleLimit digits, or an
  // int exponent beyond 32 bits, raises NumberTextError.
  std::unique_ptr<ExtNumber> FromText(const char* text, int32_t baseCode) const;
  std::unique_ptr<ExtNumber> FromText(std::string_view text, int32_t baseCode) const;
  // The decimal text of a number, with "E" and its exponent unless
  // `omitExponent`. A decimal pure fraction with more than 7 leading zeros is
  // written with an exponent ("0.1E-8"). A number in another base is written
  // with at most DivExact fraction digits; its exponent, counted in places of
  // its own base, is first folded into the digits. The number is not changed.
  std::string ToText(const ExtNumber* number, bool omitExponent = false) const;
  // The number's value in decimal digits, without exponent: the integer part
  // exact, the fraction cut after DivExact digits (those of a value ending
  // sooner, fewer). An exponent of any size is folded in: the caller weighs
  // DecimalIntegerDigits against the memory first. An exponent beyond 64 bits
  // raises NumberTextError.
  std::unique_ptr<ExtNumber> ToDecimal(const ExtNumber* number) const;
  // About how many decimal integer digits ToDecimal makes of the number (a
  // little more; infinite for an exponent beyond 64 bits).
  double DecimalIntegerDigits(const ExtNumber* number) const;
  // The double's 40-significant-digit text read by FromText in the library's
  // base. An infinity or NaN has no digits: std::domain_error.
  std::unique_ptr<ExtNumber> FromDouble(double value) const;
  // The nearest double to the number's text; beyond the double range an
  // infinity or a zero of the number's sign.
  double ToDouble(const ExtNumber* number) const;
  // The whole part as integer digits in the library's base, the proper
  // fraction as decimal texts in an attached ExtFraction, and the sign.
  std::unique_ptr<ExtNumber> FromIntFraction(const IntFraction* fraction) const;

  // ---- Signs, steps, zero tests, machine values ------------------------------

  // Add or subtract one in place. A number with an exponent has it folded into
  // its digits first, so the step is by one and not by base^exponent.
  void Increment(ExtNumber* number) const;
  void Decrement(ExtNumber* number) const;
  void Negate(ExtNumber* number) const;
  std::unique_ptr<ExtNumber> NegatedCopy(const ExtNumber* number) const;
  std::unique_ptr<ExtNumber> Abs(const ExtNumber* number) const;
  // "-", "+" or "" (constant texts).
  const char* SignText(const ExtNumber* number) const;
  // True for null, no digits, or digits that are all zero.
  bool IsZeroDigits(const ExtNumber* number) const;
  // IsZeroDigits, or equal to zero by Compare (every number of sign 0).
  bool IsZero(const ExtNumber* number) const;
  // The integer digits with the sign, fraction and exponent ignored; clamped
  // to the int32 range. Null gives 0.
  int32_t ToInt(const ExtNumber* number) const;
  int64_t IntegerValue(const ExtNumber* number) const;
  // Stores `digit` at `index` of the integer (or fraction) part, growing the
  // part to index + 1 digits. A digit outside 0..base-1 raises softerror and
  // changes nothing; a negative index raises std::out_of_range.
  void SetDigit(ExtNumber* number, int32_t index, ExtDigit digit, bool inFraction) const;
  // Plausibility of every field of a record.
  bool IsValid(const ExtNumber* number) const;

  // ---- Values of the number model (extnum/number_model_values.cpp) -----------

  // Changes the sign of a number-model value in place, by its kind; an integer
  // in the member of its own width.
  void NegateNumber(XNumber* number) const;
  // A new number-model value of the same kind and the opposite sign.
  std::unique_ptr<XNumber> NegatedNumber(const XNumber* number) const;

  // ---- Script values (script/values/variable_conversions.cpp) -------------------

  // A new number of a number value (its number in the library's digit
  // setting) or of a text value (read by FromText in the library's digit
  // setting). Any other value stores error code 8 and gives null.
  std::unique_ptr<ExtNumber> FromVariable(const XVariable* value) const;
  // A number value's double, a text read as a decimal double; any other value
  // stores error code 8 and gives 0.0.
  double VariableToDouble(const XVariable* value) const;

  // ---- Comparison -------------------------------------------------------------

  // Orders two numbers by value (sign, order of magnitude, digits); null
  // counts as zero, as does a number of sign 0 or with all digits zero. Both
  // are taken to be in the same base. Neither is changed.
  ExtNumberCompare Compare(const ExtNumber* first, const ExtNumber* second) const;

  // ---- Exponent alignment and point moving -------------------------------------

  // Moves the point `places` places (above 0 right, below 0 left) in place. With
  // `adjustExponent` the exponent changes by -places so the value stays;
  // without it the value is multiplied by base^places.
  void MoveMantissa(ExtNumber* number, int32_t places, bool adjustExponent) const;
  // The same with the places given as a number (its integer value).
  void MoveMantissaExt(ExtNumber* number, const ExtNumber* places, bool adjustExponent) const;
  // Brings the exponents of a and b into the shape the operation needs, then
  // cuts both fractions to the operation's precision setting.
  void ChangeMantissas(ExtNumber* a, ExtNumber* b, int32_t operation) const;
  // For a shift other than 0: moves the point by `shift` keeping the value
  // (the number gets an exponent), then normalises. `flag` has no effect.
  void SetNormalMantissa(ExtNumber* number, int32_t shift, bool flag = false) const;
  // Keeps the first n fraction digits, no rounding; n = 0 or n >= rightL
  // changes nothing. Always true.
  bool TruncateFraction(ExtNumber* number, uint64_t n) const;
  // leftL when there are integer digits, else CountZerosAtPoint.
  int32_t LeadingDigitPosition(const ExtNumber* number) const;

  // ---- Digit arrays and power-of-base numbers -----------------------------------

  // lastInteger: index of the last non-zero integer digit, -1 when none.
  // Otherwise: index of the first non-zero fraction digit, rightL when all are
  // zero, -1 without fraction digits.
  int32_t FindNonZeroDigit(const ExtNumber* number, bool lastInteger) const;
  bool AllDigitsZero(const ExtNumber* number) const;
  // Pure integer: its trailing zero digits; pure fraction: minus the index of
  // its first non-zero digit (0 when all are zero); otherwise 0.
  int32_t CountZerosAtPoint(const ExtNumber* number) const;
  // Counts of 0 or less do nothing; counts beyond either array raise
  // std::out_of_range.
  void CopyDigits(std::span<ExtDigit> target, std::span<const ExtDigit> source,
                  int32_t count) const;
  void FillDigits(std::span<ExtDigit> target, int32_t value, int32_t count) const;
  void ReverseDigits(std::span<ExtDigit> array, int32_t count) const;
  // The digits of value, most significant first; 0 or below gives none.
  DigitArray IntToDigitArray(int32_t value, int32_t baseCode, int32_t& count) const;
  // Removes n digits of one part: next to the point (nearPoint) or at the far
  // end. n = 0 or n = the part's count changes nothing; n outside 0..count
  // raises std::out_of_range.
  void CutDigits(ExtNumber* number, int32_t n, bool inFraction, bool nearPoint) const;
  // Lengthens one part (0 the fraction, 1 the integer digits) by n zeros, at
  // its end or, with atFront, before its digits.
  void PadZeros(ExtNumber* number, uint64_t n, int32_t part, bool atFront) const;
  // The same for a bare array of `count` cells; the caller updates its count.
  void PadDigitArray(DigitArray& array, uint64_t count, uint64_t n, bool atFront) const;
  // Writes a zero into the cell after the last fraction digit; the array must
  // have that cell (std::out_of_range otherwise).
  void AppendFractionZero(ExtNumber* number) const;
  // base^(n-1): a 1 followed by n - 1 zeros (no digits for n = 0). `kind` is the
  // exponent kind of the result for n >= 2 (0: the mantissaType setting).
  std::unique_ptr<ExtNumber> BasePower(uint64_t n, int32_t baseCode, int32_t kind) const;
  // The integer digits followed by n zeros, sign 1, no fraction or exponent.
  std::unique_ptr<ExtNumber> AppendZeros(const ExtNumber* number, uint64_t n,
                                         int32_t baseCode) const;
  // base^-(n+1): n zero fraction digits, then a 1.
  std::unique_ptr<ExtNumber> BaseFraction(uint64_t n, int32_t baseCode, int32_t flag) const;
  // A copy of the number's exact fraction; null when it has none.
  std::unique_ptr<ExtFraction> CopyFraction(const ExtNumber* number) const;
  void ReverseParts(ExtNumber* number, bool exchange) const;
  void ClearDigits(ExtNumber* number) const;
  bool HasOwnFraction(const ExtNumber* number) const;
  bool AppendDigits(ExtNumber* number, const ExtNumber* other) const;
  std::unique_ptr<ExtNumber> IntegerDigitsCopy(const ExtNumber* number) const;
  // '0' plus the low byte of each of the first `count` cells.
  std::string DigitsToText(std::span<const ExtDigit> digits, int32_t count) const;
  template <class... Args>
  bool AlwaysTrue(const Args&...) const noexcept {
    return true;
  }
};

// The operation set that the extreme numbers compute their digits with. It
// keeps no state; the library holds one of its own (XFuncLib::numberOps).
const ExtNumberOperation& NumberOps();

// The text of a whole decimal number of more than `plainDigits` digits, as
// numbers are shown: its first digit, the point and the next digits without
// the trailing zeros of all of them, at most `fractionDigits` (0: all), then
// the exponent ("-1.2345E+9"). The digits are written once, straight into
// the text, from the kernels' form while the cells are still to be written.
// False, and `text` as it was, for a number of another shape (a fraction,
// an exponent, another base, fixed digits, no more than `plainDigits`
// digits). `fractionDigits` is asked for with the number's digit count.
bool ExponentTextOfWhole(const ExtNumber& number, uint64_t plainDigits,
                         FunctionRef<uint64_t(uint64_t digitCount)> fractionDigits, std::string& text);

// The text of a decimal number without exponent that is shown as it stands:
// at most `plainDigits` integer digits, or none and at most `plainZeros` zeros
// before the first fraction digit. The fraction is cut to `fractionDigits`
// digits (0: all), its trailing zeros kept: "-12.5", "0.00123". Written
// straight from the cells; false, and `text` as it was, for another number.
bool PlainTextOfNumber(const ExtNumber& number, uint64_t plainDigits, uint64_t plainZeros, uint64_t fractionDigits,
                       std::string& text);

}  // namespace orbenta
