// Creation and copying: new extreme numbers from machine integers, digit
// arrays and parts of other numbers.

#include <algorithm>
#include <limits>

#include "extnum/adopted_numbers.h"
#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

// Sets just the sign and the base code (held in DigitCapacity); digits, exponent, fraction and
// error keep ExtNumber's defaults, so a caller has to fill in whatever else its result needs.
std::unique_ptr<ExtNumber> NewNumber(int32_t sign, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->sign = sign;
  number->DigitCapacity = baseCode;
  return number;
}

// A magnitude in full 64-bit width, most significant digit first.
std::unique_ptr<ExtNumber> FromMagnitude(uint64_t magnitude, int32_t sign, int32_t baseCode) {
  const uint64_t base = static_cast<uint64_t>(DigitBase(baseCode));
  // A zero magnitude overrides the requested sign with 0 and returns without digits. FromInt64 and
  // FromUInt64 rely on this, since both pass sign 1 for the value 0.
  auto number = NewNumber(magnitude == 0 ? 0 : sign, baseCode);
  if (magnitude == 0) return number;
  uint64_t count = 0;
  // Counting the digits first lets the array be allocated at its exact size. For 305 in base 10
  // the rest runs 305, 30, 3, so count is 3.
  for (uint64_t rest = magnitude; rest != 0; rest /= base) ++count;
  DigitArray digits(count);
  // Remainders come out least significant first, so the array is filled from its end: 305 writes 5
  // to cell 2, 0 to cell 1 and 3 to cell 0. The loop uses up magnitude.
  for (uint64_t i = count; i-- > 0; magnitude /= base) digits[i] = static_cast<int64_t>(magnitude % base);
  SetIntegerDigits(*number, std::move(digits));
  return number;
}

// The digits of a number × base^shift, laid out without exponent; sign and base
// code are kept. Leading integer zeros do not arise; trailing fraction zeros stay.
std::unique_ptr<ExtNumber> ShiftDigits(const ExtNumber& number, int64_t shift) {
  const auto integer = IntegerDigits(number);
  const auto fractionPart = FractionDigits(number);
  const uint64_t L = integer.size();
  const uint64_t R = fractionPart.size();
  DigitArray newLeft;
  DigitArray newRight;
  if (shift < 0) {
    // The negation cannot overflow: the callers pass shifts widened from 32 bits, far from the
    // lower end of int64_t.
    const uint64_t k = static_cast<uint64_t>(-shift);
    // With fewer places than integer digits, the integer part is split: 12.5 by -1 gives 1 and 25,
    // that is 1.25. With k equal to L the other branch runs, adds no zeros and leaves no integer
    // digits (.125).
    if (k < L) {
      Append(newLeft, integer.first(L - k));
      Append(newRight, integer.subspan(L - k));
    } else {
      // The point passes all integer digits, so zeros fill the gap before them: 12.5 by -3 gives
      // one zero, then 12, then 5, that is .0125.
      AppendZeroDigits(newRight, k - L);  // L = 0 gives k zeros
      Append(newRight, integer);
    }
    Append(newRight, fractionPart);
  } else {
    const uint64_t n = static_cast<uint64_t>(shift);
    // Fraction digits that cross the point; places beyond them are filled with zeros. 12.345 by 2
    // moves two digits and gives 1234.5, by 5 it moves three, adds two zeros and gives 1234500.
    const uint64_t moved = std::min(n, R);
    if (L > 0) {
      Append(newLeft, integer);
      Append(newLeft, fractionPart.first(moved));
      if (n > R) AppendZeroDigits(newLeft, n - R);
    } else {
      // Without integer digits, zeros that cross the point would become leading integer zeros, so
      // they are skipped: .0123 by 3 gives 12.3. If no non-zero digit crosses, the integer part
      // stays empty: .0012 by 1 gives .012.
      const uint64_t first = FirstNonZero(fractionPart);
      if (first < R && first < n) {
        // first is below both R and n, hence below moved, so the subtraction cannot wrap.
        Append(newLeft, fractionPart.subspan(first, moved - first));
        if (n > R) AppendZeroDigits(newLeft, n - R);
      }
    }
    if (R > n) Append(newRight, fractionPart.subspan(n));
  }
  auto result = NewNumber(number.sign, number.DigitCapacity);
  SetIntegerDigits(*result, std::move(newLeft));
  SetFractionDigits(*result, std::move(newRight));
  return result;
}

}  // namespace

// Makes a deep copy: the result shares neither its fraction record nor its exponent number with
// the source. AdoptNumber must give the same result, so a field added here has to be added there
// too.
std::unique_ptr<ExtNumber> ExtNumberOperation::Copy(const ExtNumber* number) const {
  const ExtNumber& from = Require(number);
  auto copy = NewNumber(from.sign, from.DigitCapacity);
  const auto fractionPart = FractionDigits(from);
  copy->CopyLeftFrom(from);
  // Takes just the counted fraction digits; spare cells behind rightL are left out, and rightL
  // then equals the length of the new array.
  copy->right = from.right.Prefix(fractionPart.size());
  copy->rightL = fractionPart.size();
  // A fraction record is carried over when the number owns it. Otherwise the copy has none and
  // keeps the default ownership flag.
  if (from.ownsFraction == 1 && from.fraction) {
    copy->fraction = std::make_unique<ExtFraction>(*from.fraction);
    copy->ownsFraction = 1;
  }
  copy->mantissaType = from.mantissaType;
  copy->mantissa = from.mantissa;
  // The exponent is itself an ExtNumber, so this recurses once for each level of nested exponents.
  if (from.mantissaExt) copy->mantissaExt = Copy(from.mantissaExt.get());
  copy->error = from.error;
  return copy;
}

std::unique_ptr<ExtNumber> AdoptNumber(std::unique_ptr<ExtNumber> number) {
  ExtNumber& from = Require(number.get());
  // The counts are checked as Copy checks them, before anything changes.
  const uint64_t fractionCount = FractionDigits(from).size();
  auto taken = NewNumber(from.sign, from.DigitCapacity);
  taken->TakeLeftFrom(from);
  // Take hands over the whole cell array, spare cells included. The resize cuts it to the count
  // read beforehand, matching the prefix that Copy takes.
  DigitArray fraction = from.right.Take();
  fraction.resize(fractionCount);
  SetFractionDigits(*taken, std::move(fraction));
  // The same condition as in Copy: a record that is not owned stays behind in the source.
  if (from.ownsFraction == 1 && from.fraction) {
    taken->fraction = std::move(from.fraction);
    taken->ownsFraction = 1;
  }
  taken->mantissaType = from.mantissaType;
  taken->mantissa = from.mantissa;
  // The exponent number goes through the same adoption, so its own spare cells and unowned
  // fraction record are dropped as well.
  if (from.mantissaExt) taken->mantissaExt = AdoptNumber(std::move(from.mantissaExt));
  taken->error = from.error;
  return taken;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromInt(int32_t value, int32_t baseCode) const {
  return FromInt64(value, baseCode);
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromInt64(int64_t value, int32_t baseCode) const {
  // The magnitude of the smallest value is taken unsigned, in full width.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return FromMagnitude(magnitude, value < 0 ? -1 : 1, ResolveBaseCode(baseCode));
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromUInt64(uint64_t value, int32_t baseCode) const {
  return FromMagnitude(value, 1, ResolveBaseCode(baseCode));
}

// Stores the digits as they come: leading zeros stay, and the sign is 1 even for an empty span or
// one of zeros. FromDigitsNormalized is the variant that starts an empty span with sign 0 and runs
// DelNulls.
std::unique_ptr<ExtNumber> ExtNumberOperation::FromDigits(std::span<const ExtDigit> digits,
                                                          int32_t baseCode) const {
  auto number = NewNumber(1, ResolveBaseCode(baseCode));
  SetIntegerDigits(*number, DigitArray(digits.begin(), digits.end()));
  return number;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromDigitsNormalized(std::span<const ExtDigit> digits,
                                                                    int32_t baseCode) const {
  auto number = NewNumber(digits.empty() ? 0 : 1, ResolveBaseCode(baseCode));
  SetIntegerDigits(*number, DigitArray(digits.begin(), digits.end()));
  DelNulls(number.get());
  return number;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromParts(std::span<const ExtDigit> integerDigits,
                                                         std::span<const ExtDigit> fractionDigits,
                                                         int32_t sign, int32_t baseCode) const {
  auto number = std::make_unique<ExtNumber>();
  // The base code is handed to SetParts as given, without the ResolveBaseCode call that FromDigits
  // makes here.
  number->SetParts(integerDigits, fractionDigits, sign, baseCode);
  return number;
}

// Works on the stored digits and does not apply the exponent: 12.5e3 gives 12, not 12500.
std::unique_ptr<ExtNumber> ExtNumberOperation::IntegerPart(const ExtNumber* number) const {
  const ExtNumber& from = Require(number);
  const auto integer = IntegerDigits(from);
  // A number without integer digits gives a zero in base code 0, not the number's.
  if (integer.empty()) return std::make_unique<ExtNumber>();
  auto result = NewNumber(from.sign, from.DigitCapacity);
  SetIntegerDigits(*result, DigitArray(integer.begin(), integer.end()));
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FractionAsInteger(const ExtNumber* number) const {
  const ExtNumber& from = Require(number);
  const auto fractionPart = FractionDigits(from);
  if (fractionPart.empty()) return std::make_unique<ExtNumber>();
  // Zeros after the point are dropped, trailing ones stay: .0250 gives 250. A fraction of zeros
  // alone leaves no digits, though the result still takes the number's sign.
  const auto significant = fractionPart.subspan(FirstNonZero(fractionPart));
  auto result = NewNumber(from.sign, from.DigitCapacity);
  SetIntegerDigits(*result, DigitArray(significant.begin(), significant.end()));
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FractionDenominator(const ExtNumber* number) const {
  const ExtNumber& from = Require(number);
  const auto fractionPart = FractionDigits(from);
  if (fractionPart.empty()) return std::make_unique<ExtNumber>();
  auto result = NewNumber(from.sign, from.DigitCapacity);
  // One cell more than the fraction has digits, with a leading 1, gives base^R. For .0250 that is
  // 10000, which pairs with the 250 of FractionAsInteger as 250/10000.
  DigitArray digits(fractionPart.size() + 1);
  digits[0] = 1;
  SetIntegerDigits(*result, std::move(digits));
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::DigitsAsInteger(const ExtNumber* number, bool trim) const {
  const ExtNumber& from = Require(number);
  const auto integer = IntegerDigits(from);
  const auto fractionPart = FractionDigits(from);
  DigitArray digits;
  if (!integer.empty()) {
    uint64_t trailingZeros = 0;
    // Trailing zeros are trimmed just when no fraction follows: 1200 gives 12, while 12.50 gives
    // 1250 even with trim. An integer part of zeros alone is trimmed to no digits.
    if (trim && fractionPart.empty()) {
      while (trailingZeros < integer.size() && integer[integer.size() - 1 - trailingZeros].value == 0) {
        ++trailingZeros;
      }
    }
    Append(digits, integer.first(integer.size() - trailingZeros));
    Append(digits, fractionPart);
  } else if (!fractionPart.empty()) {
    uint64_t first = trim ? FirstNonZero(fractionPart) : 0;
    if (first == fractionPart.size()) first = 0;  // all zero: nothing is dropped
    Append(digits, fractionPart.subspan(first));
  }
  auto result = NewNumber(from.sign, from.DigitCapacity);
  SetIntegerDigits(*result, std::move(digits));
  result->mantissaType = from.mantissaType;
  result->mantissa = from.mantissa;
  if (from.mantissaExt) result->mantissaExt = Copy(from.mantissaExt.get());
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::ShiftPoint(const ExtNumber* number, int32_t n) const {
  // A shift of 0 is a full copy with exponent, fraction record and error; another shift yields
  // sign, base code and moved digits alone. The same split holds in ShiftPointLeft and
  // ShiftPointRight.
  if (n == 0) return Copy(number);
  return ShiftDigits(Require(number), n);
}

std::unique_ptr<ExtNumber> ExtNumberOperation::ShiftPointLeft(const ExtNumber* number, uint32_t n) const {
  if (n == 0) return Copy(number);
  // The cast has to come before the minus: negating the unsigned n would wrap, and a left shift by
  // 1 would turn into a right shift by 4294967295.
  return ShiftDigits(Require(number), -static_cast<int64_t>(n));
}

std::unique_ptr<ExtNumber> ExtNumberOperation::ShiftPointRight(const ExtNumber* number, uint32_t n) const {
  if (n == 0) return Copy(number);
  return ShiftDigits(Require(number), n);
}

std::unique_ptr<ExtNumber> ExtNumberOperation::ShiftPointRightNormalized(const ExtNumber* number,
                                                                         uint32_t n) const {
  const ExtNumber& from = Require(number);
  const auto integer = IntegerDigits(from);
  const auto fractionPart = FractionDigits(from);
  const uint64_t moved = std::min<uint64_t>(n, fractionPart.size());
  DigitArray newLeft(integer.begin(), integer.end());
  Append(newLeft, fractionPart.first(moved));
  // moved never exceeds n, so the difference cannot wrap. 1.5 shifted by 3 moves one digit and
  // adds two zeros: 1500.
  AppendZeroDigits(newLeft, n - moved);
  auto result = NewNumber(from.sign, from.DigitCapacity);
  SetIntegerDigits(*result, std::move(newLeft));
  SetFractionDigits(*result, DigitArray(fractionPart.begin() + static_cast<std::ptrdiff_t>(moved),
                                        fractionPart.end()));
  // Unlike ShiftDigits, the digits were joined without skipping zeros, so .05 by 1 has a leading
  // integer 0 at this point. DelNulls runs for n = 0 too.
  DelNulls(result.get());
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::ExtractDigits(const ExtNumber* number, uint64_t offset,
                                                             uint64_t count, bool fractionPart) const {
  const ExtNumber& from = Require(number);
  const auto part = fractionPart ? FractionDigits(from) : IntegerDigits(from);
  // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids an
  // overflow of offset + count. A count of 0 at the very end passes and gives no digits.
  if (offset > part.size() || count > part.size() - offset) {
    throw std::out_of_range("ExtractDigits: offset " + std::to_string(offset) + " and count " +
                            std::to_string(count) + " exceed the " + std::to_string(part.size()) +
                            " digits of the part");
  }
  auto result = NewNumber(from.sign, from.DigitCapacity);
  const auto digits = part.subspan(offset, count);
  // Digits cut from a fraction become integer digits as well: offset 1 and count 2 of .1234 give
  // 23.
  SetIntegerDigits(*result, DigitArray(digits.begin(), digits.end()));
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::JoinDigits(const ExtNumber* number,
                                                          std::span<const ExtDigit> digits,
                                                          bool fractionPart, bool after) const {
  const ExtNumber& from = Require(number);
  auto result = NewNumber(from.sign, from.DigitCapacity);
  DigitArray joined;
  // The result holds the joined part alone; the number's other part is not carried over. In a
  // fraction the new digits go to the end whatever `after` says; for integer 12 and digit 3,
  // `after` chooses between 123 and 312.
  if (fractionPart) {
    Append(joined, FractionDigits(from));
    Append(joined, digits);
    SetFractionDigits(*result, std::move(joined));
  } else {
    if (!after) Append(joined, digits);
    Append(joined, IntegerDigits(from));
    if (after) Append(joined, digits);
    SetIntegerDigits(*result, std::move(joined));
  }
  return result;
}

int ExtNumberOperation::FillAsInteger(const ExtNumber* number, ExtNumber* target) const {
  const ExtNumber& from = Require(number);
  ExtNumber& to = Require(target);
  // Digits, sign and base code are all read before the target is written, so number and target may
  // be the same object. Nothing here resets the target's fraction digits or exponent.
  DigitArray digits;
  Append(digits, IntegerDigits(from));
  Append(digits, FractionDigits(from));
  const int32_t sign = from.sign;
  const int32_t base = from.DigitCapacity;
  SetIntegerDigits(to, std::move(digits));
  to.sign = sign;
  to.DigitCapacity = base;
  return 1;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::AllDigitsAsInteger(const ExtNumber* number) const {
  const ExtNumber& from = Require(number);
  auto result = NewNumber(from.sign, from.DigitCapacity);
  const auto integer = IntegerDigits(from);
  // A pure fraction gives a result without digits: .25 yields none here, while DigitsAsInteger
  // makes 25 of it. With integer digits present, 2.5 gives 25.
  if (integer.empty()) return result;
  DigitArray digits(integer.begin(), integer.end());
  Append(digits, FractionDigits(from));
  SetIntegerDigits(*result, std::move(digits));
  return result;
}

}  // namespace orbenta
