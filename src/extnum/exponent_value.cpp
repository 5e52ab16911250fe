/*
 * Keeps a signed integer of any size as a sign and 32-bit limbs, and converts it from and to the
 * digit records of ExtNumber. FromNumber builds the limbs by repeated multiplication, ToNumber
 * takes them apart by repeated division, and the operators work on the limbs in between. Zero has
 * one form, no limbs and no negative sign, and the top limb of a finished value is not zero.
 * IsZero, Sign and the comparisons rely on this, so code that can leave zero limbs on top has to
 * call Trim.
 */
#include "extnum/exponent_value.h"

#include <algorithm>
#include <limits>

#include "extnum/ext_number.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

ExponentValue::ExponentValue(int64_t value) {
  negative_ = value < 0;
  // The magnitude of INT64_MIN does not fit int64; take it unsigned.
  uint64_t magnitude = negative_ ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The low limb goes in first: 2^32 + 5 is stored as 5, 1.
  while (magnitude != 0) {
    magnitude_.push_back(static_cast<uint32_t>(magnitude));
    magnitude >>= 32;
  }
  if (magnitude_.empty()) negative_ = false;
}

// Reads the digits from the most significant down: in base 10 the digits 1, 2, 3 build 1, 12, 123.
// A record with sign 0 counts as zero whatever digits it holds.
ExponentValue ExponentValue::FromNumber(const ExtNumber* number) {
  ExponentValue value;
  if (!IsValidPointer(number) || number->sign == 0) return value;
  const uint64_t base = static_cast<uint64_t>(DigitBase(number->DigitCapacity));
  // The smaller of the stated length and the stored size keeps the index inside the digit array.
  const uint64_t count = std::min<uint64_t>(number->LeftL(), number->Left().size());
  for (uint64_t i = 0; i < count; ++i) {
    // magnitude = magnitude × base + digit; a limb × 65536 + carry fits 64 bits.
    uint64_t carry = static_cast<uint32_t>(number->Left()[i].value);
    for (uint32_t& limb : value.magnitude_) {
      const uint64_t wide = static_cast<uint64_t>(limb) * base + carry;
      limb = static_cast<uint32_t>(wide);
      carry = wide >> 32;
    }
    // The first nonzero digit creates the first limb here; leading zero digits add none.
    if (carry != 0) value.magnitude_.push_back(static_cast<uint32_t>(carry));
  }
  value.Trim();
  value.negative_ = number->sign < 0 && !value.magnitude_.empty();
  return value;
}

ExponentValue ExponentValue::ExponentOf(const ExtNumber& number) {
  switch (number.mantissaType) {
    case __mantissaNormal:
      return ExponentValue(number.mantissa);
    case __mantissaExtreme:
      return FromNumber(number.mantissaExt.get());
    default:
      // With no exponent kind set, `mantissa` may still hold an old value, so it is not read.
      return ExponentValue();
  }
}

int ExponentValue::CompareMagnitudes(const std::vector<uint32_t>& a,
                                     const std::vector<uint32_t>& b) {
  // Length alone decides only because neither side has a zero top limb.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

int ExponentValue::Compare(const ExponentValue& other) const noexcept {
  const int s = Sign();
  const int t = other.Sign();
  if (s != t) return s < t ? -1 : 1;
  const int m = CompareMagnitudes(magnitude_, other.magnitude_);
  // Between two negatives the larger magnitude is the smaller value: -5 against -3 gives -1.
  return s < 0 ? -m : m;
}

void ExponentValue::Trim() {
  while (!magnitude_.empty() && magnitude_.back() == 0) magnitude_.pop_back();
  if (magnitude_.empty()) negative_ = false;
}

ExponentValue ExponentValue::operator-() const {
  ExponentValue result = *this;
  if (!result.IsZero()) result.negative_ = !result.negative_;
  return result;
}

ExponentValue ExponentValue::Abs() const {
  ExponentValue result = *this;
  result.negative_ = false;
  return result;
}

ExponentValue ExponentValue::operator+(const ExponentValue& other) const {
  if (other.IsZero()) return *this;
  if (IsZero()) return other;
  ExponentValue result;
  if (negative_ == other.negative_) {
    // Same signs: add magnitudes.
    const auto& a = magnitude_;
    const auto& b = other.magnitude_;
    result.magnitude_.resize(std::max(a.size(), b.size()));
    uint64_t carry = 0;
    for (size_t i = 0; i < result.magnitude_.size(); ++i) {
      // Starting from the 64-bit carry widens the whole sum; two 32-bit limbs added on their own
      // would wrap and lose the carry.
      const uint64_t sum = carry + (i < a.size() ? a[i] : 0u) + (i < b.size() ? b[i] : 0u);
      result.magnitude_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) result.magnitude_.push_back(static_cast<uint32_t>(carry));
    result.negative_ = negative_;
    return result;
  }
  // Different signs: subtract the smaller magnitude from the larger.
  const int order = CompareMagnitudes(magnitude_, other.magnitude_);
  if (order == 0) return ExponentValue();
  const ExponentValue& big = order > 0 ? *this : other;
  const ExponentValue& small = order > 0 ? other : *this;
  result.magnitude_ = big.magnitude_;
  int64_t borrow = 0;
  for (size_t i = 0; i < result.magnitude_.size(); ++i) {
    // Taking 1 from 2^32 (limbs 0, 1) gives -1 in the low limb, which becomes 2^32 - 1 with a
    // borrow, and the top limb falls to 0. As `big` has the larger magnitude, no borrow is left at
    // the end.
    int64_t difference = static_cast<int64_t>(result.magnitude_[i]) - borrow -
                         (i < small.magnitude_.size() ? small.magnitude_[i] : 0u);
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += int64_t{1} << 32;
    result.magnitude_[i] = static_cast<uint32_t>(difference);
  }
  result.negative_ = big.negative_;
  // Subtraction can empty the top limbs, as in that example, and they must go before the value is
  // compared.
  result.Trim();
  return result;
}

ExponentValue ExponentValue::operator-(const ExponentValue& other) const { return *this + -other; }

std::optional<int64_t> ExponentValue::ToInt64() const noexcept {
  // Two limbs fill 64 bits, so the shifts below lose nothing.
  if (magnitude_.size() > 2) return std::nullopt;
  uint64_t magnitude = 0;
  for (size_t i = magnitude_.size(); i-- > 0;) magnitude = (magnitude << 32) | magnitude_[i];
  // The negative range reaches one further: a magnitude of 2^63 is accepted only with a minus
  // sign.
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative_ ? 1 : 0);
  if (magnitude > limit) return std::nullopt;
  // Negating while still unsigned avoids signed overflow for 2^63.
  return negative_ ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::optional<int32_t> ExponentValue::ToInt32() const noexcept {
  const auto wide = ToInt64();
  if (!wide || *wide < std::numeric_limits<int32_t>::min() ||
      *wide > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*wide);
}

std::unique_ptr<ExtNumber> ExponentValue::ToNumber(int32_t baseCode) const {
  const uint64_t base = static_cast<uint64_t>(DigitBase(baseCode));
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  if (IsZero()) return number;
  // Repeated division by the base gives the digits least significant first.
  std::vector<uint32_t> rest = magnitude_;
  DigitArray digits;
  while (!rest.empty()) {
    uint64_t remainder = 0;
    // One long division from the top limb down. The remainder stays below the base, so each
    // quotient fits back into its limb. In base 10, 123 yields 3, 2, 1 over three rounds, hence
    // the reversal afterwards.
    for (size_t i = rest.size(); i-- > 0;) {
      const uint64_t wide = (remainder << 32) | rest[i];
      rest[i] = static_cast<uint32_t>(wide / base);
      remainder = wide % base;
    }
    while (!rest.empty() && rest.back() == 0) rest.pop_back();
    digits.push_back(static_cast<int64_t>(remainder));
  }
  std::reverse(digits.begin(), digits.end());
  number->ReplaceLeft(std::move(digits));
  number->sign = negative_ ? -1 : 1;
  return number;
}

}  // namespace orbenta
