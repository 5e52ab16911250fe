#pragma once

// The number steps of the value operators: each hands a pair of numbers to
// the XNumber operator of its code. Internal to the values.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "number/number_codes.h"
#include "number/number_record.h"
#include "runtime/run_control.h"
#include "script/values/operator_codes.h"
#include "script/values/operator_table.h"

namespace orbenta::values_detail {

// A code that has no number operator of the asked family: a caller's fault.
[[noreturn]] inline void ThrowNoNumberOperator(int32_t code) {
  throw std::invalid_argument(std::string("no number operator for ") + OperatorSymbol(code));
}

// left op right for the arithmetic and bitwise codes: the XNumber operator's
// answer, which the left number owns (the bitwise ones answer in the left
// number itself).
inline XNumber* NumberArithmetic(int32_t code, XNumber& left, XNumber& right) {
  const OperatorRow& row = OperatorRowOf(code);
  if (row.number == nullptr) ThrowNoNumberOperator(code);
  return row.number(left, right);
}

// left op= right in place for the compound codes.
inline void NumberCompound(int32_t code, XNumber& left, XNumber& right) {
  const OperatorRow& row = OperatorRowOf(code);
  if (row.numberInPlace == nullptr) ThrowNoNumberOperator(code);
  row.numberInPlace(left, right);
}

// The comparisons and the logical and/or of two numbers.
inline bool NumberTruth(int32_t code, XNumber& left, XNumber& right) {
  const OperatorRow& row = OperatorRowOf(code);
  if (row.numberTruth == nullptr) ThrowNoNumberOperator(code);
  return row.numberTruth(left, right);
}

// The logical and/or of a number with a text (present when not null).
inline bool NumberTextTruth(int32_t code, XNumber& number, const char* text) {
  switch (code) {
    case kOperatorAnd: return number && text;
    case kOperatorOr: return number || text;
    default: ThrowNoNumberOperator(code);
  }
}

inline bool NumberNotEqualInt(XNumber& number, int32_t value) { return number != value; }
inline bool NumberIsZero(XNumber& number) { return !number; }

// target := source, as the number assignment does: nothing while the run is
// being stopped.
inline void CopyNumber(XNumber& target, const XNumber& source) {
  if (RunStopRequested() || &target == &source) return;
  XNumber::AssignNumber(&target, &source, kArgXNumber, true);
}

// number := value (an int), as the number assignment from an int does.
inline void SetNumberInt(XNumber& number, int32_t value) {
  if (RunStopRequested()) return;
  XNumber::AssignNumber(&number, &value, kArgInt, false);
}

}  // namespace orbenta::values_detail
