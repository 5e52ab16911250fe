/*
 * Fills one constant row per operator code with function pointers for two ways of computing:
 * directly on machine numbers, or through XNumber's own operators. OperatorRowOf finds a row by
 * plain index, so a row's position in the table must equal its code. A value row's machine step
 * may answer false, and the pair then belongs to the number function in the same row.
 * ApplyNumberInPlace calls a compound row's function on the caller's numbers, while
 * TraceNumberStep runs a row's number function on scratch copies.
 */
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
  // A kind other than __xnIntNumber is read through `real` below, so the kind decides which field
  // of the operand counts.
  const bool intA = a.kind == __xnIntNumber;
  const bool intB = b.kind == __xnIntNumber;
  if (intA && intB) {
    // The integer type travels with the value because the same result can fit one width and not
    // the other: 2147483647 + 1 fits __int64 but not int.
    return CheckOverflow(TypedInt{static_cast<XNumberIntType>(a.intType), a.integer},
                         TypedInt{static_cast<XNumberIntType>(b.intType), b.integer}, operation);
  }
  // In a mixed pair the operands keep their places, since order matters to subtraction and
  // division: 1 - 2.5 is not 2.5 - 1.
  if (intA) return CheckOverflow(TypedInt{static_cast<XNumberIntType>(a.intType), a.integer}, b.real, operation);
  if (intB) return CheckOverflow(a.real, TypedInt{static_cast<XNumberIntType>(b.intType), b.integer}, operation);
  return CheckOverflow(a.real, b.real, operation);
}

// Computes on both operands as doubles and writes `out` only on success. The division here has no
// zero test of its own, so MachineValue must run the pre-check first. A large integer can be
// rounded on the way in: 9007199254740993 becomes 9007199254740992.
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
      // fmod gives the result the sign of the dividend: -7.5 and 2.0 give -1.5.
      value = std::fmod(x, y);
      break;
    default: return false;
  }
  // A double result still fills the integer type and integer fields, with kIntTypeInt and 0; its
  // value is in the last field.
  out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value};
  return true;
}

// kCode selects the arithmetic and kPreCheck is the constant that the overflow check knows the
// operation by. They are separate numberings, so a row must pass a matching pair.
template <int32_t kCode, int32_t kPreCheck>
bool MachineValue(const MachineNumber& a, const MachineNumber& b, MachineNumber& out) {
  // The answer of IntegerStep is final: a false goes to the caller and does not fall through to
  // DoubleStep, which could round the integers. `handled` is there for the call's signature and is
  // not read here.
  if constexpr (kCode != kOperatorDivide) {
    if (BothInteger(a, b)) {
      bool handled = false;
      return IntegerStep(kCode, a, b, out, handled);
    }
  }
  // The two answers have opposite senses: a pre-check that reports gives true, and this step then
  // gives false.
  if (PreCheckReports(kPreCheck, a, b)) return false;
  if constexpr (kCode == kOperatorDivide) {
    // Both operands are cast before dividing, so 7 / 2 gives 3.5, where an integer division would
    // give 3.
    if (BothInteger(a, b)) {
      // The quotient of two integers is a double (the pre-check refused a zero divisor).
      out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0,
                          static_cast<double>(a.integer) / static_cast<double>(b.integer)};
      return true;
    }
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
  // Only the base's width is tested: an int 2 to the __int64 power 3 goes on to give 8.0, while an
  // __int64 2 to the int power 3 answers false.
  if (a.kind == __xnIntNumber && b.kind == __xnIntNumber && a.intType == kIntTypeInt64) return false;
  const double value = std::pow(a.AsDouble(), b.AsDouble());
  // Both 10 to the power 400 and 0 to the power -1 come out infinite here and answer false.
  if (std::isinf(value)) return false;
  out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value};
  return true;
}

// A comparison of two machine numbers; an integer meets a double as the integer's double.
template <int32_t kCode>
bool MachineCompare(const MachineNumber& a, const MachineNumber& b) {
  // Integers are compared as integers because doubles would lose the difference: 9007199254740993
  // and 9007199254740992 become the same double.
  if (BothInteger(a, b)) return ComparisonHolds<kCode>(a.integer, b.integer);
  return ComparisonHolds<kCode>(a.AsDouble(), b.AsDouble());
}

// Any value other than zero counts as true, so 0.5 and 2 give true. Both operands are already
// computed when this runs.
bool MachineAnd(const MachineNumber& a, const MachineNumber& b) { return !a.IsZero() && !b.IsZero(); }
bool MachineOr(const MachineNumber& a, const MachineNumber& b) { return !a.IsZero() || !b.IsZero(); }

// ---- Number model steps -------------------------------------------------------------------------

XNumber* NumberAdd(XNumber& a, XNumber& b) { return a + b; }
XNumber* NumberSubtract(XNumber& a, XNumber& b) { return a - b; }
XNumber* NumberMultiply(XNumber& a, XNumber& b) { return a * b; }
XNumber* NumberDivide(XNumber& a, XNumber& b) { return a / b; }
XNumber* NumberRemainder(XNumber& a, XNumber& b) { return a % b; }
// For XNumber, ^ is the power. C++ still ranks it below + and ==, so it needs brackets inside a
// longer expression.
XNumber* NumberPower(XNumber& a, XNumber& b) { return a ^ b; }
// These two operators answer with a reference, and taking its address fits them to the pointer
// type of the row's `number` field.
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

// The in-place functions return nothing: the result is left in `a`, whose former value is gone.
void NumberAddInPlace(XNumber& a, XNumber& b) { a += b; }
void NumberSubtractInPlace(XNumber& a, XNumber& b) { a -= b; }
void NumberMultiplyInPlace(XNumber& a, XNumber& b) { a *= b; }
void NumberDivideInPlace(XNumber& a, XNumber& b) { a /= b; }
void NumberPowerInPlace(XNumber& a, XNumber& b) { a ^= b; }

// ---- The table ------------------------------------------------------------------------------------

using F = OperatorFamily;

// The row is filled by position, so a field added to OperatorRow before the last pointer means
// changing all four builders. `machine` may be null, as for & and |.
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

// The code passed here is the plain operator's, not the row's own: the row of += holds
// kOperatorAdd. The priority is fixed at 2, the same as for =.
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
    Truth("==", 9, kOperatorEqual, MachineCompare<kOperatorEqual>, NumberEqual),
    Truth("<", 10, kOperatorLess, MachineCompare<kOperatorLess>, NumberLess),
    Truth(">", 10, kOperatorGreater, MachineCompare<kOperatorGreater>, NumberGreater),
    Truth("<=", 10, kOperatorLessOrEqual, MachineCompare<kOperatorLessOrEqual>, NumberLessOrEqual),
    Truth(">=", 10, kOperatorGreaterOrEqual, MachineCompare<kOperatorGreaterOrEqual>, NumberGreaterOrEqual),
    Plain("!", 14, F::kNot, kOperatorNot),
    Truth("!=", 9, kOperatorNotEqual, MachineCompare<kOperatorNotEqual>, NumberNotEqual),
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

// Both bounds are tested before the cast, since a negative code turned into size_t would become a
// huge index. The reference points into static storage and stays valid.
const OperatorRow& OperatorRowOf(int32_t code) noexcept {
  return code >= kFirstOperatorCode && code <= kLastOperatorCode ? kRows[static_cast<size_t>(code)] : kRows[0];
}

// Takes the compound code, not the plain one: kOperatorAdd has no in-place function and raises,
// although += computes with it. For a code outside the table the message ends after "for ",
// because row 0 has no spelling.
void ApplyNumberInPlace(int32_t code, XNumber& left, XNumber& right) {
  const OperatorRow& row = OperatorRowOf(code);
  if (row.numberInPlace == nullptr) {
    throw std::invalid_argument(std::string("no number operator in place for ") + std::string(row.spelling));
  }
  row.numberInPlace(left, right);
}

void TraceNumberStep(const OperatorRow& row, const MachineNumber& left, const MachineNumber& right) {
  if (!GlobalTraceLog().Enabled()) return;
  // The operator runs on fresh records, so a compound operator changes `a` here and not the
  // caller's number. Its answer is dropped.
  XNumber a;
  XNumber b;
  left.Write(a);
  right.Write(b);
  // Families without a number function, such as the assignment and the steps, reach the default
  // and trace nothing.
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
