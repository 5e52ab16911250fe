/*
 * Converts extreme numbers between digit cells and the kernel's values, and answers whether a
 * result fits in memory and whether a run should stop. A number can carry a KernelForm, its
 * integer part as a natural; the readers look for that form first and convert the cells only when
 * it is missing or of another base. Results go the other way, with the digits written at once or
 * left pending behind the form. The size estimates work from bit lengths, so they need no
 * conversion. The step callbacks share an atomic counter with the work they watch.
 */
#include "funclib/kernel_work.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/decimal.h"
#include "kernel/digit_conversion.h"
#include "kernel/multiplication.h"
#include "platform/memory_status.h"
#include "runtime/memory_manager.h"
#include "runtime/run_control.h"

namespace orbenta::funclib_detail {

namespace {

// Bytes a result needs per digit at the peak of a script's calculation: its
// digit cells (8 bytes each), the binary value and the conversion's scratch,
// and the copy the script's variable takes (32 to 42 measured for factorials,
// powers of e, quotients and roots of millions of digits).
constexpr uint64_t kBytesPerResultDigit = 32;

uint64_t BaseOf(int32_t baseCode) { return static_cast<uint64_t>(DigitBase(baseCode)); }

}  // namespace

kernel::Natural NaturalOfDigits(std::span<const ExtDigit> high, std::span<const ExtDigit> low, int32_t baseCode) {
  return kernel::NaturalFromDigits(high, low, BaseOf(baseCode));
}

// A view of the first LeftL cells, which may be fewer than the array holds. It is good only while
// the number's digits stay in place.
std::span<const ExtDigit> IntegerCells(const ExtNumber& number) {
  if (number.LeftL() > number.Left().size()) throw std::out_of_range("extreme number: digit count exceeds its array");
  return std::span<const ExtDigit>(number.Left().data(), number.LeftL());
}

std::shared_ptr<const KernelForm> KeptIntegerForm(const ExtNumber& number) {
  if (!number.HoldsForm()) return nullptr;
  std::shared_ptr<const KernelForm> kept = number.KeptForm();
  // The base code is a field anyone may set: a form of another base is not
  // this number's.
  return kept && kept->baseCode == number.DigitCapacity ? kept : nullptr;
}

std::shared_ptr<const KernelForm> IntegerForm(const ExtNumber& number) {
  if (std::shared_ptr<const KernelForm> kept = KeptIntegerForm(number)) return kept;
  const std::span<const ExtDigit> cells = IntegerCells(number);
  auto form = std::make_shared<KernelForm>();
  form->baseCode = number.DigitCapacity;
  form->value = NaturalOfDigits(cells, number.DigitCapacity);
  // Short numbers are cheap to convert again, so their form is returned but not kept on the
  // number.
  if (cells.size() >= kKernelFormMinDigits) number.KeepForm(form);
  return form;
}

// Reads the number's digit count and base, so both have to be set before the call. Below the
// minimum the value is simply dropped.
void KeepIntegerForm(const ExtNumber& number, kernel::Natural value) {
  if (number.LeftL() < kKernelFormMinDigits) return;
  auto form = std::make_shared<KernelForm>();
  form->baseCode = number.DigitCapacity;
  form->value = std::move(value);
  number.KeepForm(std::move(form));
}

// Holds either the shared form or a copy of the digits, not both. Either way the operand stays
// usable after the number itself has changed.
IntegerOperand IntegerOperandOf(const ExtNumber& number) {
  IntegerOperand operand{KeptIntegerForm(number), {}};
  if (!operand.form) {
    const std::span<const ExtDigit> cells = IntegerCells(number);
    operand.digits.assign(cells.begin(), cells.end());
  }
  return operand;
}

// The result refers either into the operand's form or into made, which the caller supplies to hold
// a converted value. Both must outlive the reference; made is left untouched when a form exists.
const kernel::Natural& ValueOf(const IntegerOperand& operand, int32_t baseCode, std::optional<kernel::Natural>& made) {
  if (operand.form) return operand.form->value;
  made = NaturalOfDigits(operand.digits, baseCode);
  return *made;
}

// For cells still pending, the count is estimated from the form's bits, without writing the
// digits. 1000 has 10 bits, estimated as 4 digits, and the answer is 5; the added one keeps this
// an upper bound if the floating-point estimate rounds down.
uint64_t IntegerDigitsAtMost(const ExtNumber& number) {
  if (!number.CellsPending()) return number.LeftL();
  const std::shared_ptr<const KernelForm> form = number.KeptForm();
  return form ? DigitsForBits(form->value.BitLength(), form->baseCode) + 1 : number.LeftL();
}

DigitArray DigitsOfNatural(const kernel::Natural& n, int32_t baseCode) {
  DigitArray digits;
  kernel::AppendDigits(n, BaseOf(baseCode), digits);
  return digits;
}

// Base ten goes into a decimal value, which avoids converting to binary and back; other bases use
// the binary one. Only the member matching baseCode is filled, and DigitProduct picks it by that
// code.
ProductOperand ProductOperandOf(std::span<const ExtDigit> high, std::span<const ExtDigit> low, int32_t baseCode) {
  ProductOperand operand;
  operand.baseCode = baseCode;
  if (baseCode == kDigitCapacity10) {
    operand.decimal = kernel::DecimalFromDigits(high, low);
  } else {
    operand.binary = NaturalOfDigits(high, low, baseCode);
  }
  return operand;
}

// Both operands must share a base, since only that of x is looked at. Squaring is recognised by
// address: equal values in two objects give the same digits by the general multiplication.
DigitArray DigitProduct(const ProductOperand& x, const ProductOperand& y) {
  DigitArray digits;
  if (x.baseCode == kDigitCapacity10) {
    kernel::AppendDecimalDigits(kernel::MultiplyDecimal(x.decimal, &x == &y ? x.decimal : y.decimal), digits);
  } else {
    kernel::AppendDigits(&x == &y ? kernel::Square(x.binary) : kernel::Multiply(x.binary, y.binary),
                         BaseOf(x.baseCode), digits);
  }
  return digits;
}

DigitArray DigitProduct(std::span<const ExtDigit> x, std::span<const ExtDigit> y, int32_t baseCode) {
  const ProductOperand a = ProductOperandOf(x, {}, baseCode);
  // The same cells passed twice are converted once and squared. Just the pointer and length are
  // compared, not the digits.
  if (x.data() == y.data() && x.size() == y.size()) return DigitProduct(a, a);
  return DigitProduct(a, ProductOperandOf(y, {}, baseCode));
}

std::unique_ptr<ExtNumber> IntegerNumber(const kernel::Natural& n, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  number->ReplaceLeft(DigitsOfNatural(n, baseCode));
  // No integer digits means zero, whose sign is 0. The digits have to be in place before this line
  // and before the form is kept, as both read their count.
  number->sign = number->LeftL() > 0 ? 1 : 0;
  KeepIntegerForm(*number, n);
  return number;
}

std::unique_ptr<ExtNumber> PendingIntegerNumber(kernel::Natural n, int32_t baseCode) {
  // The estimate can be one above the true count: 8 has 4 bits and is estimated at 2 digits. The
  // added one makes sure that a number left pending really has the minimum of digits.
  if (DigitsForBits(n.BitLength(), baseCode) < kKernelFormMinDigits + 1) return IntegerNumber(n, baseCode);
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  number->sign = 1;
  auto form = std::make_shared<KernelForm>();
  form->baseCode = baseCode;
  form->value = std::move(n);
  number->SetPendingLeft(std::move(form));
  return number;
}

// The digits come most significant first, the last fractionDigits of them behind the point. 1234
// with 2 gives 12 and 34; 5 with 3 gives no integer digits and the fraction 005. Without digits
// the result is a plain new number and the sign passed in is ignored.
std::unique_ptr<ExtNumber> ScaledNumber(DigitArray digits, uint64_t fractionDigits, int32_t sign, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  if (digits.empty()) return number;
  number->sign = sign;
  if (fractionDigits >= digits.size()) {
    number->right.assign(fractionDigits - digits.size(), ExtDigit());
    number->right.insert(number->right.end(), digits.begin(), digits.end());
  } else {
    const auto point = digits.end() - static_cast<std::ptrdiff_t>(fractionDigits);
    // The tail is copied out before it is erased, and the array is moved only after that, because
    // point refers into it.
    number->right.assign(point, digits.end());
    digits.erase(point, digits.end());
    number->MutableLeft() = std::move(digits);
  }
  number->SetLeftL(number->Left().size());
  number->rightL = number->right.size();
  return number;
}

// Gives a value only for a plain, nonnegative whole number that fits in 64 bits. Zeros behind the
// point do no harm: 7.00 gives 7.
std::optional<uint64_t> WholeValue(const ExtNumber& number) {
  if (number.mantissaType != __mantissaNone || number.ownsFraction != 0 || number.sign < 0) return std::nullopt;
  for (uint64_t i = 0; i < number.rightL; ++i) {
    if (number.right[i].value != 0) return std::nullopt;
  }
  const uint64_t base = BaseOf(number.DigitCapacity);
  uint64_t value = 0;
  for (uint64_t i = 0; i < number.LeftL(); ++i) {
    const uint64_t digit = static_cast<uint64_t>(number.Left()[i].value);
    // Builds the value from the top digit down: 4 and then 2 give 4 · 10 + 2 = 42. Each step is
    // checked, so a number above 2^64 - 1 yields nothing instead of a wrapped value.
    if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value)) {
      return std::nullopt;
    }
  }
  return value;
}

// Rounds bits / log2(base) up: 64 bits in base ten are 64 / 3.32, about 19.3, so 20 digits.
uint64_t DigitsForBits(uint64_t bits, int32_t baseCode) noexcept {
  const double digits = std::ceil(static_cast<double>(bits) / std::log2(static_cast<double>(DigitBase(baseCode))));
  // Converting a double of 2^64 or more to uint64_t is undefined, so the estimate is capped
  // somewhat below that, at 1.8e19.
  return digits >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(digits);
}

bool DigitsFitInMemory(uint64_t digits) noexcept {
  uint64_t bytes = 0;
  // A byte count that overflows 64 bits cannot fit, so it is answered at once. One million digits
  // come to 32,000,000 bytes.
  if (__builtin_mul_overflow(digits, kBytesPerResultDigit, &bytes)) return false;
  // Below the large-block size every machine has room: small operations, a
  // graph's samples among them, read no system figures.
  if (bytes < kLargeBlockBytes) return MemoryAvailableFor(bytes);
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  // The page file total is preferred and physical memory stands in when it is 0. If both are 0 the
  // total is unknown, and only the check of what is available now decides.
  const uint64_t memory = status.totalPageFile != 0 ? status.totalPageFile : status.totalPhysical;
  if (memory != 0 && bytes > memory) return false;
  // The system grants more than it has and ends the process once the block
  // is filled: what it has now decides too.
  return MemoryAvailableFor(bytes);
}

namespace kernel_work_detail {

// Publishes the progress and then asks for a stop. A requested stop is answered before a pause is
// looked at; otherwise a pause parks this thread, and what ParkWhilePaused returns becomes the
// answer. Without an installed run control the answer is false.
bool ShowStepsAndAskStop(XFuncLib* library, const std::atomic<int32_t>& done) {
  if (library != nullptr) library->threads.SetStackFrameField(kFrameProgress, done.load(std::memory_order_relaxed));
  const RunControl* run = InstalledRunControl();
  return run != nullptr && (run->StopRequested() || (run->PauseRequested() && run->ParkWhilePaused()));
}

// The same without the parking, for a caller that must not be held up: a pause alone gives false
// at once.
bool ShowStepsAndSeeStop(XFuncLib* library, const std::atomic<int32_t>& done) {
  if (library != nullptr) library->threads.SetStackFrameField(kFrameProgress, done.load(std::memory_order_relaxed));
  const RunControl* run = InstalledRunControl();
  return run != nullptr && run->StopRequested();
}

}  // namespace kernel_work_detail

}  // namespace orbenta::funclib_detail
