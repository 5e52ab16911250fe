// The operators of the extreme number: arithmetic through the library
// (ext_arithmetic.h), comparison through the operation set, assignment
// through Assign.

#include <atomic>
#include <memory>
#include <stdexcept>

#include "extnum/ext_arithmetic.h"
#include "extnum/ext_internal.h"
#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "runtime/run_control.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

// Borrowed pointer, null until InstallExtArithmetic runs. The object behind it must outlive every
// operator call made through it.
std::atomic<ExtArithmetic*> installed{nullptr};

using Arithmetic = ExtArithmeticOperation;

// The installed arithmetic is looked up on each call, so an operator used before installation
// raises std::logic_error and leaves its operands as they were.
std::unique_ptr<ExtNumber> Compute(Arithmetic operation, const ExtNumber& a, const ExtNumber& b) {
  return InstalledExtArithmetic().Compute(operation, a, b);
}

std::unique_ptr<ExtNumber> FromInt(int32_t value) { return Ops().FromInt(value, kDigitCapacityLibrary); }

bool RunStopped() { return RunStopRequested(); }

// The answer replaces the previous result only once it is computed, so an
// operand that is the previous result is read before it goes.
ExtNumber* KeepAsResult(ExtNumber& number, std::unique_ptr<ExtNumber> answer) {
  // The move frees the answer of the number's previous operator, so a pointer returned earlier for
  // the same number dangles from here on. The number owns the new answer; callers only borrow it.
  // A null answer is kept and returned as null.
  number.result = std::move(answer);
  return number.result.get();
}

// Computes into number.result, then makes the answer the number's own value. With 7 += 5 the
// result holds 12, which is moved out and assigned. If the answer is null or a stop of the run is
// requested, the number's value stays as it was; after a stop the computed answer remains in
// result.
ExtNumber& CompoundAssign(ExtNumber& number, Arithmetic operation, const ExtNumber& other) {
  KeepAsResult(number, Compute(operation, number, other));
  if (number.result && !RunStopped()) {
    // Taking the answer out of the number first keeps it alive in a local while Assign reads it,
    // whatever Assign does to the result field.
    std::unique_ptr<ExtNumber> answer = std::move(number.result);
    number.Assign(answer.get());
  }
  return number;
}

ExtNumberCompare CompareWith(const ExtNumber& number, const ExtNumber& other) {
  return Ops().Compare(&number, &other);
}

// The integer is made in the library's digit setting, and Compare takes both operands to be in the
// same base, so the number must be in that setting too.
ExtNumberCompare CompareWith(const ExtNumber& number, int32_t other) {
  const auto value = FromInt(other);
  return Ops().Compare(&number, value.get());
}

}  // namespace

// Passing null uninstalls the arithmetic; operators called later raise std::logic_error. Ownership
// stays with the caller.
void InstallExtArithmetic(ExtArithmetic* arithmetic) noexcept {
  installed.store(arithmetic, std::memory_order_release);
}

ExtArithmetic& InstalledExtArithmetic() {
  // The acquire load pairs with the release store in InstallExtArithmetic, so a thread that sees
  // the pointer also sees the object as it was set up before installation.
  ExtArithmetic* arithmetic = installed.load(std::memory_order_acquire);
  if (arithmetic == nullptr) throw std::logic_error("the calculation library has not been started");
  return *arithmetic;
}

// Not const because the answer is stored in the left operand. After p = a + b, evaluating a * b
// frees what p points to; copy the first answer if both are needed. The right operand is passed as
// const.
ExtNumber* ExtNumber::operator+(const ExtNumber& other) {
  return KeepAsResult(*this, Compute(Arithmetic::kSum, *this, other));
}

ExtNumber* ExtNumber::operator-(const ExtNumber& other) {
  return KeepAsResult(*this, Compute(Arithmetic::kDifference, *this, other));
}

ExtNumber* ExtNumber::operator*(const ExtNumber& other) {
  return KeepAsResult(*this, Compute(Arithmetic::kProduct, *this, other));
}

ExtNumber* ExtNumber::operator/(const ExtNumber& other) {
  return KeepAsResult(*this, Compute(Arithmetic::kQuotient, *this, other));
}

ExtNumber* ExtNumber::operator%(const ExtNumber& other) {
  return KeepAsResult(*this, Compute(Arithmetic::kRemainder, *this, other));
}

ExtNumber* ExtNumber::operator^(const ExtNumber& other) {
  return KeepAsResult(*this, Compute(Arithmetic::kPower, *this, other));
}

// The integer operand becomes a temporary number in the library's digit setting; it lives until
// the answer is stored, then goes.
ExtNumber* ExtNumber::operator+(int32_t other) {
  const auto value = FromInt(other);
  return KeepAsResult(*this, Compute(Arithmetic::kSum, *this, *value));
}

ExtNumber* ExtNumber::operator-(int32_t other) {
  const auto value = FromInt(other);
  return KeepAsResult(*this, Compute(Arithmetic::kDifference, *this, *value));
}

ExtNumber* ExtNumber::operator*(int32_t other) {
  const auto value = FromInt(other);
  return KeepAsResult(*this, Compute(Arithmetic::kProduct, *this, *value));
}

ExtNumber* ExtNumber::operator/(int32_t other) {
  const auto value = FromInt(other);
  return KeepAsResult(*this, Compute(Arithmetic::kQuotient, *this, *value));
}

ExtNumber* ExtNumber::operator%(int32_t other) {
  const auto value = FromInt(other);
  return KeepAsResult(*this, Compute(Arithmetic::kRemainder, *this, *value));
}

ExtNumber* ExtNumber::operator^(int32_t other) {
  const auto value = FromInt(other);
  return KeepAsResult(*this, Compute(Arithmetic::kPower, *this, *value));
}

// The negated number takes the same result slot as the binary operators, so it too replaces their
// last answer.
ExtNumber* ExtNumber::operator-() { return KeepAsResult(*this, Negated()); }

bool ExtNumber::operator>(const ExtNumber& other) const { return CompareWith(*this, other) == kExtGreater; }
bool ExtNumber::operator<(const ExtNumber& other) const { return CompareWith(*this, other) == kExtLess; }
// Tested as "not less", so equality counts: 5 >= 5 gets kExtEqual from Compare, which differs from
// kExtLess, and is true.
bool ExtNumber::operator>=(const ExtNumber& other) const { return CompareWith(*this, other) != kExtLess; }
bool ExtNumber::operator<=(const ExtNumber& other) const { return CompareWith(*this, other) != kExtGreater; }
bool ExtNumber::operator==(const ExtNumber& other) const { return CompareWith(*this, other) == kExtEqual; }
bool ExtNumber::operator!=(const ExtNumber& other) const { return CompareWith(*this, other) != kExtEqual; }
// Each comparison with an integer allocates a temporary number; in a loop, a number made once and
// compared through the other overload avoids this.
bool ExtNumber::operator>(int32_t other) const { return CompareWith(*this, other) == kExtGreater; }
bool ExtNumber::operator<(int32_t other) const { return CompareWith(*this, other) == kExtLess; }
bool ExtNumber::operator>=(int32_t other) const { return CompareWith(*this, other) != kExtLess; }
bool ExtNumber::operator<=(int32_t other) const { return CompareWith(*this, other) != kExtGreater; }
bool ExtNumber::operator==(int32_t other) const { return CompareWith(*this, other) == kExtEqual; }
bool ExtNumber::operator!=(int32_t other) const { return CompareWith(*this, other) != kExtEqual; }

// Also true for a number of sign 0 that still holds non-zero digits, since IsZero asks Compare as
// well.
bool ExtNumber::operator!() const { return Ops().IsZero(this); }

// Steps first and copies afterwards, so the returned copy holds the new value: from 5, both the
// number and the copy are 6.
ExtNumber ExtNumber::operator++(int) {
  Ops().Increment(this);
  return ExtNumber(*this);
}

ExtNumber ExtNumber::operator--(int) {
  Ops().Decrement(this);
  return ExtNumber(*this);
}

ExtNumber& ExtNumber::operator=(const ExtNumber& other) {
  Assign(&other);
  return *this;
}

ExtNumber& ExtNumber::operator=(int32_t value) {
  Assign(FromInt(value));
  return *this;
}

// The sum is complete before the number is overwritten, so x += x is fine: 7 gives 14.
ExtNumber& ExtNumber::operator+=(const ExtNumber& other) { return CompoundAssign(*this, Arithmetic::kSum, other); }

ExtNumber& ExtNumber::operator-=(const ExtNumber& other) {
  return CompoundAssign(*this, Arithmetic::kDifference, other);
}

ExtNumber& ExtNumber::operator*=(const ExtNumber& other) {
  return CompoundAssign(*this, Arithmetic::kProduct, other);
}

ExtNumber& ExtNumber::operator/=(const ExtNumber& other) {
  return CompoundAssign(*this, Arithmetic::kQuotient, other);
}

ExtNumber& ExtNumber::operator%=(const ExtNumber& other) {
  return CompoundAssign(*this, Arithmetic::kRemainder, other);
}

ExtNumber& ExtNumber::operator^=(const ExtNumber& other) { return CompoundAssign(*this, Arithmetic::kPower, other); }

}  // namespace orbenta
