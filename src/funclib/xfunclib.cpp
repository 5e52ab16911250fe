#include "funclib/xfunclib.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "runtime/memory_pointer.h"

namespace orbenta {

namespace {

std::atomic<XFuncLib*> instance{nullptr};

std::unique_ptr<ExtNumber> MakeConstant(int32_t sign, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  const ExtDigit one[] = {1};
  number->SetParts(sign == 0 ? std::span<const ExtDigit>() : std::span<const ExtDigit>(one), {}, sign,
                   baseCode);
  return number;
}

}  // namespace

XFuncLib::XFuncLib() : numberOps(std::make_unique<ExtNumberOperation>()) {
  numberOps->Init();
  extZero_ = MakeConstant(0, kDigitCapacity10);
  extOne_ = MakeConstant(1, kDigitCapacity10);
  extMinusOne_ = MakeConstant(-1, kDigitCapacity10);
}

XFuncLib::~XFuncLib() = default;

void XFuncLib::BuildSharedConstants() {
  const int32_t base = DigitCapacity.load();
  DigitBase(base);  // a setting without a base is refused before anything changes
  auto zero = MakeConstant(0, base);
  auto one = MakeConstant(1, base);
  auto minusOne = MakeConstant(-1, base);
  extZero_ = std::move(zero);
  extOne_ = std::move(one);
  extMinusOne_ = std::move(minusOne);
}

bool XFuncLib::DelNulls(ExtNumber* number) const {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  ExtNumber& x = *number;
  if (numberOps->IsZeroDigits(&x)) {
    x.left.clear();
    x.right.clear();
    x.leftL = 0;
    x.rightL = 0;
    x.sign = 0;
    return true;
  }
  if (x.fixedDigits == 1) return false;
  // A number of sign 0 is zero already, whatever digits it holds.
  if (x.sign == 0) return true;
  if (x.leftL > x.left.size() || x.rightL > x.right.size()) {
    throw std::out_of_range("DelNulls: digit count exceeds its array");
  }
  uint64_t first = 0;
  while (first < x.leftL && x.left[first].value == 0) ++first;
  if (first == x.leftL) {
    x.left.clear();
    x.leftL = 0;
  } else if (first > 0) {
    x.left.erase(x.left.begin(), x.left.begin() + static_cast<std::ptrdiff_t>(first));
    x.leftL -= first;
  }
  // Trailing fraction zeros go by lowering the count; the array keeps its cells.
  while (x.rightL > 0 && x.right[x.rightL - 1].value == 0) --x.rightL;
  if (x.rightL == 0) x.right.clear();
  return true;
}

int32_t XFuncLib::CountLeadingZeros(const ExtNumber* number) const {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  if (number->leftL != 0 || number->rightL == 0 || number->right.empty()) return 0;
  const uint64_t count = std::min<uint64_t>(number->rightL, number->right.size());
  uint64_t zeros = 0;
  while (zeros < count && static_cast<int32_t>(number->right[zeros].value) == 0) ++zeros;
  return static_cast<int32_t>(zeros);
}

int32_t XFuncLib::ChooseExactDigits(const ExtNumber* a, const ExtNumber* b, int32_t kind) const {
  if (!IsValidPointer(a) || !IsValidPointer(b)) throw std::bad_alloc();
  int32_t first = 0;
  int32_t second = 0;
  switch (kind) {
    case 0:
      first = a->divPrecision;
      second = b->divPrecision;
      break;
    case 1:
      first = a->rootPrecision;
      second = b->rootPrecision;
      break;
    case 2:
      first = a->logPrecision;
      second = b->logPrecision;
      break;
    default:
      return 0;
  }
  switch (ExactDigitsMode.load()) {
    case 0:
      return std::max(first, second);
    case 1:
      return std::min(first, second);
    case 2:
      return first;
    case 3:
      return second;
    default:
      return 0;
  }
}

XFuncLib* FuncLibInstance() noexcept { return instance.load(std::memory_order_acquire); }

void SetFuncLibInstance(XFuncLib* library) noexcept { instance.store(library, std::memory_order_release); }

XFuncLib& FuncLib() {
  XFuncLib* library = FuncLibInstance();
  if (library == nullptr) throw std::logic_error("the calculation library has not been started");
  return *library;
}

}  // namespace orbenta
