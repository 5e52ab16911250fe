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
// conversions: number/number_conversion.cpp.

#include <cstdint>
#include <memory>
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
  // double becomes its ceiling. Integers and fractions stay. An extreme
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

}  // namespace orbenta
