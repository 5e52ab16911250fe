// Extreme numbers and the values of the number model.

#include <new>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

void ExtNumberOperation::NegateNumber(XNumber* number) const {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  number->Negate();
}

std::unique_ptr<XNumber> ExtNumberOperation::NegatedNumber(const XNumber* number) const {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  // Negating a copy leaves the caller's value untouched.
  auto negated = std::make_unique<XNumber>(*number);
  negated->Negate();
  return negated;
}

ExtNumber& ExtNumber::operator=(const XNumber& value) {
  if (!IsValidPointer(&value)) throw std::bad_alloc();
  const std::unique_ptr<ExtNumber> made = value.MakeExtNumber();
  // When no number could be made, the target silently keeps its old value.
  if (made) Assign(made.get());
  return *this;
}

ExtNumber& ExtNumber::operator=(double value) {
  // FromDouble raises std::domain_error for an infinity or NaN before Assign runs, so the number
  // keeps its value.
  Assign(FuncLib().numberOps->FromDouble(value));
  return *this;
}

ExtNumber& ExtNumber::operator=(const char* text) {
  if (!IsValidPointer(text)) throw std::bad_alloc();
  // The text is read in full before Assign, so a NumberTextError leaves the number unchanged; a
  // text without digits assigns zero.
  Assign(FuncLib().numberOps->FromText(text, kDigitCapacityLibrary));
  return *this;
}

}  // namespace orbenta
