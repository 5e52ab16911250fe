// The arithmetic operators of a number: the two-operand operators, which
// keep their answer in the left operand's `result`, the compound forms, which
// change the left operand, the unary minus and the steps.

#include <memory>
#include <new>

#include "number/number_internal.h"
#include "number/number_record.h"
#include "runtime/run_control.h"

namespace orbenta {

using namespace number_detail;

namespace {

// The left operand's answer, computed apart and put in its `result` only
// then, so that the right operand may be the previous answer. A stop during
// the operation gives the integer zero, unless `keepAfterStop`.
XNumber* Calculate(XNumber& left, const void* right, XNumberArgKind kind, double operation,
                   bool keepAfterStop = false) {
  // When a stop is already pending, the caller gets the left operand itself and `result` keeps its
  // earlier answer. The returned pointer therefore need not be an answer, and the caller must
  // never delete it.
  if (RunStopRequested()) return &left;
  auto answer = std::make_unique<XNumber>();
  XNumber::CalculateNumber(answer, &left, right, kind, operation, kind == kArgXNumber);
  // An interrupted calculation may have left a partial value in `answer`; a fresh number replaces
  // it, so callers see a plain zero.
  if (!keepAfterStop && RunStopRequested()) answer = std::make_unique<XNumber>();
  // The move destroys the previous answer. After p = a + b, a later a * c leaves p dangling, so a
  // caller who needs both must copy the first. A right operand that was the previous answer dies
  // here too, after its last use.
  left.result = std::move(answer);
  // The left operand keeps ownership, so the pointer lives no longer than that operand does.
  return left.result.get();
}

// left op= right. An answer that a stop interrupted, or the error value of a
// failed operation, leaves the left operand as it was.
XNumber& CalculateInPlace(XNumber& left, const void* right, XNumberArgKind kind, double operation) {
  if (RunStopRequested()) return left;
  auto answer = std::make_unique<XNumber>();
  XNumber::CalculateNumber(answer, &left, right, kind, operation, kind == kArgXNumber);
  // Both tests stand before the assignment, so the left operand holds either its old value or the
  // complete new one. The caller gets the same reference in both cases and cannot tell from it
  // that the operation failed.
  if (RunStopRequested() || answer->marked != 0) return left;
  XNumber::AssignNumber(&left, answer.get(), kArgXNumber, true);
  // The stored answer belonged to the old value, so it is dropped, and pointers from earlier
  // two-operand operators on this number end here. It must stay after the calculation, because
  // `right` may be that very answer. The early returns above keep it.
  left.result.reset();
  return left;
}

}  // namespace

// ---- Two-operand operators ------------------------------------------------------------

XNumber* XNumber::operator+(const IntFraction& right) {
  // The left value stays as it is and only its `result` changes. As the answer is a pointer, a
  // chain has to dereference it: `*(a + b) + c`, since `(a + b) + 1` would be pointer arithmetic.
  return Calculate(*this, &right, kArgFraction, XNumberOperation::kAdd);
}
XNumber* XNumber::operator+(const ExtNumber& right) {
  return Calculate(*this, &right, kArgExtNumber, XNumberOperation::kAdd);
}
// The right operand is a non-const reference, so a temporary number cannot be passed; a named
// number or a dereferenced answer can.
XNumber* XNumber::operator+(XNumber& right) { return Calculate(*this, &right, kArgXNumber, XNumberOperation::kAdd); }
XNumber* XNumber::operator+(int32_t right) { return Calculate(*this, &right, kArgInt, XNumberOperation::kAdd); }
XNumber* XNumber::operator+(double right) { return Calculate(*this, &right, kArgDouble, XNumberOperation::kAdd); }
XNumber* XNumber::operator+(uint32_t right) { return *this + static_cast<int32_t>(right); }
XNumber* XNumber::operator+(XLong right) { return *this + right.value; }
XNumber* XNumber::operator+(XULong right) { return *this + static_cast<int32_t>(right.value); }

XNumber* XNumber::operator-(const IntFraction& right) {
  return Calculate(*this, &right, kArgFraction, XNumberOperation::kSubtract);
}
XNumber* XNumber::operator-(const ExtNumber& right) {
  return Calculate(*this, &right, kArgExtNumber, XNumberOperation::kSubtract);
}
XNumber* XNumber::operator-(XNumber& right) {
  return Calculate(*this, &right, kArgXNumber, XNumberOperation::kSubtract);
}
XNumber* XNumber::operator-(int32_t right) { return Calculate(*this, &right, kArgInt, XNumberOperation::kSubtract); }
XNumber* XNumber::operator-(double right) {
  return Calculate(*this, &right, kArgDouble, XNumberOperation::kSubtract);
}

XNumber* XNumber::operator*(const IntFraction& right) {
  return Calculate(*this, &right, kArgFraction, XNumberOperation::kMultiply);
}
XNumber* XNumber::operator*(const ExtNumber& right) {
  return Calculate(*this, &right, kArgExtNumber, XNumberOperation::kMultiply);
}
XNumber* XNumber::operator*(XNumber& right) {
  // Calculate makes the same test, but it is needed here as well: without it a stopped run would
  // still write the two trace lines.
  if (RunStopRequested()) return this;
  Trace("XNumber: operator*(XNumber&) : start");
  XNumber* answer = Calculate(*this, &right, kArgXNumber, XNumberOperation::kMultiply);
  // This line is written even when a stop came during the multiplication, since Calculate returns
  // normally then. An exception from the calculation skips it, which leaves a start without a
  // finish in the log.
  Trace("XNumber: operator*(XNumber&) : finish");
  return answer;
}
XNumber* XNumber::operator*(int32_t right) { return Calculate(*this, &right, kArgInt, XNumberOperation::kMultiply); }
XNumber* XNumber::operator*(double right) {
  return Calculate(*this, &right, kArgDouble, XNumberOperation::kMultiply);
}

XNumber* XNumber::operator/(const IntFraction& right) {
  // The divisor is not tested for zero at this level; what such a division yields is decided in
  // CalculateNumber.
  return Calculate(*this, &right, kArgFraction, XNumberOperation::kDivide);
}
XNumber* XNumber::operator/(const ExtNumber& right) {
  return Calculate(*this, &right, kArgExtNumber, XNumberOperation::kDivide);
}
XNumber* XNumber::operator/(XNumber& right) {
  return Calculate(*this, &right, kArgXNumber, XNumberOperation::kDivide);
}
XNumber* XNumber::operator/(int32_t right) { return Calculate(*this, &right, kArgInt, XNumberOperation::kDivide); }
XNumber* XNumber::operator/(double right) { return Calculate(*this, &right, kArgDouble, XNumberOperation::kDivide); }

XNumber* XNumber::operator%(const IntFraction& right) {
  // With `true`, an answer finished while a stop came in is kept as computed; the other %
  // overloads replace it with zero.
  return Calculate(*this, &right, kArgFraction, XNumberOperation::kModulo, true);
}
XNumber* XNumber::operator%(const ExtNumber& right) {
  return Calculate(*this, &right, kArgExtNumber, XNumberOperation::kModulo);
}
XNumber* XNumber::operator%(XNumber& right) {
  return Calculate(*this, &right, kArgXNumber, XNumberOperation::kModulo);
}
XNumber* XNumber::operator%(int32_t right) { return Calculate(*this, &right, kArgInt, XNumberOperation::kModulo); }
XNumber* XNumber::operator%(double right) { return Calculate(*this, &right, kArgDouble, XNumberOperation::kModulo); }

// In this class ^ raises to a power, but C++ still gives it the precedence of exclusive or, below
// + and * and even below the comparisons. `a ^ 2 * 3` is therefore a ^ 6, and a power inside a
// larger expression needs parentheses.
XNumber* XNumber::operator^(const IntFraction& right) {
  return Calculate(*this, &right, kArgFraction, XNumberOperation::kPower);
}
XNumber* XNumber::operator^(const ExtNumber& right) {
  return Calculate(*this, &right, kArgExtNumber, XNumberOperation::kPower);
}
XNumber* XNumber::operator^(XNumber& right) { return Calculate(*this, &right, kArgXNumber, XNumberOperation::kPower); }
XNumber* XNumber::operator^(int32_t right) {
  // An int exponent keeps its answer after a stop, as % with a fraction does; the other power
  // overloads fall back to zero.
  return Calculate(*this, &right, kArgInt, XNumberOperation::kPower, true);
}
XNumber* XNumber::operator^(double right) { return Calculate(*this, &right, kArgDouble, XNumberOperation::kPower); }

// ---- Unary minus and steps ----------------------------------------------------------------

XNumber* XNumber::operator-() {
  // During a stop the caller gets this number itself, with its sign unchanged.
  if (RunStopRequested()) return this;
  // The negated copy is complete before it replaces the old answer, so if building it throws,
  // `result` still holds what it held. The number itself is not negated.
  result = NegatedCopy(*this);
  return result.get();
}

std::unique_ptr<XNumber> XNumber::NegatedCopy(const XNumber& other) {
  try {
    auto negated = std::make_unique<XNumber>();
    // The copy is filled through AssignNumber and then negated, so `other` is only read. There is
    // no stop test here; the caller has to make it, as the unary minus does.
    AssignNumber(negated.get(), &other, kArgXNumber, true);
    negated->Negate();
    return negated;
  } catch (const std::bad_alloc&) {
    throw std::bad_alloc();
  }
}

XNumber XNumber::operator++() {
  Step(*this, 1);
  // A copy is returned, not a reference as with a built-in ++. With a at 5, `++(++a)` leaves a at
  // 6, because the second step only changes the temporary.
  return XNumber(*this);
}

XNumber XNumber::operator--() {
  // The step is the same as for ++ with the opposite amount, and the copy is taken afterwards, so
  // it shows the value after the step.
  Step(*this, -1);
  return XNumber(*this);
}

// ---- Compound forms -------------------------------------------------------------------------

XNumber& XNumber::operator+=(const IntFraction& right) {
  return CalculateInPlace(*this, &right, kArgFraction, XNumberOperation::kAdd);
}
XNumber& XNumber::operator+=(const ExtNumber& right) {
  return CalculateInPlace(*this, &right, kArgExtNumber, XNumberOperation::kAdd);
}
XNumber& XNumber::operator+=(XNumber& right) {
  // `right` may be this same number: the sum is worked out in a separate answer and assigned
  // afterwards, so a += a with a at 3 reads 3 twice and gives 6.
  return CalculateInPlace(*this, &right, kArgXNumber, XNumberOperation::kAdd);
}
XNumber& XNumber::operator+=(int32_t right) {
  return CalculateInPlace(*this, &right, kArgInt, XNumberOperation::kAdd);
}
XNumber& XNumber::operator+=(double right) {
  return CalculateInPlace(*this, &right, kArgDouble, XNumberOperation::kAdd);
}

XNumber& XNumber::operator-=(const IntFraction& right) {
  return CalculateInPlace(*this, &right, kArgFraction, XNumberOperation::kSubtract);
}
XNumber& XNumber::operator-=(const ExtNumber& right) {
  return CalculateInPlace(*this, &right, kArgExtNumber, XNumberOperation::kSubtract);
}
XNumber& XNumber::operator-=(XNumber& right) {
  return CalculateInPlace(*this, &right, kArgXNumber, XNumberOperation::kSubtract);
}
XNumber& XNumber::operator-=(int32_t right) {
  return CalculateInPlace(*this, &right, kArgInt, XNumberOperation::kSubtract);
}
XNumber& XNumber::operator-=(double right) {
  return CalculateInPlace(*this, &right, kArgDouble, XNumberOperation::kSubtract);
}

XNumber& XNumber::operator*=(const IntFraction& right) {
  return CalculateInPlace(*this, &right, kArgFraction, XNumberOperation::kMultiply);
}
XNumber& XNumber::operator*=(const ExtNumber& right) {
  return CalculateInPlace(*this, &right, kArgExtNumber, XNumberOperation::kMultiply);
}
XNumber& XNumber::operator*=(XNumber& right) {
  // Unlike the two-operand form, this multiplication writes no trace lines.
  return CalculateInPlace(*this, &right, kArgXNumber, XNumberOperation::kMultiply);
}
XNumber& XNumber::operator*=(int32_t right) {
  return CalculateInPlace(*this, &right, kArgInt, XNumberOperation::kMultiply);
}
XNumber& XNumber::operator*=(double right) {
  return CalculateInPlace(*this, &right, kArgDouble, XNumberOperation::kMultiply);
}

XNumber& XNumber::operator/=(const IntFraction& right) {
  return CalculateInPlace(*this, &right, kArgFraction, XNumberOperation::kDivide);
}
XNumber& XNumber::operator/=(const ExtNumber& right) {
  return CalculateInPlace(*this, &right, kArgExtNumber, XNumberOperation::kDivide);
}
XNumber& XNumber::operator/=(XNumber& right) {
  // If the division yields the error value, the dividend keeps its old value, whereas `a / b`
  // hands that error value to the caller through `result`.
  return CalculateInPlace(*this, &right, kArgXNumber, XNumberOperation::kDivide);
}
XNumber& XNumber::operator/=(int32_t right) {
  return CalculateInPlace(*this, &right, kArgInt, XNumberOperation::kDivide);
}
XNumber& XNumber::operator/=(double right) {
  return CalculateInPlace(*this, &right, kArgDouble, XNumberOperation::kDivide);
}

XNumber& XNumber::operator%=(const IntFraction& right) {
  // The exception made for % with a fraction does not carry over: a stop during the calculation
  // discards the answer, and the left operand stays as it was.
  return CalculateInPlace(*this, &right, kArgFraction, XNumberOperation::kModulo);
}
XNumber& XNumber::operator%=(const ExtNumber& right) {
  return CalculateInPlace(*this, &right, kArgExtNumber, XNumberOperation::kModulo);
}
XNumber& XNumber::operator%=(XNumber& right) {
  return CalculateInPlace(*this, &right, kArgXNumber, XNumberOperation::kModulo);
}
XNumber& XNumber::operator%=(int32_t right) {
  return CalculateInPlace(*this, &right, kArgInt, XNumberOperation::kModulo);
}
XNumber& XNumber::operator%=(double right) {
  return CalculateInPlace(*this, &right, kArgDouble, XNumberOperation::kModulo);
}

XNumber& XNumber::operator^=(const IntFraction& right) {
  return CalculateInPlace(*this, &right, kArgFraction, XNumberOperation::kPower);
}
XNumber& XNumber::operator^=(const ExtNumber& right) {
  return CalculateInPlace(*this, &right, kArgExtNumber, XNumberOperation::kPower);
}
XNumber& XNumber::operator^=(XNumber& right) {
  return CalculateInPlace(*this, &right, kArgXNumber, XNumberOperation::kPower);
}
XNumber& XNumber::operator^=(int32_t right) {
  // Here too an answer that a stop overtakes is thrown away, although the two-operand power with
  // an int keeps it.
  return CalculateInPlace(*this, &right, kArgInt, XNumberOperation::kPower);
}
XNumber& XNumber::operator^=(double right) {
  // The compound power has the low precedence of an assignment, so `a ^= b + 1` raises a to the
  // power b + 1 without parentheses.
  return CalculateInPlace(*this, &right, kArgDouble, XNumberOperation::kPower);
}

}  // namespace orbenta
