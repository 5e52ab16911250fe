// Signs, steps by one, zero tests, machine-number values, storing one digit and
// the plausibility test of a record.

#include <limits>
#include <stdexcept>

#include "extnum/exponent_value.h"
#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

bool HasNonZeroIntegerDigit(const ExtNumber& number) { return !AllZero(IntegerDigits(number)); }

// A step by one works on the digits, so an exponent is folded into them first
// (the value stays); otherwise the step would add base^exponent.
void FoldExponentForStep(const ExtNumberOperation& ops, ExtNumber& number) {
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  if (exponent.IsZero()) return;
  if (ops.IsZero(&number)) {
    number.mantissaType = __mantissaNone;
    return;
  }
  const auto places = exponent.ToInt32();
  if (!places) throw std::overflow_error("extreme number: exponent too large to step the number by one");
  ops.MoveMantissa(&number, *places, true);
}

// The number becomes sign × 1; the fraction digits keep their count as zeros.
void MakeUnit(ExtNumber& number, int32_t sign) {
  SetIntegerDigits(number, DigitArray{1});
  for (uint64_t i = 0; i < number.rightL; ++i) number.right[i] = 0;
  number.sign = sign;
}

// |x| + 1 on the integer digits; the fraction is not touched.
void AddOneToMagnitude(ExtNumber& number, int64_t base) {
  IntegerDigits(number);  // checks the count against the array
  if (number.LeftL() == 0) {
    SetIntegerDigits(number, DigitArray{1});
    return;
  }
  int64_t carry = 1;
  for (uint64_t i = number.LeftL(); i-- > 0 && carry != 0;) {
    const int64_t sum = number.Left()[i].value + carry;
    number.MutableLeft()[i] = sum % base;
    carry = sum / base;
  }
  if (carry != 0) {
    DigitArray digits;
    digits.reserve(number.LeftL() + 1);
    digits.push_back(carry);
    Append(digits, IntegerDigits(number));
    SetIntegerDigits(number, std::move(digits));
  }
}

// |x| - 1 on the integer digits, for |x| >= 1. A first digit that becomes 0
// stays (10 - 1 gives 0 9); a result whose digits are all zero becomes zero.
void SubtractOneFromMagnitude(ExtNumber& number, int64_t base) {
  IntegerDigits(number);
  int64_t borrow = 1;
  for (uint64_t i = number.LeftL(); i-- > 0 && borrow != 0;) {
    const int64_t difference = number.Left()[i].value - borrow;
    if (difference < 0) {
      number.MutableLeft()[i] = base - 1;
    } else {
      number.MutableLeft()[i] = difference;
      borrow = 0;
    }
  }
  if (AllZero(IntegerDigits(number)) && AllZero(FractionDigits(number))) {
    number.ClearLeft();
    number.sign = 0;
  }
}

// For 0 < |x| < 1: the fraction becomes 1 - fraction (its count is kept).
void ComplementFraction(ExtNumber& number, int64_t base) {
  FractionDigits(number);
  int64_t borrow = 0;
  for (uint64_t i = number.rightL; i-- > 0;) {
    int64_t digit = 0 - number.right[i].value - borrow;
    borrow = digit < 0 ? 1 : 0;
    if (digit < 0) digit += base;
    number.right[i] = digit;
  }
}

}  // namespace

void ExtNumberOperation::Increment(ExtNumber* number) const {
  ExtNumber& x = Require(number);
  const int64_t base = DigitBase(x.DigitCapacity);
  FoldExponentForStep(*this, x);
  if (IsZero(&x)) {
    MakeUnit(x, 1);
  } else if (x.sign > 0) {
    AddOneToMagnitude(x, base);
  } else if (HasNonZeroIntegerDigit(x)) {
    SubtractOneFromMagnitude(x, base);  // -5 + 1 = -(5 - 1)
  } else {
    ComplementFraction(x, base);  // -0.25 + 1 = 0.75
    x.sign = 1;
  }
}

void ExtNumberOperation::Decrement(ExtNumber* number) const {
  ExtNumber& x = Require(number);
  const int64_t base = DigitBase(x.DigitCapacity);
  FoldExponentForStep(*this, x);
  if (IsZero(&x)) {
    MakeUnit(x, -1);
  } else if (x.sign < 0) {
    AddOneToMagnitude(x, base);
  } else if (HasNonZeroIntegerDigit(x)) {
    SubtractOneFromMagnitude(x, base);
  } else {
    ComplementFraction(x, base);  // 0.25 - 1 = -0.75
    x.sign = -1;
  }
}

void ExtNumberOperation::Negate(ExtNumber* number) const {
  ExtNumber& x = Require(number);
  if (x.sign == 1 || x.sign == -1) {
    x.sign = -x.sign;
    x.error = Negated(x.error);
  }
}

std::unique_ptr<ExtNumber> ExtNumberOperation::NegatedCopy(const ExtNumber* number) const {
  auto copy = Copy(number);
  Negate(copy.get());
  return copy;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::Abs(const ExtNumber* number) const {
  auto copy = Copy(number);
  if (copy->sign == -1) {
    copy->sign = 1;
    copy->error = Negated(copy->error);
  }
  return copy;
}

const char* ExtNumberOperation::SignText(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  if (x.sign == -1) return "-";
  if (x.sign == 1) return "+";
  return "";
}

bool ExtNumberOperation::IsZeroDigits(const ExtNumber* number) const {
  if (!IsValidPointer(number)) return true;
  // A pending number's integer digits are never all zero.
  if (number->CellsPending()) return false;
  if (number->LeftL() == 0 && number->rightL == 0) return true;
  return AllDigitsZero(number);
}

bool ExtNumberOperation::IsZero(const ExtNumber* number) const {
  // Compare finds every number of sign 0 equal to the shared zero.
  return IsZeroDigits(number) || number->sign == 0;
}

int32_t ExtNumberOperation::ToInt(const ExtNumber* number) const {
  if (!IsValidPointer(number) || Compare(number, nullptr) == kExtEqual) return 0;
  const int64_t base = DigitBase(number->DigitCapacity);
  // Accumulated exactly and clamped: an integer part beyond 32 bits gives the
  // nearest int32 value instead of wrapping.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t sum = 0;
  for (const ExtDigit& digit : IntegerDigits(*number)) {
    sum = sum * base + static_cast<uint32_t>(digit.value);
    if (sum > kLimit) sum = kLimit;
  }
  if (number->sign < 0) return static_cast<int32_t>(-sum);
  return static_cast<int32_t>(std::min(sum, kLimit - 1));
}

int64_t ExtNumberOperation::IntegerValue(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  if (x.LeftL() == 0) return 0;
  return ToInt(&x);
}

void ExtNumberOperation::SetDigit(ExtNumber* number, int32_t index, ExtDigit digit,
                                  bool inFraction) const {
  ExtNumber& x = Require(number);
  if (index < 0) throw std::out_of_range("SetDigit: negative digit index " + std::to_string(index));
  // A code without a base accepts no digit at all.
  int64_t base = 0;
  if (x.DigitCapacity >= kDigitCapacity10 && x.DigitCapacity <= kDigitCapacity65536) {
    base = DigitBase(x.DigitCapacity);
  }
  const int32_t value = DigitValue(digit);
  if (value < 0 || value >= base) throw softerror();
  DigitArray& digits = inFraction ? x.right.Mutable() : x.MutableLeft();
  const uint64_t count = inFraction ? x.rightL : x.LeftL();
  if (count > digits.size()) throw std::out_of_range("SetDigit: digit count exceeds its array");
  const uint64_t at = static_cast<uint64_t>(index);
  if (at >= count) {
    // Cells beyond the count may hold old digits of a longer past.
    if (digits.size() < at + 1) digits.resize(at + 1);
    for (uint64_t i = count; i < at; ++i) digits[i] = 0;
    if (inFraction) {
      x.rightL = at + 1;
    } else {
      x.SetLeftL(at + 1);
    }
  }
  digits[at] = value;
}

bool ExtNumberOperation::IsValid(const ExtNumber* number) const {
  if (!IsValidPointer(number)) return false;
  const ExtNumber& x = *number;
  const auto within = [](int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; };
  if (x.LeftL() > static_cast<uint64_t>(kPlausibleLimit) || x.LeftL() > x.Left().size()) return false;
  if (x.rightL > static_cast<uint64_t>(kPlausibleLimit) || x.rightL > x.right.size()) return false;
  if (!within(x.sign, -1, 1)) return false;
  if (!within(x.fixedDigits, 0, 1) || !within(x.ownsFraction, 0, 1)) return false;
  if (!within(x.reserved, 0, kPlausibleLimit) || !within(x.leftShift, 0, kPlausibleLimit)) return false;
  if (x.mark > 1) return false;
  if (!within(x.mantissa, 0, kPlausibleLimit) || !within(x.mantissaType, 0, 3)) return false;
  if (!within(x.divPrecision, 0, kPlausibleLimit) || !within(x.rootPrecision, 0, kPlausibleLimit) ||
      !within(x.logPrecision, 0, kPlausibleLimit)) {
    return false;
  }
  return within(x.DigitCapacity, -1, 4);
}

}  // namespace orbenta
