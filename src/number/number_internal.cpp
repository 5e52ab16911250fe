#include "number/number_internal.h"

#include <limits>

#include "extnum/exponent_value.h"
#include "runtime/trace_log.h"

namespace orbenta::number_detail {

void Trace(const char* text) { GlobalTraceLog().Write(text); }

std::unique_ptr<ExtNumber> TruncatedExtNumber(const ExtNumber& number, int64_t spellOutLimit) {
  const ExtNumberOperation& ops = Ops();
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  std::unique_ptr<ExtNumber> result;
  if (exponent.IsZero()) {
    result = ops.IntegerPart(&number);
  } else if (exponent.Sign() > 0 && exponent.Compare(ExponentValue(static_cast<int64_t>(number.rightL))) >= 0) {
    // Every fraction digit moves into the integer part.
    if (exponent.Compare(ExponentValue(spellOutLimit)) > 0) return nullptr;
    auto moved = ops.Copy(&number);
    ops.MoveMantissa(moved.get(), *exponent.ToInt32(), false);
    result = ops.IntegerPart(moved.get());
  } else if (exponent.Sign() < 0 && (-exponent).Compare(ExponentValue(static_cast<int64_t>(number.LeftL()))) >= 0) {
    result = std::make_unique<ExtNumber>();  // every integer digit moves into the fraction
  } else {
    // The move is shorter than one of the digit parts, so it fits an int.
    auto moved = ops.Copy(&number);
    ops.MoveMantissa(moved.get(), *exponent.ToInt32(), false);
    result = ops.IntegerPart(moved.get());
  }
  // A zero keeps the number's base, so it can meet the number's kin in sums.
  result->DigitCapacity = number.DigitCapacity;
  result->mantissaType = __mantissaNone;
  DelNulls(result.get());
  return result;
}

int64_t ExtNumberToInt64(const ExtNumber& number) {
  constexpr __int128 kMax = std::numeric_limits<int64_t>::max();
  constexpr __int128 kMin = std::numeric_limits<int64_t>::min();
  // Beyond 64 places every base makes the value larger than 64 bits.
  constexpr int64_t kLongestInt64 = 64;
  const auto integer = TruncatedExtNumber(number, kLongestInt64);
  if (!integer) {
    if (Ops().IsZero(&number)) return 0;
    return number.sign < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  const __int128 base = DigitBase(integer->DigitCapacity);
  __int128 magnitude = 0;
  for (uint64_t i = 0; i < integer->LeftL() && i < integer->Left().size(); ++i) {
    magnitude = magnitude * base + integer->Left()[i].value;
    if (magnitude > -kMin) magnitude = -kMin;  // stays clamped; no overflow further on
  }
  const __int128 value = integer->sign < 0 ? -magnitude : magnitude;
  return static_cast<int64_t>(value > kMax ? kMax : value);
}

}  // namespace orbenta::number_detail
