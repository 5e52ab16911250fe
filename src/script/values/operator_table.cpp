#include "script/values/operator_table.h"

#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "number/number_record.h"
#include "number/overflow_predicates.h"
#include "runtime/trace_log.h"
#include "script/values/machine_number.h"
#include "script/values/operator_codes.h"

namespace orbenta {

namespace {

// ---- Machine steps ---------------------------------------------------------------------------

// The number model's overflow pre-check for a pair (CalculateNumber asks it
// before every add, subtract, multiply and divide).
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

// The answer of two integers of the widths int and __int64: the wider width.
bool IntegerStep(int32_t code, const MachineNumber& left, const MachineNumber& right, MachineNumber& out) {
  const int32_t width = left.intType == kIntTypeInt64 || right.intType == kIntTypeInt64 ? kIntTypeInt64 : kIntTypeInt;
  const __int128 a = left.integer;
  const __int128 b = right.integer;
  __int128 value = 0;
  switch (code) {
    case kOperatorAdd: value = a + b; break;
    case kOperatorSubtract: value = a - b; break;
    case kOperatorMultiply: value = a * b; break;
    case kOperatorRemainder:
      if (b == 0) return false;  // a division by zero: the overflow settings decide
      value = a % b;
      break;
    default: return false;
  }
  out = MachineNumber{__xnIntNumber, width, MachineNumber::Wrapped(width, static_cast<uint64_t>(value)), 0.0};
  return true;
}

bool DoubleStep(int32_t code, const MachineNumber& left, const MachineNumber& right, MachineNumber& out) {
  const double x = left.AsDouble();
  const double y = right.AsDouble();
  double value = 0.0;
  switch (code) {
    case kOperatorAdd: value = x + y; break;
    case kOperatorSubtract: value = x - y; break;
    case kOperatorMultiply: value = x * y; break;
    case kOperatorDivide: value = x / y; break;
    case kOperatorRemainder:
      if (y == 0.0) return false;  // a division by zero: the number model's error
      value = std::fmod(x, y);
      break;
    default: return false;
  }
  out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value};
  return true;
}

template <int32_t kCode, int32_t kPreCheck>
bool MachineValue(const MachineNumber& a, const MachineNumber& b, MachineNumber& out) {
  if constexpr (kCode == kOperatorAdd) {
    if (BothInt32(a, b)) return AddInt32(a.integer, b.integer, out);
    if (BothInteger(a, b)) return AddInt64(a.integer, b.integer, out);
  } else if constexpr (kCode == kOperatorSubtract) {
    if (BothInt32(a, b)) return SubtractInt32(a.integer, b.integer, out);
    if (BothInteger(a, b)) return SubtractInt64(a.integer, b.integer, out);
  } else if constexpr (kCode == kOperatorMultiply) {
    if (BothInt32(a, b)) return MultiplyInt32(a.integer, b.integer, out);
    if (BothInteger(a, b)) return MultiplyInt64(a.integer, b.integer, out);
  }
  if (PreCheckReports(kPreCheck, a, b)) return false;
  if (a.kind == __xnIntNumber && b.kind == __xnIntNumber) {
    if constexpr (kCode == kOperatorDivide) {
      // The quotient of two integers is a double (the pre-check refused a zero divisor).
      out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0,
                          static_cast<double>(a.integer) / static_cast<double>(b.integer)};
      return true;
    }
    return IntegerStep(kCode, a, b, out);
  }
  // A quotient with a double operand is the doubles' quotient: the pre-check
  // has refused a zero divisor, a quotient beyond the doubles and, of two
  // doubles, an inexact one, which the number model redoes.
  return DoubleStep(kCode, a, b, out);
}

// The power as the number model computes it for machine numbers: the pow of
// the two values as doubles, a double. An __int64 base with an integer
// exponent is an exact integer power there, and an infinite power of finite
// values has left the doubles: the number model decides those.
bool MachinePower(const MachineNumber& a, const MachineNumber& b, MachineNumber& out) {
  if (a.kind == __xnIntNumber && b.kind == __xnIntNumber && a.intType == kIntTypeInt64) return false;
  const double value = std::pow(a.AsDouble(), b.AsDouble());
  if (std::isinf(value)) return false;
  out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value};
  return true;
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

bool MachineEqual(const MachineNumber& a, const MachineNumber& b) { return Order(a, b) == 0; }
bool MachineNotEqual(const MachineNumber& a, const MachineNumber& b) { return Order(a, b) != 0; }
bool MachineLess(const MachineNumber& a, const MachineNumber& b) { return Order(a, b) == -1; }
bool MachineGreater(const MachineNumber& a, const MachineNumber& b) { return Order(a, b) == 1; }
bool MachineLessOrEqual(const MachineNumber& a, const MachineNumber& b) {
  const int order = Order(a, b);
  return order == -1 || order == 0;
}
bool MachineGreaterOrEqual(const MachineNumber& a, const MachineNumber& b) {
  const int order = Order(a, b);
  return order == 1 || order == 0;
}
bool MachineAnd(const MachineNumber& a, const MachineNumber& b) { return !a.IsZero() && !b.IsZero(); }
bool MachineOr(const MachineNumber& a, const MachineNumber& b) { return !a.IsZero() || !b.IsZero(); }

// ---- Number model steps -------------------------------------------------------------------------

XNumber* NumberAdd(XNumber& a, XNumber& b) { return a + b; }
XNumber* NumberSubtract(XNumber& a, XNumber& b) { return a - b; }
XNumber* NumberMultiply(XNumber& a, XNumber& b) { return a * b; }
XNumber* NumberDivide(XNumber& a, XNumber& b) { return a / b; }
XNumber* NumberRemainder(XNumber& a, XNumber& b) { return a % b; }
XNumber* NumberPower(XNumber& a, XNumber& b) { return a ^ b; }
XNumber* NumberBitAnd(XNumber& a, XNumber& b) { return &(a & b); }
XNumber* NumberBitOr(XNumber& a, XNumber& b) { return &(a | b); }

bool NumberEqual(XNumber& a, XNumber& b) { return a == b; }
bool NumberNotEqual(XNumber& a, XNumber& b) { return a != b; }
bool NumberLess(XNumber& a, XNumber& b) { return a < b; }
bool NumberGreater(XNumber& a, XNumber& b) { return a > b; }
bool NumberLessOrEqual(XNumber& a, XNumber& b) { return a <= b; }
bool NumberGreaterOrEqual(XNumber& a, XNumber& b) { return a >= b; }
bool NumberAnd(XNumber& a, XNumber& b) { return a && b; }
bool NumberOr(XNumber& a, XNumber& b) { return a || b; }

void NumberAddInPlace(XNumber& a, XNumber& b) { a += b; }
void NumberSubtractInPlace(XNumber& a, XNumber& b) { a -= b; }
void NumberMultiplyInPlace(XNumber& a, XNumber& b) { a *= b; }
void NumberDivideInPlace(XNumber& a, XNumber& b) { a /= b; }
void NumberPowerInPlace(XNumber& a, XNumber& b) { a ^= b; }

// ---- The table ------------------------------------------------------------------------------------

using F = OperatorFamily;

constexpr OperatorRow Value(std::string_view spelling, uint8_t priority, int32_t code,
                            bool (*machine)(const MachineNumber&, const MachineNumber&, MachineNumber&),
                            XNumber* (*number)(XNumber&, XNumber&)) {
  return OperatorRow{spelling, priority, F::kValue, code, machine, nullptr, number, nullptr, nullptr};
}

constexpr OperatorRow Truth(std::string_view spelling, uint8_t priority, int32_t code,
                            bool (*machine)(const MachineNumber&, const MachineNumber&),
                            bool (*number)(XNumber&, XNumber&)) {
  return OperatorRow{spelling, priority, F::kTruth, code, nullptr, machine, nullptr, number, nullptr};
}

constexpr OperatorRow Compound(std::string_view spelling, int32_t plain, void (*inPlace)(XNumber&, XNumber&)) {
  return OperatorRow{spelling, 2, F::kCompound, plain, nullptr, nullptr, nullptr, nullptr, inPlace};
}

constexpr OperatorRow Plain(std::string_view spelling, uint8_t priority, OperatorFamily family, int32_t code) {
  return OperatorRow{spelling, priority, family, code, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// Row n is code n; row 0 stands for every code outside the table.
constexpr std::array<OperatorRow, kLastOperatorCode + 1> kRows = {
    Plain("", 0, F::kNone, 0),
    Plain("=", 2, F::kAssign, kOperatorAssign),
    Plain(",", 1, F::kComma, kOperatorComma),
    Truth("==", 9, kOperatorEqual, MachineEqual, NumberEqual),
    Truth("<", 10, kOperatorLess, MachineLess, NumberLess),
    Truth(">", 10, kOperatorGreater, MachineGreater, NumberGreater),
    Truth("<=", 10, kOperatorLessOrEqual, MachineLessOrEqual, NumberLessOrEqual),
    Truth(">=", 10, kOperatorGreaterOrEqual, MachineGreaterOrEqual, NumberGreaterOrEqual),
    Plain("!", 14, F::kNot, kOperatorNot),
    Truth("!=", 9, kOperatorNotEqual, MachineNotEqual, NumberNotEqual),
    Value("+", 15, kOperatorAdd, MachineValue<kOperatorAdd, kArithmeticAdd>, NumberAdd),
    Value("-", 16, kOperatorSubtract, MachineValue<kOperatorSubtract, kArithmeticSubtract>, NumberSubtract),
    Value("*", 19, kOperatorMultiply, MachineValue<kOperatorMultiply, kArithmeticMultiply>, NumberMultiply),
    Value("/", 20, kOperatorDivide, MachineValue<kOperatorDivide, kArithmeticDivide>, NumberDivide),
    // The remainder has no pre-check of its own (code 0 passes every test).
    Value("%", 13, kOperatorRemainder, MachineValue<kOperatorRemainder, 0>, NumberRemainder),
    Value("^", 24, kOperatorPower, MachinePower, NumberPower),
    Plain("", 0, F::kNone, kOperatorUnused),
    Plain("'", 0, F::kNone, kOperatorApostrophe),
    Plain("$", 0, F::kNone, kOperatorDollar),
    Plain("++", 22, F::kStep, kOperatorIncrement),
    Plain("--", 22, F::kStep, kOperatorDecrement),
    Compound("+=", kOperatorAdd, NumberAddInPlace),
    Compound("-=", kOperatorSubtract, NumberSubtractInPlace),
    Compound("*=", kOperatorMultiply, NumberMultiplyInPlace),
    Compound("/=", kOperatorDivide, NumberDivideInPlace),
    Compound("^=", kOperatorPower, NumberPowerInPlace),
    Value("&", 8, kOperatorBitAnd, nullptr, NumberBitAnd),
    Value("|", 6, kOperatorBitOr, nullptr, NumberBitOr),
    Truth("&&", 5, kOperatorAnd, MachineAnd, NumberAnd),
    Truth("||", 4, kOperatorOr, MachineOr, NumberOr),
};

}  // namespace

const OperatorRow& OperatorRowOf(int32_t code) noexcept {
  return code >= kFirstOperatorCode && code <= kLastOperatorCode ? kRows[static_cast<size_t>(code)] : kRows[0];
}

void ApplyNumberInPlace(int32_t code, XNumber& left, XNumber& right) {
  const OperatorRow& row = OperatorRowOf(code);
  if (row.numberInPlace == nullptr) {
    throw std::invalid_argument(std::string("no number operator in place for ") + std::string(row.spelling));
  }
  row.numberInPlace(left, right);
}

void TraceNumberStep(const OperatorRow& row, const MachineNumber& left, const MachineNumber& right) {
  if (!GlobalTraceLog().Enabled()) return;
  XNumber a;
  XNumber b;
  left.Write(a);
  right.Write(b);
  switch (row.family) {
    case OperatorFamily::kValue:
      if (row.number != nullptr) row.number(a, b);
      break;
    case OperatorFamily::kTruth:
      if (row.numberTruth != nullptr) row.numberTruth(a, b);
      break;
    case OperatorFamily::kCompound:
      if (row.numberInPlace != nullptr) row.numberInPlace(a, b);
      break;
    default:
      break;
  }
}

}  // namespace orbenta
