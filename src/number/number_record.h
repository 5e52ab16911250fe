#pragma once

// XNumber: the numeric value of the script language. One record holds a number
// of one of four kinds (XNumberType): a machine integer of one of six widths,
// a double, an exact fraction or an extreme number.
//
// The integer value of an integer number is the member that `intType` names,
// read with that member's width and signedness; the other five integer members
// carry no meaning and may hold values of earlier states.
//
// A number owns its fraction, its extreme number and the result of the last
// operator applied to it. `fraction` and `xtNumber` may be left over from an
// earlier kind until the kind changes through ChangeType or AssignNumber.
//
// Record and in-place operations: number/number_record.cpp. Assignment and
// conversions: number/number_conversion.cpp. Overflow pre-check, operation
// dispatch, comparison and operators: the files named at their sections below.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "number/int_fraction.h"
#include "number/number_codes.h"
#include "runtime/cx_allocator.h"

namespace orbenta {

class ExtNumber;

class XNumber : public CXAllocator {
 public:
  // The integer 0 of width int.
  XNumber();
  // A new number assigned from `other` (AssignNumber): kind, width and value,
  // the fraction and the extreme number as copies of their own. The result
  // and the two flags are not copied.
  XNumber(const XNumber& other);
  ~XNumber();

  // Releases the result of the last operator.
  void FreeResult();

  // A debug description: the kind, iNumber, fNumber and the low 32 bits of
  // the xtNumber address, separated by CR LF.
  std::string Dump() const;

  // Changes the sign in place: an integer in its own width (unsigned widths
  // and the smallest signed value wrap), a double by its sign bit (0.0 gives
  // -0.0), a fraction and an extreme number by their sign.
  void Negate();

  // Cuts the value to its integer part in place, toward zero; with roundUp a
  // double becomes its ceiling and an extreme number is rounded half up to a
  // whole number (XFuncLib::RoundExt). Integers and fractions stay. An extreme
  // number's exponent is applied before the cut (1.2345E2 gives 123); one
  // that is integral by its exponent stays as it is.
  void Truncate(bool roundUp);

  // Converts the value in place to another kind and releases the fraction
  // and extreme number it no longer uses. Returns this number.
  XNumber* ChangeType(XNumberType type);

  // Adds 1 (step 1) or subtracts 1 (step -1) to `number` in place, by its kind
  // (integers wrap in their own width); any other step does nothing.
  static void Step(XNumber& number, int32_t step);

  // The integer value of an integer number, by intType; 0 for a width that is
  // not one of the six.
  __int128 IntegerValue() const;

  // ---- Assignment and conversion --------------------------------------------

  // Makes target's value equal to the source's. `source` addresses a value of
  // the argument kind (a zero-terminated text for kArgText); with isXNumber it
  // is an XNumber whatever the kind says. A text follows the number-text rule:
  // a text of at most 9 characters whose exponent is below 306 becomes an
  // int when its double value is integral and within the int range, else that
  // double; any other text becomes an extreme number.
  //
  // A null target or source raises std::bad_alloc. The new value is built
  // before the target changes: any other failure is shown in a message box
  // titled "Orbenta Error" with its own text, and the target keeps the value
  // it had.
  static void AssignNumber(XNumber* target, const void* source, XNumberArgKind kind, bool isXNumber);

  // A new extreme number of the value, in the library's digit setting, without
  // the exponent form that the mantissa setting asks for. Null for a kind or
  // width that is not one of the known ones.
  std::unique_ptr<ExtNumber> MakeExtNumber() const;
  // Sets `number` to the value, then gives it the exponent form of the
  // library's mantissa setting. Nothing happens while the run is being stopped.
  void ToExtNumber(ExtNumber& number) const;

  // The value as a 32-bit int: an integer's low 32 bits, a double truncated
  // toward zero (INT_MIN when out of range or NaN), a fraction's signed whole
  // part, an extreme number's integer value. Unknown kinds leave `out` as it is.
  void ToInt(int32_t& out) const;
  // The value used as an index, a size or a count: its whole part (cut toward
  // zero) when that lies in the int range; none for a value beyond it, a NaN,
  // an infinity or an unknown kind. Scripts meet an error where ToInt would
  // have wrapped or clamped.
  std::optional<int32_t> ToFittingInt() const;
  // The same 32 bits, unsigned: an integer's low 32 bits, other kinds as ToInt.
  void ToUInt(uint32_t& out) const;
  void ToLong(int32_t& out) const;
  void ToULong(uint32_t& out) const;
  // An integer in full (signed widths sign-extended, unsigned zero-extended,
  // the bits of ui64Number as they are); other kinds as ToInt, sign-extended.
  void ToInt64(int64_t& out) const;
  // The value as a double; unknown kinds leave `out` as it is.
  void ToDouble(double& out) const;
  // Sets `out` to the value as an exact fraction (zero for an unknown kind).
  // An integer outside -2147483647..2147483647, or another value outside the
  // fraction's range, does not fit: `out` becomes zero with its overflow flag
  // set and the answer is false, so that the caller can apply its overflow
  // policy instead of computing with a cut value.
  bool ToFraction(IntFraction& out) const;

  // Sets `text` to the value as scripts show it: an integer in decimal in its
  // own width; a double or an extreme number as an extreme number's text,
  // with one integer digit and an exponent beyond five integer digits, a pure
  // fraction with more than seven leading zeros shifted behind the point, the
  // fraction cut (not rounded) to OutputDigitExact digits; a fraction by its
  // double, written out in full. An infinite or undefined double gives its
  // double text ("1.#INF"). While the run is being stopped the text is left
  // empty and the answer is false.
  bool GetValue(std::string& text) const;

  // ---- Overflow pre-check and operation dispatch -------------------------------
  // (number/overflow_precheck.cpp, number/calculate_number.cpp)

  // Whether `operation` (an XNumberOperation truncated toward zero: 1 add, -1
  // subtract, 2 multiply, -2 divide; other codes are not tested) on a and b
  // leaves the range of their types. Two integers that do not fit 32 bits are
  // widened in place to 64 bits, same values, and tested again; only a 64-bit
  // overflow is reported. Null raises std::bad_alloc.
  static XNumberMathError check_overflow(XNumber* a, XNumber* b, int32_t operation);

  // Computes `left` op `right` into `resultSlot`: picks the result's kind and
  // width, does the operation in machine integers, doubles, exact fractions or
  // extreme numbers, and applies the overflow settings to a math error.
  // `right` addresses a value of `argKind` (an XNumber, which must be
  // modifiable, when isXNumber is set). The operands may be widened in place
  // (check_overflow). A failure other than std::bad_alloc leaves the error
  // value (an integer zero with `marked` set) in the slot and is reported to
  // the script-error reporter with its own text; the slot always holds a
  // complete number afterwards.
  static void CalculateNumber(std::unique_ptr<XNumber>& resultSlot, XNumber* left, const void* right,
                       XNumberArgKind argKind, double operation, bool isXNumber);

  // ---- Comparison (number/number_compare.cpp) ----------------------------------
  //
  // `code` is an XNumberCompare code. Values compare exactly across integer
  // widths, fractions and extreme numbers; a double meets an integer as the
  // integer's double. Null operands raise std::bad_alloc.

  static bool CompareNumber(const XNumber* left, const void* right, XNumberArgKind argKind, double code,
                            bool isXNumber);
  static bool CompareWithInt(const XNumber& left, int32_t value, double code);
  static bool CompareWithDouble(const XNumber& left, double value, double code);
  static bool CompareWithFraction(const XNumber& left, const IntFraction* value, double code);
  static bool CompareWithExtNumber(const XNumber& left, const ExtNumber* value, double code);

  // ---- Arithmetic operators (number/number_operators.cpp) -----------------------
  //
  // The two-operand operators and the unary minus keep their answer in
  // `result`, replacing the previous one only after the new one is computed
  // (so the right operand may be that previous result), and return it; copy it
  // out before the next operator on this number. While the run is being
  // stopped they return this number itself and compute nothing; when the stop
  // comes during the operation the answer is the integer zero (operator% with
  // a fraction and operator^ with an int keep what was computed).
  // operator+ with an unsigned int, XLong or XULong adds its 32 bits as an int.

  XNumber* operator+(const IntFraction& right);
  XNumber* operator+(const ExtNumber& right);
  XNumber* operator+(XNumber& right);
  XNumber* operator+(int32_t right);
  XNumber* operator+(double right);
  XNumber* operator+(uint32_t right);
  XNumber* operator+(XLong right);
  XNumber* operator+(XULong right);
  XNumber* operator-(const IntFraction& right);
  XNumber* operator-(const ExtNumber& right);
  XNumber* operator-(XNumber& right);
  XNumber* operator-(int32_t right);
  XNumber* operator-(double right);
  XNumber* operator*(const IntFraction& right);
  XNumber* operator*(const ExtNumber& right);
  XNumber* operator*(XNumber& right);
  XNumber* operator*(int32_t right);
  XNumber* operator*(double right);
  XNumber* operator/(const IntFraction& right);
  XNumber* operator/(const ExtNumber& right);
  XNumber* operator/(XNumber& right);
  XNumber* operator/(int32_t right);
  XNumber* operator/(double right);
  XNumber* operator%(const IntFraction& right);
  XNumber* operator%(const ExtNumber& right);
  XNumber* operator%(XNumber& right);
  XNumber* operator%(int32_t right);
  XNumber* operator%(double right);
  // Power.
  XNumber* operator^(const IntFraction& right);
  XNumber* operator^(const ExtNumber& right);
  XNumber* operator^(XNumber& right);
  XNumber* operator^(int32_t right);
  XNumber* operator^(double right);

  // The negated value as the new result.
  XNumber* operator-();
  // Step the value by +1 or -1 in place (XNumber::Step) and return an
  // independent copy of the new value; the stop flag is not read.
  XNumber operator++();
  XNumber operator--();

  // Compound forms: this = this op right, returning this number. While the
  // run is being stopped, when the stop comes during the operation, or when
  // the operation gave no answer (an error was reported), this number keeps
  // its value. `result` is empty afterwards.
  XNumber& operator+=(const IntFraction& right);
  XNumber& operator+=(const ExtNumber& right);
  XNumber& operator+=(XNumber& right);
  XNumber& operator+=(int32_t right);
  XNumber& operator+=(double right);
  XNumber& operator-=(const IntFraction& right);
  XNumber& operator-=(const ExtNumber& right);
  XNumber& operator-=(XNumber& right);
  XNumber& operator-=(int32_t right);
  XNumber& operator-=(double right);
  XNumber& operator*=(const IntFraction& right);
  XNumber& operator*=(const ExtNumber& right);
  XNumber& operator*=(XNumber& right);
  XNumber& operator*=(int32_t right);
  XNumber& operator*=(double right);
  XNumber& operator/=(const IntFraction& right);
  XNumber& operator/=(const ExtNumber& right);
  XNumber& operator/=(XNumber& right);
  XNumber& operator/=(int32_t right);
  XNumber& operator/=(double right);
  XNumber& operator%=(const IntFraction& right);
  XNumber& operator%=(const ExtNumber& right);
  XNumber& operator%=(XNumber& right);
  XNumber& operator%=(int32_t right);
  XNumber& operator%=(double right);
  XNumber& operator^=(const IntFraction& right);
  XNumber& operator^=(const ExtNumber& right);
  XNumber& operator^=(XNumber& right);
  XNumber& operator^=(int32_t right);
  XNumber& operator^=(double right);

  // A new number holding `other` with the opposite sign (an integer in its own
  // width, a double by its sign bit). `other` is not changed.
  static std::unique_ptr<XNumber> NegatedCopy(const XNumber& other);

  // ---- Comparison, logical, bitwise and assignment operators --------------------
  // (number/number_logic_operators.cpp)
  //
  // While the run is being stopped comparisons and logical operators answer
  // false (operator!= too), and bitwise operators and assignments leave this
  // number as it is.

  bool operator>(const IntFraction& right) const;
  bool operator>(const ExtNumber& right) const;
  bool operator>(const XNumber& right) const;
  bool operator>(int32_t right) const;
  bool operator>(double right) const;
  bool operator<(const IntFraction& right) const;
  bool operator<(const ExtNumber& right) const;
  bool operator<(const XNumber& right) const;
  bool operator<(int32_t right) const;
  bool operator<(double right) const;
  bool operator>=(const IntFraction& right) const;
  bool operator>=(const ExtNumber& right) const;
  bool operator>=(const XNumber& right) const;
  bool operator>=(int32_t right) const;
  bool operator>=(double right) const;
  bool operator<=(const IntFraction& right) const;
  bool operator<=(const ExtNumber& right) const;
  bool operator<=(const XNumber& right) const;
  bool operator<=(int32_t right) const;
  bool operator<=(double right) const;
  bool operator==(const IntFraction& right) const;
  bool operator==(const ExtNumber& right) const;
  bool operator==(const XNumber& right) const;
  bool operator==(int32_t right) const;
  bool operator==(double right) const;
  bool operator!=(const IntFraction& right) const;
  bool operator!=(const ExtNumber& right) const;
  bool operator!=(const XNumber& right) const;
  bool operator!=(int32_t right) const;
  bool operator!=(double right) const;

  // True when the value is zero (-0.0 is zero, NaN is not).
  bool operator!() const;

  // Truth of both (or either) values: not zero; a NaN is true; a text is true
  // when it is not null, an empty one too. A number of an unknown kind makes
  // the answer false.
  bool operator&&(const XNumber& right) const;
  bool operator&&(const IntFraction& right) const;
  bool operator&&(const ExtNumber& right) const;
  bool operator&&(int32_t right) const;
  bool operator&&(double right) const;
  bool operator&&(const char* right) const;
  bool operator||(const XNumber& right) const;
  bool operator||(const IntFraction& right) const;
  bool operator||(const ExtNumber& right) const;
  bool operator||(int32_t right) const;
  bool operator||(double right) const;
  bool operator||(const char* right) const;

  // Bitwise and / or into this number: an integer in its own width with the
  // other value converted to it; a double through truncated 32-bit ints, kept
  // as a double; a fraction only with a fraction, field by field; an extreme
  // number, or an extreme right operand, changes nothing. A char counts as a
  // signed byte.
  XNumber& operator&(const IntFraction& right);
  XNumber& operator&(const ExtNumber& right);
  XNumber& operator&(const XNumber& right);
  XNumber& operator&(int32_t right);
  XNumber& operator&(double right);
  XNumber& operator&(const char& right);
  XNumber& operator|(const IntFraction& right);
  XNumber& operator|(const ExtNumber& right);
  XNumber& operator|(const XNumber& right);
  XNumber& operator|(int32_t right);
  XNumber& operator|(double right);
  XNumber& operator|(const char& right);

  // Assignments through AssignNumber.
  XNumber& operator=(const IntFraction& value);
  XNumber& operator=(const ExtNumber& value);
  XNumber& operator=(const XNumber& value);
  XNumber& operator=(int32_t value);
  XNumber& operator=(double value);
  XNumber& operator=(const char* text);
  // Direct assignments: the value goes into the member of its width, the
  // kind becomes integer; a fraction or extreme number held before stays owned
  // until the next AssignNumber. An unsigned 64-bit value keeps its low 32
  // bits as an unsigned int.
  XNumber& operator=(uint32_t value);
  XNumber& operator=(XLong value);
  XNumber& operator=(XULong value);
  XNumber& operator=(uint64_t value);

  // ---- Fields ------------------------------------------------------------------

  std::unique_ptr<XNumber> result;  // the result of the last operator; owned
  XNumberType kind = __xnIntNumber;
  int32_t iNumber = 0;      // width int
  uint32_t uiNumber = 0;    // width unsigned int
  int32_t lNumber = 0;      // width long
  uint32_t ulNumber = 0;    // width unsigned long
  int64_t i64Number = 0;    // width __int64
  uint64_t ui64Number = 0;  // width unsigned __int64
  double fNumber = 0.0;
  int32_t intType = kIntTypeInt;         // XNumberIntType of an integer
  std::unique_ptr<IntFraction> fraction;  // value of kind __xnIntFraction
  std::unique_ptr<ExtNumber> xtNumber;    // value of kind __xnExtNumber
  // Set on an operand: any math error of an operation with it counts as a
  // double overflow, so the double-overflow setting decides.
  uint8_t extremeOnOverflow = 0;
  uint8_t marked = 0;  // set on some values (the shared error value); read by nobody
};

// ---- Per-number precisions (number/number_conversion.cpp) ---------------------------
//
// An extreme number may carry its own division, root and logarithm digits
// (setexact). Copies of a number carry them, and a value computed from numbers
// carries, field by field, the larger of theirs: a number keeps the digits it
// asked for through assignments, arguments, returns and arithmetic.

// The division, root and logarithm digits a number carries; 0 for none.
struct ExactDigits {
  int32_t division = 0;
  int32_t root = 0;
  int32_t logarithm = 0;

  // Each field raised to `other`'s where that is larger.
  void Raise(const ExactDigits& other);
  // The largest of the three, at least 0.
  int32_t Largest() const;
};

// What `number` carries: zeros unless it is an extreme number.
ExactDigits ExactDigitsOf(const XNumber& number);
// Raises each precision of an extreme `number` to `digits`' where that is
// larger; other kinds carry none and stay as they are.
void CarryLargerPrecisions(XNumber& number, const ExactDigits& digits);

}  // namespace orbenta
