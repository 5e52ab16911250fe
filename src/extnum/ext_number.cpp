#include "extnum/ext_number.h"

#include <limits>
#include <new>
#include <string>

#include "extnum/exponent_value.h"
#include "extnum/ext_number_operation.h"
#include "extnum/operation_context.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

DigitBaseError::DigitBaseError(int32_t baseCode)
    : std::invalid_argument("extreme number: base code " + std::to_string(baseCode) +
                            " has no digit base"),
      baseCode_(baseCode) {}

int64_t DigitBase(int32_t baseCode) {
  switch (baseCode) {
    case kDigitCapacity10:
      return 10;
    case kDigitCapacity16:
      return 16;
    case kDigitCapacity256:
      return 256;
    case kDigitCapacity65536:
      return 65536;
    default:
      throw DigitBaseError(baseCode);
  }
}

namespace {

// The first `count` cells of an array; a count beyond the array is a broken
// record and never read past.
DigitArray CopyOfDigits(const DigitArray& digits, uint64_t count) {
  if (count > digits.size()) throw std::out_of_range("extreme number: digit count exceeds its array");
  return DigitArray(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

ExtNumber::ExtNumber(const ExtNumber& other) { SetFrom(&other); }

// Every member is an owner; the record releases all it holds.
ExtNumber::~ExtNumber() = default;

void ExtNumber::Assign(const ExtNumber* from) {
  if (!IsValidPointer(from)) throw std::bad_alloc();
  if (from == this) return;
  // Everything is copied out of the source before this number changes, so the
  // source may be a part of this number (its exponent or its result).
  DigitArray newLeft = CopyOfDigits(from->left_, from->leftL_);
  DigitArray newRight = CopyOfDigits(from->right, from->rightL);
  std::unique_ptr<ExtFraction> newFraction;
  if (from->ownsFraction == 1 && from->fraction) {
    newFraction = std::make_unique<ExtFraction>(*from->fraction);
  }
  std::unique_ptr<ExtNumber> newExponent;
  if (from->mantissaType == __mantissaExtreme && from->mantissaExt) {
    newExponent = std::make_unique<ExtNumber>();
    newExponent->Assign(from->mantissaExt.get());
  }

  left_ = std::move(newLeft);
  leftL_ = from->leftL_;
  right = std::move(newRight);
  rightL = from->rightL;
  kernelForm.store(from->kernelForm.load());
  // A source without an exact fraction must not leave this number's old one in
  // place: the fraction-aware operations would add it to the new value.
  fraction = std::move(newFraction);
  ownsFraction = fraction ? 1 : 0;
  sign = from->sign;
  fixedDigits = from->fixedDigits;
  mantissaType = from->mantissaType;
  if (mantissaType == __mantissaNormal) {
    mantissa = from->mantissa;
  } else if (mantissaType == __mantissaExtreme) {
    mantissaExt = std::move(newExponent);
  }
  divPrecision = from->divPrecision;
  rootPrecision = from->rootPrecision;
  logPrecision = from->logPrecision;
  DigitCapacity = from->DigitCapacity;
}

void ExtNumber::Assign(std::unique_ptr<ExtNumber> from) {
  if (!from) throw std::bad_alloc();
  Assign(from.get());
}

bool ExtNumber::SetFrom(const ExtNumber* from) {
  if (!IsValidPointer(from)) return false;
  if (from == this) return true;
  // Copied out first: `from` may be a part of this number.
  DigitArray newLeft = CopyOfDigits(from->left_, from->leftL_);
  DigitArray newRight = CopyOfDigits(from->right, from->rightL);
  std::unique_ptr<ExtNumber> newExponent;
  if (from->mantissaType == __mantissaExtreme && from->mantissaExt) {
    newExponent = NumberOps().Copy(from->mantissaExt.get());
  }
  // The copy shares the operand records of the provenance.
  std::unique_ptr<ExtNumberSource> newSource;
  if (from->source) newSource = std::make_unique<ExtNumberSource>(*from->source);
  const uint64_t newLeftL = from->leftL_;
  const uint64_t newRightL = from->rightL;
  const int32_t newSign = from->sign;
  const int32_t newBase = from->DigitCapacity;
  const int32_t newKind = from->mantissaType;
  const int32_t newMantissa = from->mantissa;

  left_ = std::move(newLeft);
  leftL_ = newLeftL;
  right = std::move(newRight);
  rightL = newRightL;
  kernelForm.store(from->kernelForm.load());
  sign = newSign;
  DigitCapacity = newBase;
  mantissaType = newKind;
  if (newKind == __mantissaNormal) {
    mantissa = newMantissa;
  } else if (newKind == __mantissaExtreme) {
    mantissaExt = std::move(newExponent);
  }
  if (newSource) source = std::move(newSource);
  return true;
}

bool ExtNumber::SetParts(std::span<const ExtDigit> integerDigits,
                         std::span<const ExtDigit> fractionDigits, int32_t newSign,
                         int32_t baseCode) {
  const int32_t code = baseCode == kDigitCapacityLibrary ? RunningDigitCapacity() : baseCode;
  DigitBase(code);  // refuses codes without a base
  DigitCapacity = code;
  left_.assign(integerDigits.begin(), integerDigits.end());
  leftL_ = integerDigits.size();
  right.assign(fractionDigits.begin(), fractionDigits.end());
  rightL = fractionDigits.size();
  sign = newSign;
  return true;
}

std::unique_ptr<ExtNumber> ExtNumber::Negated() const {
  return NumberOps().NegatedCopy(this);
}

bool ExtNumber::DigitsInRange(bool fractionPart) const {
  const DigitArray& digits = fractionPart ? right : left_;
  const uint64_t count = fractionPart ? rightL : leftL_;
  if (count > digits.size()) return false;
  int64_t base = 0;  // a code without a base: every digit fails
  if (DigitCapacity >= kDigitCapacity10 && DigitCapacity <= kDigitCapacity65536) {
    base = DigitBase(DigitCapacity);
  }
  for (uint64_t i = 0; i < count; ++i) {
    const int32_t digit = static_cast<int32_t>(digits[i].value);
    if (digit < 0 || digit >= base) return false;
  }
  return true;
}

bool ExtNumber::CheckParts(bool deep) const {
  if ((!left_.empty() && leftL_ == 0) || (!right.empty() && rightL == 0)) return false;
  if (!deep) return true;
  return DigitsInRange(false) && DigitsInRange(true);
}

int32_t ExtNumber::GetMantissa() const {
  switch (mantissaType) {
    case __mantissaNormal:
      return mantissa;
    case __mantissaExtreme:
      return NumberOps().ToInt(mantissaExt.get());
    default:
      return 0;
  }
}

void ExtNumber::ClearExponent() noexcept {
  mantissaType = __mantissaNone;
  mantissa = 0;
  mantissaExt.reset();
}

void ReleaseExtNumber(std::unique_ptr<ExtNumber>& number) noexcept { number.reset(); }

ExtNumber& ExtNumber::operator=(double value) {
  Assign(NumberOps().FromDouble(value));
  return *this;
}

ExtNumber& ExtNumber::operator=(const char* text) {
  if (!IsValidPointer(text)) throw std::bad_alloc();
  Assign(NumberOps().FromText(text, kDigitCapacityLibrary));
  return *this;
}

}  // namespace orbenta
