#include "extnum/ext_number.h"

#include <limits>
#include <new>
#include <string>

#include "extnum/exponent_value.h"
#include "extnum/kernel_form.h"
#include "extnum/ext_number_operation.h"
#include "extnum/operation_context.h"
#include "kernel/digit_conversion.h"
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

// What a copy and a move of a number both take over besides its digits and
// the parts it owns: the sign, the exponent's kind and small exponent, the
// digit counts, the bound and the base.
void TakeScalars(ExtNumber& to, const ExtNumber& from) {
  to.sign = from.sign;
  to.fixedDigits = from.fixedDigits;
  to.mantissaType = from.mantissaType;
  if (to.mantissaType == __mantissaNormal) to.mantissa = from.mantissa;
  to.divPrecision = from.divPrecision;
  to.rootPrecision = from.rootPrecision;
  to.logPrecision = from.logPrecision;
  to.shownDigits = from.shownDigits;
  to.error = from.error;
  to.DigitCapacity = from.DigitCapacity;
}

}  // namespace

FractionCells FractionCells::Prefix(std::size_t count) const {
  if (count == size()) return *this;
  return FractionCells(CopyOfDigits(Cells(), count));
}

// Constant-initialised: empty before any constructor runs.
constinit const DigitArray SharedDigits::kEmpty;

ExtNumber::ExtNumber(const ExtNumber& other) { SetFrom(&other); }

DigitArray DigitsOfForm(const KernelForm& form) {
  DigitArray digits;
  kernel::AppendDigits(form.value, static_cast<uint64_t>(DigitBase(form.baseCode)), digits);
  return digits;
}

void ExtNumber::WriteCellsNow() const {
  for (;;) {
    uint8_t state = cells_.load(std::memory_order_acquire);
    if (state == kCellsWritten) return;
    if (state == kCellsWriting) {
      cells_.wait(kCellsWriting, std::memory_order_acquire);
      continue;
    }
    if (!cells_.compare_exchange_weak(state, kCellsWriting, std::memory_order_acq_rel)) continue;
    try {
      DigitArray cells = DigitsOfForm(*kernelForm_.load());
      leftL_ = cells.size();
      left_.Set(std::move(cells));
    } catch (...) {
      // Left pending: the next read tries again, and the error reaches this one.
      cells_.store(kCellsPending, std::memory_order_release);
      cells_.notify_all();
      throw;
    }
    cells_.store(kCellsWritten, std::memory_order_release);
    cells_.notify_all();
    return;
  }
}

void ExtNumber::DropForm() {
  WritePendingCells();
  kernelForm_.store(nullptr);
  formHeld_.store(false, std::memory_order_relaxed);
}

void ExtNumber::KeepForm(std::shared_ptr<const KernelForm> form) const {
  const bool held = form != nullptr;
  kernelForm_.store(std::move(form));
  formHeld_.store(held, std::memory_order_relaxed);
}

void ExtNumber::SetPendingLeft(std::shared_ptr<const KernelForm> form) {
  if (!form || form->value.IsZero()) throw std::invalid_argument("extreme number: a pending form must be non-zero");
  left_.Clear();
  leftL_ = 0;
  KeepForm(std::move(form));
  cells_.store(kCellsPending, std::memory_order_release);
}

void ExtNumber::ReplaceLeft(DigitArray cells, uint64_t count) {
  if (count > cells.size()) throw std::out_of_range("extreme number: digit count exceeds its array");
  left_.Set(std::move(cells));
  leftL_ = count;
  cells_.store(kCellsWritten, std::memory_order_release);
  if (formHeld_.load(std::memory_order_relaxed)) KeepForm(nullptr);
}

void ExtNumber::CopyLeftFrom(const ExtNumber& from) {
  if (&from == this) return;
  std::shared_ptr<const KernelForm> form = from.kernelForm_.load();
  if (from.cells_.load(std::memory_order_acquire) != kCellsWritten) {
    // Another reader may be writing the source's cells meanwhile: only its
    // form is read.
    KeepForm(std::move(form));
    left_.Clear();
    leftL_ = 0;
    cells_.store(kCellsPending, std::memory_order_release);
    return;
  }
  if (from.leftL_ > from.left_.Cells().size()) {
    throw std::out_of_range("extreme number: digit count exceeds its array");
  }
  left_ = from.left_;
  leftL_ = from.leftL_;
  cells_.store(kCellsWritten, std::memory_order_release);
  KeepForm(std::move(form));
}

void ExtNumber::TakeLeftFrom(ExtNumber& from) {
  if (&from == this) return;
  if (from.CellsPending()) {
    // The form is shared; the cells `from` gives up are never written.
    CopyLeftFrom(from);
    from.left_.Clear();
    from.leftL_ = 0;
    from.KeepForm(nullptr);
    from.cells_.store(kCellsWritten, std::memory_order_release);
    return;
  }
  if (from.leftL_ > from.left_.Cells().size()) {
    throw std::out_of_range("extreme number: digit count exceeds its array");
  }
  left_ = std::move(from.left_);
  leftL_ = from.leftL_;
  cells_.store(kCellsWritten, std::memory_order_release);
  KeepForm(from.kernelForm_.load());
  from.left_.Clear();
  from.leftL_ = 0;
  from.KeepForm(nullptr);
}

// Every member is an owner; the record releases all it holds.
ExtNumber::~ExtNumber() = default;

void ExtNumber::Assign(const ExtNumber* from) {
  if (!IsValidPointer(from)) throw std::bad_alloc();
  if (from == this) return;
  // Everything is copied out of the source before this number changes, so the
  // source may be a part of this number (its exponent or its result).
  FractionCells newRight = from->right.Prefix(from->rightL);
  std::unique_ptr<ExtFraction> newFraction;
  if (from->ownsFraction == 1 && from->fraction) {
    newFraction = std::make_unique<ExtFraction>(*from->fraction);
  }
  std::unique_ptr<ExtNumber> newExponent;
  if (from->mantissaType == __mantissaExtreme && from->mantissaExt) {
    newExponent = std::make_unique<ExtNumber>();
    newExponent->Assign(from->mantissaExt.get());
  }

  CopyLeftFrom(*from);
  right = std::move(newRight);
  rightL = from->rightL;
  // A source without an exact fraction must not leave this number's old one in
  // place: the fraction-aware operations would add it to the new value.
  fraction = std::move(newFraction);
  ownsFraction = fraction ? 1 : 0;
  TakeScalars(*this, *from);
  if (mantissaType == __mantissaExtreme) mantissaExt = std::move(newExponent);
}

void ExtNumber::Assign(std::unique_ptr<ExtNumber> from) {
  if (!from) throw std::bad_alloc();
  if (from->rightL > from->right.size()) throw std::out_of_range("extreme number: digit count exceeds its array");
  // The source is this number's own: its digits and parts are moved, not
  // copied.
  std::unique_ptr<ExtFraction> newFraction;
  if (from->ownsFraction == 1) newFraction = std::move(from->fraction);
  TakeLeftFrom(*from);
  right = std::move(from->right);
  rightL = from->rightL;
  fraction = std::move(newFraction);
  ownsFraction = fraction ? 1 : 0;
  TakeScalars(*this, *from);
  if (mantissaType == __mantissaExtreme) mantissaExt = std::move(from->mantissaExt);
}

bool ExtNumber::SetFrom(const ExtNumber* from) {
  if (!IsValidPointer(from)) return false;
  if (from == this) return true;
  // Copied out first: `from` may be a part of this number.
  FractionCells newRight = from->right.Prefix(from->rightL);
  std::unique_ptr<ExtNumber> newExponent;
  if (from->mantissaType == __mantissaExtreme && from->mantissaExt) {
    newExponent = NumberOps().Copy(from->mantissaExt.get());
  }
  // The copy shares the operand records of the provenance.
  std::unique_ptr<ExtNumberSource> newSource;
  if (from->source) newSource = std::make_unique<ExtNumberSource>(*from->source);
  const uint64_t newRightL = from->rightL;
  const int32_t newSign = from->sign;
  const int32_t newBase = from->DigitCapacity;
  const int32_t newKind = from->mantissaType;
  const int32_t newMantissa = from->mantissa;

  CopyLeftFrom(*from);
  right = std::move(newRight);
  rightL = newRightL;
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
  MutableLeft().assign(integerDigits.begin(), integerDigits.end());
  SetLeftL(integerDigits.size());
  right.assign(fractionDigits.begin(), fractionDigits.end());
  rightL = fractionDigits.size();
  sign = newSign;
  return true;
}

std::unique_ptr<ExtNumber> ExtNumber::Negated() const {
  return NumberOps().NegatedCopy(this);
}

bool ExtNumber::DigitsInRange(bool fractionPart) const {
  const DigitArray& digits = fractionPart ? right.Cells() : Left();
  const uint64_t count = fractionPart ? rightL : LeftL();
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
  if ((!Left().empty() && LeftL() == 0) || (!right.empty() && rightL == 0)) return false;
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
