// The operators of a number that compute no new number: comparisons, logical
// not, and and or, bitwise and and or, and the assignments.

#include <functional>
#include <new>
#include <optional>

#include "number/integer_values.h"
#include "number/number_record.h"
#include "runtime/double_to_int.h"
#include "runtime/run_control.h"

namespace orbenta {

using namespace number_detail;

namespace {

// ---- Comparisons and truth -------------------------------------------------------------

bool Compare(const XNumber& left, const void* right, XNumberArgKind kind, double code) {
  // While a stop is requested every comparison answers false, so `a == b` and `a != b` can both be
  // false at once. No caller may take a false answer as proof that the opposite relation holds.
  if (RunStopRequested()) return false;
  // `right` travels as an untyped pointer and `kind` tells what it points to, so the two must
  // agree. The last argument follows from the kind and is true just for an XNumber on the right.
  return XNumber::CompareNumber(&left, right, kind, code, kind == kArgXNumber);
}

// True when the value is not zero; none for a number of an unknown kind.
std::optional<bool> TruthOf(const XNumber& number) {
  // The range test relies on the order of the kind constants: a new kind must lie between these
  // two, or its truth counts as unknown and both && and || answer false for it.
  if (number.kind < __xnIntNumber || number.kind > __xnExtNumber) return std::nullopt;
  // The zero test concerns the left number alone, which is why the right pointer can be null.
  return !XNumber::CompareNumber(&number, nullptr, kArgXNumber, XNumberCompare::kIsZero, true);
}

// Either part is enough: 0 3/4 is true through its numerator, 0 0/5 is false. Denominator and sign
// are not looked at.
bool TruthOf(const IntFraction& fraction) { return fraction.whole != 0 || fraction.numerator != 0; }

bool TruthOf(const ExtNumber& number) {
  // A default-constructed number is the integer zero, so being different from it means true.
  const XNumber zero;
  return XNumber::CompareWithExtNumber(zero, &number, XNumberCompare::kNotEqual);
}

// A plain bool passed here becomes a present optional, so the overloads with int, double or text
// on the right share these two helpers with those that may have no answer.
bool Both(std::optional<bool> left, std::optional<bool> right) { return left && right && *left && *right; }
// Both truths must be known: an unknown left side gives false even when the right side is true.
bool Either(std::optional<bool> left, std::optional<bool> right) { return left && right && (*left || *right); }

// ---- Bitwise operators ----------------------------------------------------------------------

using BitOperation = std::function<Int128(Int128, Int128)>;

// The operations work on 128 bits so that one pair serves every integer width. A negative operand
// is sign-extended on the way in, and the callers narrow the outcome again.
const BitOperation kAnd = [](Int128 a, Int128 b) { return a & b; };
const BitOperation kOr = [](Int128 a, Int128 b) { return a | b; };

// An integer number's value combined with v in its own width.
void CombineInteger(XNumber& number, Int128 v, const BitOperation& op) {
  const int32_t type = number.intType;
  // A number with an unrecognized integer type is left untouched, before any conversion is tried
  // with that type.
  if (!IsKnownIntType(type)) return;
  // Both operands are brought to the number's own type before they are combined, and the outcome
  // is stored under that same type, so the operator never widens the number: 6 & 3 stores 2, 6 | 3
  // stores 7.
  StoreIntegerValue(number, type, op(ConvertToIntType(number.IntegerValue(), type), ConvertToIntType(v, type)));
}

// A double number as its truncated int combined with v, kept as a double.
void CombineDouble(XNumber& number, int32_t v, const BitOperation& op) {
  // The fraction digits are lost whatever v is: 6.7 & 3 becomes 6 & 3 and is stored as 2.0, and
  // even 6.7 | 0 leaves 6.0.
  number.fNumber = static_cast<double>(static_cast<int32_t>(op(DoubleToInt32(number.fNumber), v)));
}

// The right operand as an int (also a character): integers and doubles change.
void CombineWithInt(XNumber& left, int32_t v, const BitOperation& op) {
  // A fraction or an extreme number on the left matches neither test and stays as it was.
  if (left.kind == __xnIntNumber) CombineInteger(left, v, op);
  if (left.kind == __xnDoubleNumber) CombineDouble(left, v, op);
}

void CombineWithDouble(XNumber& left, double x, const BitOperation& op) {
  // The right side is truncated before the left kind is considered, so 12 & 10.9 is worked out as
  // 12 & 10 and gives 8.
  CombineWithInt(left, DoubleToInt32(x), op);
}

void CombineWithFraction(XNumber& left, const IntFraction& f, const BitOperation& op) {
  switch (left.kind) {
    case __xnIntNumber:
      // An integer on the left meets only the whole part; the numerator, denominator and sign of
      // the fraction have no influence.
      CombineInteger(left, f.whole, op);
      break;
    case __xnDoubleNumber:
      // A double on the left meets the value of the entire fraction, truncated to an int, and not
      // the `whole` field as an integer does.
      CombineDouble(left, DoubleToInt32(f.ToDouble()), op);
      break;
    case __xnIntFraction: {
      // A number can be of the fraction kind without holding a fraction object, so the pointer is
      // tested before it is followed.
      if (!left.fraction) throw std::bad_alloc();
      IntFraction& own = *left.fraction;
      // The four fields are combined one by one, not as a value, and nothing is reduced
      // afterwards: 2 3/4 | 3 1/2 has whole 2|3 = 3, numerator 3|1 = 3 and denominator 4|2 = 6.
      own.whole = static_cast<int32_t>(op(own.whole, f.whole));
      own.numerator = static_cast<int32_t>(op(own.numerator, f.numerator));
      own.denominator = static_cast<int32_t>(op(own.denominator, f.denominator));
      own.sign = static_cast<int32_t>(op(own.sign, f.sign));
      break;
    }
    default:
      break;
  }
}

XNumber& Bitwise(XNumber& left, const XNumber& right, const BitOperation& op) {
  // The test comes before the right operand is read, so during a stop not even a missing fraction
  // raises an exception.
  if (RunStopRequested()) return left;
  switch (right.kind) {
    case __xnIntNumber: {
      // An integer on the right is always read as an int, whatever its own integer type. The start
      // value keeps v defined should ToInt not set it.
      int32_t v = 0;
      right.ToInt(v);
      CombineWithInt(left, v, op);
      break;
    }
    case __xnDoubleNumber:
      CombineWithDouble(left, right.fNumber, op);
      break;
    case __xnIntFraction:
      // This is tested whatever the left kind is, so a missing right fraction throws even where
      // the left operand would not have changed.
      if (!right.fraction) throw std::bad_alloc();
      CombineWithFraction(left, *right.fraction, op);
      break;
    default:
      break;  // an extreme right operand changes nothing
  }
  return left;
}

// ---- Assignments ------------------------------------------------------------------------------

XNumber& Assign(XNumber& target, const void* source, XNumberArgKind kind) {
  // During a stop the assignment is dropped and the target keeps its old value; the caller gets
  // the same reference either way.
  if (!RunStopRequested()) XNumber::AssignNumber(&target, source, kind, kind == kArgXNumber);
  return target;
}

XNumber& AssignInteger(XNumber& target, int32_t type, Int128 value) {
  if (RunStopRequested()) return target;
  StoreIntegerValue(target, type, value);
  // The kind is set after the value is stored, so a target that held a double or a fraction is
  // read as an integer from here on.
  target.kind = __xnIntNumber;
  return target;
}

}  // namespace

// ---- Comparisons --------------------------------------------------------------------------------

bool XNumber::operator>(const IntFraction& right) const {
  return Compare(*this, &right, kArgFraction, XNumberCompare::kGreater);
}
bool XNumber::operator>(const ExtNumber& right) const {
  return Compare(*this, &right, kArgExtNumber, XNumberCompare::kGreater);
}
bool XNumber::operator>(const XNumber& right) const {
  return Compare(*this, &right, kArgXNumber, XNumberCompare::kGreater);
}
// `right` is a by-value parameter, so its address is good only until this call returns; the
// comparison must not keep it.
bool XNumber::operator>(int32_t right) const { return Compare(*this, &right, kArgInt, XNumberCompare::kGreater); }
bool XNumber::operator>(double right) const { return Compare(*this, &right, kArgDouble, XNumberCompare::kGreater); }

bool XNumber::operator<(const IntFraction& right) const {
  return Compare(*this, &right, kArgFraction, XNumberCompare::kLess);
}
bool XNumber::operator<(const ExtNumber& right) const {
  return Compare(*this, &right, kArgExtNumber, XNumberCompare::kLess);
}
bool XNumber::operator<(const XNumber& right) const {
  return Compare(*this, &right, kArgXNumber, XNumberCompare::kLess);
}
bool XNumber::operator<(int32_t right) const { return Compare(*this, &right, kArgInt, XNumberCompare::kLess); }
bool XNumber::operator<(double right) const { return Compare(*this, &right, kArgDouble, XNumberCompare::kLess); }

// This asks for its own comparison code and does not negate operator<, because a negated answer
// would turn true during a stop.
bool XNumber::operator>=(const IntFraction& right) const {
  return Compare(*this, &right, kArgFraction, XNumberCompare::kGreaterOrEqual);
}
bool XNumber::operator>=(const ExtNumber& right) const {
  return Compare(*this, &right, kArgExtNumber, XNumberCompare::kGreaterOrEqual);
}
bool XNumber::operator>=(const XNumber& right) const {
  return Compare(*this, &right, kArgXNumber, XNumberCompare::kGreaterOrEqual);
}
bool XNumber::operator>=(int32_t right) const {
  return Compare(*this, &right, kArgInt, XNumberCompare::kGreaterOrEqual);
}
bool XNumber::operator>=(double right) const {
  return Compare(*this, &right, kArgDouble, XNumberCompare::kGreaterOrEqual);
}

bool XNumber::operator<=(const IntFraction& right) const {
  return Compare(*this, &right, kArgFraction, XNumberCompare::kLessOrEqual);
}
bool XNumber::operator<=(const ExtNumber& right) const {
  return Compare(*this, &right, kArgExtNumber, XNumberCompare::kLessOrEqual);
}
bool XNumber::operator<=(const XNumber& right) const {
  return Compare(*this, &right, kArgXNumber, XNumberCompare::kLessOrEqual);
}
bool XNumber::operator<=(int32_t right) const {
  return Compare(*this, &right, kArgInt, XNumberCompare::kLessOrEqual);
}
bool XNumber::operator<=(double right) const {
  return Compare(*this, &right, kArgDouble, XNumberCompare::kLessOrEqual);
}

bool XNumber::operator==(const IntFraction& right) const {
  return Compare(*this, &right, kArgFraction, XNumberCompare::kEqual);
}
bool XNumber::operator==(const ExtNumber& right) const {
  return Compare(*this, &right, kArgExtNumber, XNumberCompare::kEqual);
}
bool XNumber::operator==(const XNumber& right) const {
  return Compare(*this, &right, kArgXNumber, XNumberCompare::kEqual);
}
bool XNumber::operator==(int32_t right) const { return Compare(*this, &right, kArgInt, XNumberCompare::kEqual); }
bool XNumber::operator==(double right) const { return Compare(*this, &right, kArgDouble, XNumberCompare::kEqual); }

// Inequality is not written as !(a == b) either: during a stop both must be false.
bool XNumber::operator!=(const IntFraction& right) const {
  return Compare(*this, &right, kArgFraction, XNumberCompare::kNotEqual);
}
bool XNumber::operator!=(const ExtNumber& right) const {
  return Compare(*this, &right, kArgExtNumber, XNumberCompare::kNotEqual);
}
bool XNumber::operator!=(const XNumber& right) const {
  return Compare(*this, &right, kArgXNumber, XNumberCompare::kNotEqual);
}
bool XNumber::operator!=(int32_t right) const {
  return Compare(*this, &right, kArgInt, XNumberCompare::kNotEqual);
}
bool XNumber::operator!=(double right) const {
  return Compare(*this, &right, kArgDouble, XNumberCompare::kNotEqual);
}

// ---- Logical operators ---------------------------------------------------------------------------

bool XNumber::operator!() const {
  if (RunStopRequested()) return false;
  // The kind is not checked first, as TruthOf does, so a number of unknown kind goes straight to
  // CompareNumber.
  return CompareNumber(this, nullptr, kArgXNumber, XNumberCompare::kIsZero, true);
}

// An overloaded && does not short-circuit: the right operand expression is evaluated even when the
// left number is zero. Only the stop test in front can skip the two truth tests.
bool XNumber::operator&&(const XNumber& right) const {
  return !RunStopRequested() && Both(TruthOf(*this), TruthOf(right));
}
bool XNumber::operator&&(const IntFraction& right) const {
  return !RunStopRequested() && Both(TruthOf(*this), TruthOf(right));
}
bool XNumber::operator&&(const ExtNumber& right) const {
  return !RunStopRequested() && Both(TruthOf(*this), TruthOf(right));
}
bool XNumber::operator&&(int32_t right) const {
  return !RunStopRequested() && Both(TruthOf(*this), right != 0);
}
bool XNumber::operator&&(double right) const {
  // The double is compared as it is, without truncation, so 0.5 is true here although the bitwise
  // operators read it as 0. NaN differs from 0.0 and is true as well.
  return !RunStopRequested() && Both(TruthOf(*this), right != 0.0);
}
bool XNumber::operator&&(const char* right) const {
  // Only the pointer counts, not the characters: the text "0" is true, and null alone is false.
  return !RunStopRequested() && Both(TruthOf(*this), right != nullptr);
}

// As with &&, both operands are evaluated, so a nonzero left number does not spare the caller the
// work of the right one.
bool XNumber::operator||(const XNumber& right) const {
  return !RunStopRequested() && Either(TruthOf(*this), TruthOf(right));
}
bool XNumber::operator||(const IntFraction& right) const {
  return !RunStopRequested() && Either(TruthOf(*this), TruthOf(right));
}
bool XNumber::operator||(const ExtNumber& right) const {
  return !RunStopRequested() && Either(TruthOf(*this), TruthOf(right));
}
bool XNumber::operator||(int32_t right) const {
  return !RunStopRequested() && Either(TruthOf(*this), right != 0);
}
bool XNumber::operator||(double right) const {
  return !RunStopRequested() && Either(TruthOf(*this), right != 0.0);
}
bool XNumber::operator||(const char* right) const {
  return !RunStopRequested() && Either(TruthOf(*this), right != nullptr);
}

// ---- Bitwise operators --------------------------------------------------------------------------

XNumber& XNumber::operator&(const IntFraction& right) {
  // Unlike the arithmetic operators, & and | change the left operand itself and return it, so `a &
  // b` is not free of effects even when its answer is ignored.
  if (!RunStopRequested()) CombineWithFraction(*this, right, kAnd);
  return *this;
}
// An extreme number on the right has no bitwise meaning here, as in Bitwise. With nothing to
// change, no stop test is needed.
XNumber& XNumber::operator&(const ExtNumber&) { return *this; }
XNumber& XNumber::operator&(const XNumber& right) { return Bitwise(*this, right, kAnd); }
XNumber& XNumber::operator&(int32_t right) {
  if (!RunStopRequested()) CombineWithInt(*this, right, kAnd);
  return *this;
}
XNumber& XNumber::operator&(double right) {
  if (!RunStopRequested()) CombineWithDouble(*this, right, kAnd);
  return *this;
}
XNumber& XNumber::operator&(const char& right) {
  // The cast fixes the sign of the character, which differs between platforms for a plain char:
  // byte 0xF0 is read as -16, so 200 & -16 gives 192.
  if (!RunStopRequested()) CombineWithInt(*this, static_cast<int8_t>(right), kAnd);
  return *this;
}

XNumber& XNumber::operator|(const IntFraction& right) {
  if (!RunStopRequested()) CombineWithFraction(*this, right, kOr);
  return *this;
}
XNumber& XNumber::operator|(const ExtNumber&) { return *this; }
XNumber& XNumber::operator|(const XNumber& right) { return Bitwise(*this, right, kOr); }
XNumber& XNumber::operator|(int32_t right) {
  if (!RunStopRequested()) CombineWithInt(*this, right, kOr);
  return *this;
}
XNumber& XNumber::operator|(double right) {
  if (!RunStopRequested()) CombineWithDouble(*this, right, kOr);
  return *this;
}
XNumber& XNumber::operator|(const char& right) {
  // Through the sign extension a character from 0x80 up also sets all the higher bits: 5 | 0x80 is
  // worked out as 5 | -128 and gives -123.
  if (!RunStopRequested()) CombineWithInt(*this, static_cast<int8_t>(right), kOr);
  return *this;
}

// ---- Assignments ----------------------------------------------------------------------------------

XNumber& XNumber::operator=(const IntFraction& value) { return Assign(*this, &value, kArgFraction); }
XNumber& XNumber::operator=(const ExtNumber& value) { return Assign(*this, &value, kArgExtNumber); }
XNumber& XNumber::operator=(const XNumber& value) { return Assign(*this, &value, kArgXNumber); }
XNumber& XNumber::operator=(int32_t value) { return Assign(*this, &value, kArgInt); }
XNumber& XNumber::operator=(double value) { return Assign(*this, &value, kArgDouble); }
// The text pointer itself is handed on, not the address of the parameter as in the overloads
// above.
XNumber& XNumber::operator=(const char* text) { return Assign(*this, text, kArgText); }

// The value widens to 128 bits without a sign, so 4294967295 arrives as that number and not as -1.
XNumber& XNumber::operator=(uint32_t value) { return AssignInteger(*this, kIntTypeUInt, value); }
XNumber& XNumber::operator=(XLong value) { return AssignInteger(*this, kIntTypeLong, value.value); }
XNumber& XNumber::operator=(XULong value) { return AssignInteger(*this, kIntTypeULong, value.value); }
XNumber& XNumber::operator=(uint64_t value) {
  // For example 4294967301, which is 2^32 + 5, is stored as 5.
  return AssignInteger(*this, kIntTypeUInt, static_cast<uint32_t>(value));  // the low 32 bits
}

}  // namespace orbenta
