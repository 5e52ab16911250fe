#pragma once

// Small helpers of the built-in routines for number-model answers.

#include <cstdint>
#include <memory>

#include "number/number_record.h"

namespace orbenta {

// A new int number; made also while the run is being stopped.
inline std::unique_ptr<XNumber> NewIntNumber(int32_t value) {
  auto number = std::make_unique<XNumber>();
  XNumber::AssignNumber(number.get(), &value, kArgInt, false);
  return number;
}

// Takes over the answer of an operator applied to `left`: its result slot, so
// that a failed operation's answer (the reported error value) comes back,
// where a compound operator would keep the old value; a copy of what a
// stopped operator answered.
inline std::unique_ptr<XNumber> TakeAnswer(XNumber& left, XNumber* answer) {
  if (answer != nullptr && answer == left.result.get()) return std::move(left.result);
  return std::make_unique<XNumber>(answer != nullptr ? *answer : left);
}

}  // namespace orbenta
