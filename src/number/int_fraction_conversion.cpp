// Extreme numbers made from the exact fractions of the number model.

#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"
#include "number/int_fraction.h"
#include "runtime/number_text.h"

namespace orbenta {

std::unique_ptr<ExtNumber> ExtNumberOperation::FromIntFraction(const IntFraction* fraction) const {
  using namespace extnum_detail;
  if (!IsValidPointer(fraction)) throw std::bad_alloc();
  const int32_t baseCode = ResolveBaseCode(kDigitCapacityLibrary);
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  number->sign = fraction->sign;
  int32_t count = 0;
  DigitArray whole = IntToDigitArray(fraction->whole, baseCode, count);
  whole.resize(static_cast<size_t>(count));
  SetIntegerDigits(*number, std::move(whole));
  // A denominator of 0 means no fractional part (the numerator is 0 then); it
  // is written as 1, so that the fraction never divides by zero.
  auto attached = std::make_unique<ExtFraction>();
  attached->numerator = IntToAnsiText(fraction->numerator);
  attached->denominator = IntToAnsiText(fraction->denominator == 0 ? 1 : fraction->denominator);
  attached->numeratorLength = attached->numerator.size();
  attached->denominatorLength = attached->denominator.size();
  number->fraction = std::move(attached);
  number->ownsFraction = 1;
  return number;
}

}  // namespace orbenta
