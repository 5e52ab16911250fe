#include "script/values/machine_number.h"

#include <cmath>

#include "number/number_record.h"
#include "number/overflow_predicates.h"
#include "runtime/run_control.h"
#include "script/values/operator_codes.h"

namespace orbenta {

namespace {

// Integers wrap in their own width, as the number model's in-place steps do.
int64_t Wrapped(int32_t intType, uint64_t bits) {
  return intType == kIntTypeInt ? static_cast<int32_t>(static_cast<uint32_t>(bits)) : static_cast<int64_t>(bits);
}

// The overflow pre-check of the number model for the pair (CalculateNumber
// asks it before every add, subtract, multiply and divide).
bool PreCheckReports(int32_t operation, const MachineNumber& a, const MachineNumber& b) {
  const bool intA = a.kind == __xnIntNumber;
  const bool intB = b.kind == __xnIntNumber;
  if (intA && intB) {
    return CheckOverflow(TypedInt{static_cast<XNumberIntType>(a.intType), a.integer},
                         TypedInt{static_cast<XNumberIntType>(b.intType), b.integer}, operation);
  }
  if (intA) return CheckOverflow(TypedInt{static_cast<XNumberIntType>(a.intType), a.integer}, b.real, operation);
  if (intB) return CheckOverflow(a.real, TypedInt{static_cast<XNumberIntType>(b.intType), b.integer}, operation);
  return CheckOverflow(a.real, b.real, operation);
}

int32_t PreCheckCode(int32_t code) {
  switch (code) {
    case kOperatorAdd: return kArithmeticAdd;
    case kOperatorSubtract: return kArithmeticSubtract;
    case kOperatorMultiply: return kArithmeticMultiply;
    case kOperatorDivide: return kArithmeticDivide;
    default: return 0;  // the remainder's code, which no test knows
  }
}

// -1, 0 or 1; 2 when a NaN leaves the pair unordered.
int Order(const MachineNumber& a, const MachineNumber& b) {
  if (a.kind == __xnIntNumber && b.kind == __xnIntNumber) return a.integer < b.integer ? -1 : (b.integer < a.integer);
  // An integer meets a double as the integer's double.
  const double x = a.AsDouble();
  const double y = b.AsDouble();
  if (std::isnan(x) || std::isnan(y)) return 2;
  return x < y ? -1 : (y < x);
}

}  // namespace

bool MachineNumber::Read(const XNumber& number, MachineNumber& out) {
  if (number.kind == __xnDoubleNumber) {
    out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, number.fNumber};
    return true;
  }
  if (number.kind != __xnIntNumber) return false;
  if (number.intType == kIntTypeInt) {
    out = MachineNumber{__xnIntNumber, kIntTypeInt, number.iNumber, 0.0};
    return true;
  }
  if (number.intType == kIntTypeInt64) {
    out = MachineNumber{__xnIntNumber, kIntTypeInt64, number.i64Number, 0.0};
    return true;
  }
  return false;
}

void MachineNumber::Write(XNumber& number) const {
  number.kind = kind;
  if (kind == __xnDoubleNumber) {
    number.fNumber = real;
    return;
  }
  number.intType = intType;
  if (intType == kIntTypeInt) {
    number.iNumber = static_cast<int32_t>(integer);
  } else {
    number.i64Number = integer;
  }
}

void MachineNumber::AssignTo(XNumber& number) const {
  if (number.fraction || number.xtNumber) {
    XNumber source;
    Write(source);
    XNumber::AssignNumber(&number, &source, kArgXNumber, true);
    return;
  }
  // The steps of the assignment's commit: the 32-bit members and the double
  // cleared, then the kind, the width and the member of the width.
  number.iNumber = 0;
  number.uiNumber = 0;
  number.lNumber = 0;
  number.ulNumber = 0;
  number.fNumber = 0.0;
  Write(number);
}

void MachineNumber::Negate() {
  if (kind == __xnDoubleNumber) {
    real = -real;
    return;
  }
  integer = Wrapped(intType, 0 - static_cast<uint64_t>(integer));
}

void MachineNumber::Step(int32_t step) {
  if (step != 1 && step != -1) return;
  if (kind == __xnDoubleNumber) {
    real += step;
    return;
  }
  integer = Wrapped(intType, static_cast<uint64_t>(integer) + static_cast<uint64_t>(int64_t{step}));
}

bool MachineArithmetic(int32_t code, const MachineNumber& left, const MachineNumber& right, MachineNumber& out) {
  if (code < kOperatorAdd || code > kOperatorRemainder || RunStopRequested()) return false;
  if (PreCheckReports(PreCheckCode(code), left, right)) return false;
  if (left.kind == __xnIntNumber && right.kind == __xnIntNumber) {
    // Two signed widths: the result has the wider one. The pre-check has
    // passed, so the value lies in it.
    const int32_t width = left.intType == kIntTypeInt64 || right.intType == kIntTypeInt64 ? kIntTypeInt64 : kIntTypeInt;
    const __int128 a = left.integer;
    const __int128 b = right.integer;
    __int128 value = 0;
    switch (code) {
      case kOperatorAdd: value = a + b; break;
      case kOperatorSubtract: value = a - b; break;
      case kOperatorMultiply: value = a * b; break;
      case kOperatorDivide:
        // The quotient of two integers is a double (the pre-check refused a zero divisor).
        out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, static_cast<double>(a) / static_cast<double>(b)};
        return true;
      case kOperatorRemainder:
        if (b == 0) return false;  // a division by zero: the overflow settings decide
        value = a % b;
        break;
      default: return false;
    }
    out = MachineNumber{__xnIntNumber, width, Wrapped(width, static_cast<uint64_t>(value)), 0.0};
    return true;
  }
  // A double quotient passes the pre-check only when exact, and then takes
  // the number model's other roads: those are its own.
  if (code == kOperatorDivide) return false;
  const double x = left.AsDouble();
  const double y = right.AsDouble();
  double value = 0.0;
  switch (code) {
    case kOperatorAdd: value = x + y; break;
    case kOperatorSubtract: value = x - y; break;
    case kOperatorMultiply: value = x * y; break;
    case kOperatorRemainder: value = std::fmod(x, y); break;
    default: return false;
  }
  out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value};
  return true;
}

bool MachineTruth(int32_t code, const MachineNumber& left, const MachineNumber& right, bool& out) {
  if (RunStopRequested()) return false;
  switch (code) {
    case kOperatorAnd:
      out = !left.IsZero() && !right.IsZero();
      return true;
    case kOperatorOr:
      out = !left.IsZero() || !right.IsZero();
      return true;
    default:
      break;
  }
  const int order = Order(left, right);
  switch (code) {
    case kOperatorEqual: out = order == 0; return true;
    case kOperatorNotEqual: out = order != 0; return true;
    case kOperatorLess: out = order == -1; return true;
    case kOperatorGreater: out = order == 1; return true;
    case kOperatorLessOrEqual: out = order == -1 || order == 0; return true;
    case kOperatorGreaterOrEqual: out = order == 1 || order == 0; return true;
    default: return false;
  }
}

}  // namespace orbenta
