/*
 * Creates, publishes and tears down the library object, and holds its small helpers for precision
 * choice, digit conversion and text cutting. SetFuncLibInstance stores the object in an atomic
 * pointer and installs the arithmetic of extreme numbers; an operator then passes through Compute
 * to FuncLib() and on to the matching long operation. The shared constants and the digit-product
 * table are built completely and then swapped in atomically, so their readers take no lock. A
 * changed DigitCapacity reaches either one only when it is built again.
 */
#include "funclib/xfunclib.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <new>
#include <stdexcept>

#include "extnum/ext_arithmetic.h"
#include "funclib/long_operation_seam.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

namespace {

std::atomic<XFuncLib*> instance{nullptr};

// The operators of extreme numbers compute with the published library.
class PublishedLibraryArithmetic final : public ExtArithmetic {
 public:
  std::unique_ptr<ExtNumber> Compute(ExtArithmeticOperation operation, const ExtNumber& a,
                                     const ExtNumber& b) override {
    // Looked up on each call, so this one static object serves whichever library is published at
    // the time.
    XFuncLib& library = FuncLib();
    switch (operation) {
      case ExtArithmeticOperation::kSum:
        return library.Summation(&a, &b, OpFlagNone);
      case ExtArithmeticOperation::kDifference:
        return library.Subtraction(&a, &b);
      case ExtArithmeticOperation::kProduct:
        return library.Multiplication(&a, &b, OpFlagNone);
      case ExtArithmeticOperation::kQuotient:
        return library.Divide(&a, &b, 0, OpFlagNone, kDivideQuotient);
      case ExtArithmeticOperation::kRemainder:
        return library.Mod(&a, &b, OpFlagNone);
      case ExtArithmeticOperation::kPower:
        return LongOperationSeam::Exponent(library, &a, &b, 0);
    }
    return nullptr;
  }
};

PublishedLibraryArithmetic publishedArithmetic;

// Zero has no digits at all and sign 0; 1 and -1 share the single digit 1 and differ only in sign.
std::unique_ptr<ExtNumber> MakeConstant(int32_t sign, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  const ExtDigit one[] = {1};
  number->SetParts(sign == 0 ? std::span<const ExtDigit>() : std::span<const ExtDigit>(one), {}, sign,
                   baseCode);
  return number;
}

}  // namespace

DigitProductTable::DigitProductTable(int32_t baseCode) : baseCode_(baseCode), base_(DigitBase(baseCode)) {
  // The table grows with the square of the base: 100 entries for base 10, 65,536 for base 256. In
  // base 10 the product 7 × 8 lies at index 7 * 10 + 8 = 78.
  products_.resize(static_cast<size_t>(base_ * base_));
  for (int64_t d = 0; d < base_; ++d) {
    for (int64_t e = 0; e < base_; ++e) products_[static_cast<size_t>(d * base_ + e)] = static_cast<int32_t>(d * e);
  }
}

XFuncLib::XFuncLib() : numberOps(std::make_unique<ExtNumberOperation>()) {
  numberOps->Init();
  BuildSharedConstants();
}

XFuncLib::~XFuncLib() {
  // Comes first because members declared after `threads`, such as the constant sets and the
  // product table, are destroyed before it, and a running worker could still read them.
  threads.StopThreads();
  // The settings stop reaching this library's pi and e.
  if (constantsForSettings_ && InstalledLibraryConstants() == constantsForSettings_) {
    // Skipped when other constants have been installed since, so those stay in force.
    InstallLibraryConstants(nullptr);
  }
}

void XFuncLib::BuildSharedConstants() {
  const int32_t base = DigitCapacity.load();
  DigitBase(base);  // a setting without a base is refused before anything changes
  auto set = std::make_unique<SharedConstants>();
  set->zero = MakeConstant(0, base);
  set->one = MakeConstant(1, base);
  set->minusOne = MakeConstant(-1, base);
  std::lock_guard lock(constantSetsMutex_);
  // The release store pairs with the acquire load in Constants(), so a reader that sees the new
  // set also sees its three finished numbers.
  constants_.store(set.get(), std::memory_order_release);
  constantSets_.push_back(std::move(set));
}

void XFuncLib::BuildProductTable() {
  const int32_t base = DigitCapacity.load();
  std::shared_ptr<const DigitProductTable> table;
  if (base == kDigitCapacity10 || base == kDigitCapacity16 || base == kDigitCapacity256) {
    table = std::make_shared<const DigitProductTable>(base);
  }
  // For other bases this stores null, which also retires the previous base's table; an operation
  // still holding that one keeps it alive through its shared_ptr.
  std::atomic_store_explicit(&digitProducts_, std::move(table), std::memory_order_release);
}

int32_t XFuncLib::ChooseExactDigits(const ExtNumber* a, const ExtNumber* b, int32_t kind) const {
  // Both operands must pass, even in modes 2 and 3, which use the precision of only one.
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

std::unique_ptr<ExtNumber> XFuncLib::IntToDigits(int32_t value, int32_t baseCode,
                                                bool leastSignificantFirst) const {
  if (baseCode < kDigitCapacity10 || baseCode > kDigitCapacity65536) throw DigitBaseError(baseCode);
  const uint64_t base = static_cast<uint64_t>(DigitBase(baseCode));
  // |INT32_MIN| does not fit an int32; the magnitude is taken in 64 bits.
  uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -static_cast<int64_t>(value) : value);
  DigitArray digits;
  // Remainders come out lowest digit first: 120 in base 10 gives 0, 2, 1, reversed below to 1, 2,
  // 0. Testing after the first pass gives the value 0 its one digit.
  do {
    digits.push_back(static_cast<int64_t>(magnitude % base));
    magnitude /= base;
  } while (magnitude != 0);
  if (!leastSignificantFirst) std::reverse(digits.begin(), digits.end());
  auto number = std::make_unique<ExtNumber>();
  number->ReplaceLeft(std::move(digits));
  number->sign = 1;
  return number;
}

// The point counts as one of the n characters kept: "3.14159" with n = 3 ends at 1 + 3 = 4 and
// gives "3.14", and n = 0 drops the point too.
std::string XFuncLib::CutFractionDigits(const std::string& text, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= text.size()) return text;
  const size_t point = text.find('.');
  // Without a point the search stops at the end of the text.
  const size_t end = (point == std::string::npos ? text.size() : point) + static_cast<size_t>(n);
  return text.substr(0, std::min(end, text.size()));
}

void XFuncLib::DeleteTemporary(std::unique_ptr<ExtNumber>& number) {
  // The pointer test runs first, so the mark is not read through a pointer that fails it.
  if (IsValidPointer(number.get()) && number->mark != 0) number.reset();
}

XFuncLib* FuncLibInstance() noexcept { return instance.load(std::memory_order_acquire); }

void SetFuncLibInstance(XFuncLib* library) noexcept {
  // Stored before the arithmetic is installed, since Compute goes through FuncLib(), which throws
  // while no library is published.
  instance.store(library, std::memory_order_release);
  SetPublishedRunValues(library);
  InstallExtArithmetic(library ? &publishedArithmetic : nullptr);
}

XFuncLib& FuncLib() {
  XFuncLib* library = FuncLibInstance();
  if (library == nullptr) throw std::logic_error("the calculation library has not been started");
  return *library;
}

}  // namespace orbenta
