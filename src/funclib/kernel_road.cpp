#include "funclib/kernel_road.h"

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

kernel::Natural IntegerNatural(const ExtNumber& number) { return IntegerForm(number)->value; }

namespace {

std::span<const ExtDigit> IntegerCells(const ExtNumber& number) {
  if (number.LeftL() > number.Left().size()) throw std::out_of_range("extreme number: digit count exceeds its array");
  return std::span<const ExtDigit>(number.Left().data(), number.LeftL());
}

// Cells are read in blocks of a fixed count, which the compiler widens into
// vector instructions.
constexpr size_t kCellBlock = 32;

// Whether the form was made of exactly these cells in this base.
bool FormMatches(const KernelForm& form, const ExtNumber& number, std::span<const ExtDigit> cells) {
  if (form.baseCode != number.DigitCapacity || form.digits.size() != cells.size()) return false;
  const ExtDigit* cell = cells.data();
  const uint16_t* digit = form.digits.data();
  size_t i = 0;
  for (; i + kCellBlock <= cells.size(); i += kCellBlock) {
    int64_t differ = 0;
    for (size_t j = 0; j < kCellBlock; ++j) differ |= cell[i + j].value ^ static_cast<int64_t>(digit[i + j]);
    if (differ != 0) return false;
  }
  int64_t differ = 0;
  for (; i < cells.size(); ++i) differ |= cell[i].value ^ static_cast<int64_t>(digit[i]);
  return differ == 0;
}

// A form of the cells and their value; none when a cell is no digit of a
// kept form's width (the value is then made of the cells alone).
std::shared_ptr<KernelForm> NewForm(const ExtNumber& number, std::span<const ExtDigit> cells) {
  auto form = std::make_shared<KernelForm>();
  form->baseCode = number.DigitCapacity;
  form->digits.resize(cells.size());
  const ExtDigit* cell = cells.data();
  uint16_t* digit = form->digits.data();
  // A negative cell or one above two bytes sets a bit above them.
  uint64_t wide = 0;
  size_t i = 0;
  for (; i + kCellBlock <= cells.size(); i += kCellBlock) {
    for (size_t j = 0; j < kCellBlock; ++j) {
      wide |= static_cast<uint64_t>(cell[i + j].value);
      digit[i + j] = static_cast<uint16_t>(cell[i + j].value);
    }
  }
  for (; i < cells.size(); ++i) {
    wide |= static_cast<uint64_t>(cell[i].value);
    digit[i] = static_cast<uint16_t>(cell[i].value);
  }
  if (wide > UINT16_MAX) return nullptr;
  return form;
}

}  // namespace

std::shared_ptr<const KernelForm> KeptIntegerForm(const ExtNumber& number) {
  std::shared_ptr<const KernelForm> kept = number.kernelForm.load();
  return kept && FormMatches(*kept, number, IntegerCells(number)) ? kept : nullptr;
}

std::shared_ptr<const KernelForm> IntegerForm(const ExtNumber& number) {
  const std::span<const ExtDigit> cells = IntegerCells(number);
  std::shared_ptr<const KernelForm> kept = number.kernelForm.load();
  if (kept && FormMatches(*kept, number, cells)) return kept;
  std::shared_ptr<KernelForm> form = cells.size() >= kKernelFormMinDigits ? NewForm(number, cells) : nullptr;
  if (!form) {
    form = std::make_shared<KernelForm>();
    form->baseCode = number.DigitCapacity;
    form->value = NaturalOfDigits(cells, number.DigitCapacity);
    return form;
  }
  form->value = NaturalOfDigits(cells, number.DigitCapacity);
  number.kernelForm.store(form);
  return form;
}

void KeepIntegerForm(const ExtNumber& number, kernel::Natural value) {
  const std::span<const ExtDigit> cells = IntegerCells(number);
  if (cells.size() < kKernelFormMinDigits) return;
  std::shared_ptr<KernelForm> form = NewForm(number, cells);
  if (!form) return;
  form->value = std::move(value);
  number.kernelForm.store(std::move(form));
}

DigitArray DigitsOfNatural(const kernel::Natural& n, int32_t baseCode) {
  DigitArray digits;
  kernel::AppendDigits(n, BaseOf(baseCode), digits);
  return digits;
}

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
  if (x.data() == y.data() && x.size() == y.size()) return DigitProduct(a, a);
  return DigitProduct(a, ProductOperandOf(y, {}, baseCode));
}

std::unique_ptr<ExtNumber> IntegerNumber(const kernel::Natural& n, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  number->MutableLeft() = DigitsOfNatural(n, baseCode);
  number->SetLeftL(number->Left().size());
  number->sign = number->LeftL() > 0 ? 1 : 0;
  KeepIntegerForm(*number, n);
  return number;
}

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
    number->right.assign(point, digits.end());
    digits.erase(point, digits.end());
    number->MutableLeft() = std::move(digits);
  }
  number->SetLeftL(number->Left().size());
  number->rightL = number->right.size();
  return number;
}

std::optional<uint64_t> WholeValue(const ExtNumber& number) {
  if (number.mantissaType != __mantissaNone || number.ownsFraction != 0 || number.sign < 0) return std::nullopt;
  for (uint64_t i = 0; i < number.rightL; ++i) {
    if (number.right[i].value != 0) return std::nullopt;
  }
  const uint64_t base = BaseOf(number.DigitCapacity);
  uint64_t value = 0;
  for (uint64_t i = 0; i < number.LeftL(); ++i) {
    const uint64_t digit = static_cast<uint64_t>(number.Left()[i].value);
    if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value)) {
      return std::nullopt;
    }
  }
  return value;
}

uint64_t DigitsForBits(uint64_t bits, int32_t baseCode) noexcept {
  const double digits = std::ceil(static_cast<double>(bits) / std::log2(static_cast<double>(DigitBase(baseCode))));
  return digits >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(digits);
}

bool DigitsFitInMemory(uint64_t digits) noexcept {
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(digits, kBytesPerResultDigit, &bytes)) return false;
  // Below the large-block size every machine has room: small operations, a
  // graph's samples among them, read no system figures.
  if (bytes < kLargeBlockBytes) return MemoryAvailableFor(bytes);
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  const uint64_t memory = status.totalPageFile != 0 ? status.totalPageFile : status.totalPhysical;
  if (memory != 0 && bytes > memory) return false;
  // The system grants more than it has and ends the process once the block
  // is filled: what it has now decides too.
  return MemoryAvailableFor(bytes);
}

namespace kernel_road_detail {

bool ShowStepsAndAskStop(XFuncLib* library, const std::atomic<int32_t>& done) {
  if (library != nullptr) library->threads.SetStackFrameField(kFrameProgress, done.load(std::memory_order_relaxed));
  const RunControl* run = InstalledRunControl();
  return run != nullptr && (run->StopRequested() || (run->PauseRequested() && run->ParkWhilePaused()));
}

}  // namespace kernel_road_detail

}  // namespace orbenta::funclib_detail
