// Extreme numbers and the values of the number model: what of the extreme
// number's interface takes the number model's values.

#include <new>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

void ExtNumberOperation::NegateNumber(XNumber* number) const {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  number->Negate();
}

std::unique_ptr<XNumber> ExtNumberOperation::NegatedNumber(const XNumber* number) const {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  auto negated = std::make_unique<XNumber>(*number);
  negated->Negate();
  return negated;
}

ExtNumber& ExtNumber::operator=(const XNumber& value) {
  if (!IsValidPointer(&value)) throw std::bad_alloc();
  const std::unique_ptr<ExtNumber> made = value.MakeExtNumber();
  if (made) Assign(made.get());
  return *this;
}

}  // namespace orbenta
