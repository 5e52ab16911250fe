// Long multiplication of two extreme numbers: a schoolbook product of the
// operands' digit strings with the point removed, one partial product per
// digit of the shorter operand, accumulated with the long addition and moved
// to the right point position at the end.

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "extnum/exponent_value.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"
#include "kernel/multiplication.h"
#include "runtime/cpu_throttle.h"

namespace orbenta {

using namespace funclib_detail;

namespace {

// Every 12,000th accumulating addition sets its opening stage text.
inline constexpr int64_t kPlainAdditionEvery = 11'999;

// Partial products are cached per digit value only in bases whose digit count
// keeps the cache small; in base 65536 nearly every digit value is new.
inline constexpr int64_t kLargestCachedBase = 256;

// The digits of an operand with the point removed: a pure integer without its
// trailing zeros, a pure fraction without its leading zeros, as views into
// the operand (integer digits, then fraction digits). The operand is the digit
// string × base^scale.
struct DigitString {
  std::span<const ExtDigit> high;
  std::span<const ExtDigit> low;
  int64_t scale = 0;

  size_t size() const { return high.size() + low.size(); }
  DigitArray Copy() const {
    DigitArray digits(high.begin(), high.end());
    digits.insert(digits.end(), low.begin(), low.end());
    return digits;
  }
};

DigitString MakeDigitString(const DigitView& view) {
  DigitString string;
  if (view.fraction.empty()) {
    size_t count = view.integer.size();
    while (count > 0 && view.integer[count - 1].value == 0) --count;
    string.high = view.integer.first(count);
    string.scale = static_cast<int64_t>(view.integer.size() - count);
  } else if (view.integer.empty()) {
    size_t first = 0;
    while (first < view.fraction.size() && view.fraction[first].value == 0) ++first;
    string.low = view.fraction.subspan(first);
    string.scale = -static_cast<int64_t>(view.fraction.size());
  } else {
    string.high = view.integer;
    string.low = view.fraction;
    string.scale = -static_cast<int64_t>(view.fraction.size());
  }
  return string;
}

// Operands that carry an exact fraction. One of them: its decimal value takes
// its place. Both: the exact product of the magnitudes with the product's sign.
std::unique_ptr<ExtNumber> ProductWithExactFractions(XFuncLib& library, const ExtNumber& a, const ExtNumber& b,
                                                     bool& handled) {
  handled = true;
  const bool inA = HoldsExactFraction(a);
  const bool inB = HoldsExactFraction(b);
  if (inA && !inB) {
    auto decimal = SignedFractionDecimal(library, a);
    if (!decimal) return nullptr;
    return library.Multiplication(decimal.get(), &b, OpFlagNone);
  }
  if (inB && !inA) {
    auto decimal = SignedFractionDecimal(library, b);
    if (!decimal) return nullptr;
    return library.Multiplication(&a, decimal.get(), OpFlagNone);
  }
  if (inA && inB) return NegatedIf(library.FractionMultiplication(&a, &b), (a.sign < 0) != (b.sign < 0));
  handled = false;
  return nullptr;
}

// The exponent of a product: the sum of the operands' exponents, of the
// extreme kind when either operand's is extreme.
void SetProductExponent(ExtNumber& result, const ExtNumber& a, const ExtNumber& b) {
  if (!HasExponent(a) && !HasExponent(b)) return;
  const ExponentValue exponent = ExponentValue::ExponentOf(a) + ExponentValue::ExponentOf(b);
  const bool extreme = a.mantissaType == __mantissaExtreme || b.mantissaType == __mantissaExtreme;
  const std::optional<int32_t> small = exponent.ToInt32();
  if (!extreme && small) {
    result.mantissaType = __mantissaNormal;
    result.mantissa = *small;
    return;
  }
  int32_t baseCode = result.DigitCapacity;
  if (a.mantissaType == __mantissaExtreme && a.mantissaExt) {
    baseCode = a.mantissaExt->DigitCapacity;
  } else if (b.mantissaType == __mantissaExtreme && b.mantissaExt) {
    baseCode = b.mantissaExt->DigitCapacity;
  }
  result.mantissaType = __mantissaExtreme;
  result.mantissaExt = exponent.ToNumber(baseCode);
}

// The product of the digit strings X and Y by the digit loops: one partial
// product per distinct digit value of Y, looked up in the digit products,
// cached, and added up with the library's addition. Null when the run was
// stopped (or, for a Y without a non-zero digit, when there is nothing to add).
std::unique_ptr<ExtNumber> LoopProduct(XFuncLib& library, OperationFrame& frame, RefreshCounter& counter,
                                       int64_t threshold, const DigitArray& X, const DigitArray& Y,
                                       int32_t baseCode, bool& stopped) {
  const RunPoll run;
  stopped = true;
  const int64_t base = DigitBase(baseCode);
  const std::shared_ptr<const DigitProductTable> table = library.DigitProducts();
  const bool useTable = table && table->baseCode() == baseCode;

  // X × d, most significant digit first; false when the run was stopped.
  auto multiplyByDigit = [&](int64_t d, DigitArray& out) {
    out.assign(X.size() + 1, ExtDigit());
    int64_t carry = 0;
    for (size_t i = X.size(); i-- > 0;) {
      ThrottleCpu(true);
      if (run.StopRequested()) return false;
      const int64_t product = useTable ? table->Product(d, X[i].value) : d * X[i].value;
      const int64_t s = product + carry;
      out[i + 1] = s % base;
      carry = s / base;
    }
    if (carry != 0) {
      out[0] = carry;
    } else {
      out.erase(out.begin());
    }
    return true;
  };

  // Partial products: one per distinct digit value of Y, from its least
  // significant digit on; 0 contributes nothing and 1 is X itself.
  const bool cachePartials = base <= kLargestCachedBase;
  std::vector<DigitArray> cache(cachePartials ? static_cast<size_t>(base) : 0);
  std::vector<bool> cached(cache.size(), false);
  for (size_t position = 0; position < Y.size(); ++position) {
    if (run.StopRequested()) return nullptr;
    const int64_t d = Y[Y.size() - 1 - position].value;
    if (cachePartials && d >= 2 && !cached[static_cast<size_t>(d)]) {
      if (!multiplyByDigit(d, cache[static_cast<size_t>(d)])) return nullptr;
      cached[static_cast<size_t>(d)] = true;
    }
    if (counter.Step(threshold)) frame.SetProgress(ClampToInt32(position + 1));
    TraceConcat("XFuncLib: Multiplication: calculation, iteration ", static_cast<int64_t>(position + 1));
  }

  // Accumulation from Y's most significant digit: the partial product of
  // position k followed by one zero per less significant position.
  if (counter.Step(threshold)) frame.SetStage("Multiply: summation");
  std::unique_ptr<ExtNumber> product;
  DigitArray scratch;
  for (size_t k = 0; k < Y.size(); ++k) {
    const int64_t d = Y[k].value;
    if (d != 0) {
      const DigitArray* partial = &X;
      if (d >= 2) {
        if (cachePartials) {
          partial = &cache[static_cast<size_t>(d)];
        } else {
          if (!multiplyByDigit(d, scratch)) return nullptr;
          partial = &scratch;
        }
      }
      auto term = NewResult(baseCode);
      const size_t zeros = Y.size() - k - 1;
      DigitArray digits;
      digits.reserve(partial->size() + zeros);
      digits.assign(partial->begin(), partial->end());
      digits.resize(partial->size() + zeros);
      term->ReplaceLeft(std::move(digits));
      if (!product) {
        product = std::move(term);
      } else {
        const int32_t additionFlags = counter.Step(kPlainAdditionEvery) ? OpFlagNone : OpFlagNoStageText;
        product = (library.*library.sumOperation)(product.get(), term.get(), additionFlags);
        if (!product) return nullptr;
        if (run.StopRequested()) return nullptr;
      }
    }
    ThrottleCpu(true);
    if (counter.Step(threshold)) frame.SetProgress(ClampToInt32(k));
  }
  stopped = false;
  return product;
}

// The same product on the number kernels, with the point already placed
// `scale` places from the end of its digits (the digit loops' product moved by
// ShiftPoint); null when the run was stopped.
std::unique_ptr<ExtNumber> KernelProduct(XFuncLib& library, OperationFrame& frame, const DigitString& X,
                                         const DigitString& Y, bool square, int64_t scale, int32_t baseCode,
                                         bool& stopped) {
  // The operands are made ready here (linear); the helper that long ones get
  // owns them, so a stopped operation does not wait for it.
  const uint64_t digits = X.size() + Y.size();
  const bool helper = digits >= kKernelHelperDigits;
  if (helper) frame.SetTotal(1);
  std::optional<DigitArray> product;
  if (digits >= KernelProcessMinDigits()) {
    // Long enough for the kernel process, which a stop ends and a pause halts;
    // the operands are written into its block from where they lie.
    KernelTask task;
    task.kind = KernelTaskKind::kProduct;
    task.baseCode = baseCode;
    for (const DigitString* operand : {&X, &Y}) {
      if (operand == &Y && square) break;
      task.lent.push_back(operand->high);
      task.lent.push_back(operand->low);
    }
    std::optional<KernelTaskAnswer> answer = RunKernelTask(&library, digits, std::move(task));
    if (answer) product = std::move(answer->digits.at(0));
  } else {
    ProductOperand x = ProductOperandOf(X.high, X.low, baseCode);
    std::optional<ProductOperand> y;
    if (!square) y = ProductOperandOf(Y.high, Y.low, baseCode);
    product =
        RunKernelWork(helper ? &library : nullptr, digits, [x = std::move(x), y = std::move(y)](KernelSteps& steps) {
          DigitArray p = DigitProduct(x, y ? *y : x);
          steps.Done(1);
          return p;
        });
  }
  stopped = !product;
  if (stopped || product->empty()) return nullptr;
  if (scale > 0) product->resize(product->size() + static_cast<uint64_t>(scale));
  return ScaledNumber(std::move(*product), scale < 0 ? static_cast<uint64_t>(-scale) : 0, 1, baseCode);
}

// Whether a product of whole numbers is taken on their binary forms, its
// digits left pending: when the forms are at hand or pay for themselves. A
// number that has one (kept or pending), one that an earlier product read
// (it is read again: its form is made once and kept), and the bases of
// powers of two, whose conversion is linear, qualify; two decimal numbers
// read for the first time are multiplied as decimal limbs (ProductOperandOf),
// which costs less than converting them.
// Whether a number without an exponent is at least its base in magnitude by
// a glance at its integer digits (a pending one always is): it is then
// neither 0 nor 1 nor -1.
bool AtLeastBase(const ExtNumber& number) {
  if (number.sign == 0 || number.mantissaType != __mantissaNone) return false;
  if (number.CellsPending()) return true;
  const uint64_t count = number.LeftL();
  if (count < 2 || count > number.Left().size()) return false;
  const ExtDigit* const cells = number.Left().data();
  for (uint64_t i = 0; i + 1 < count; ++i) {
    if (cells[i].value != 0) return true;
  }
  return false;
}

bool BinaryProductPays(const ExtNumber& x, const ExtNumber& y) {
  if (x.DigitCapacity != kDigitCapacity10 || x.CellsPending() || y.CellsPending()) return true;
  const bool readX = x.HoldsForm() || x.NoteKernelRead();
  const bool readY = y.HoldsForm() || y.NoteKernelRead();
  return readX && readY;
}

// The product of two whole numbers on their binary forms, made (and kept) for
// an operand without one; the product's digits stay pending in its form. Null
// when the run was stopped.
std::unique_ptr<ExtNumber> BinaryProduct(XFuncLib& library, OperationFrame& frame, const ExtNumber& x,
                                         const ExtNumber& y, bool& stopped) {
  auto product = CombineIntegerForms(
      library, x, y,
      [](const kernel::Natural& p, const kernel::Natural& q) {
        return &p == &q ? kernel::Square(p) : kernel::Multiply(p, q);
      },
      [&frame] { frame.SetTotal(1); });
  stopped = product == nullptr;
  return product;
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Multiplication(const ExtNumber* a, const ExtNumber* b, int32_t flags) {
  const OperationScope operation(*this);
  const RunPoll run;
  if (run.StopRequested()) return nullptr;
  TraceOperands("XFuncLib: Multiplication( [%] , {%} ): init", a, b);

  const int64_t threshold = RefreshThreshold(kMultiplicationRefreshFactor);
  RefreshCounter& counter = MultiplicationCounter();
  OperationFrame frame(threads, kOperationMultiplication);
  if (counter.Step(threshold)) frame.SetStage("Multiply: start");
  Trace("XFuncLib: Multiplication: init values");

  const ExtNumber& x = RequireOperand(a);
  const ExtNumber& y = RequireOperand(b);
  const ExtNumberOperation& ops = *numberOps;

  // Exact fractions before the short cuts: 1/2 has no digits and would be
  // taken for zero, 1 1/2 for one.
  if (MarkedExactFraction(x) || MarkedExactFraction(y)) {
    bool handled = false;
    auto exact = ProductWithExactFractions(*this, x, y, handled);
    if (handled) return exact;
  }
  Trace("XFuncLib: Multiplication: work with fraction");

  // Short cuts by value: 0, then 1, then -1 (not looked for between two
  // operands whose digits alone show they are none of them).
  const ExtNumber& zero = ExtZero();
  if (!AtLeastBase(x) || !AtLeastBase(y)) {
    const ExtNumber& one = ExtOne();
    const ExtNumber& minusOne = ExtMinusOne();
    if (ops.Compare(&x, &zero) == kExtEqual || ops.Compare(&y, &zero) == kExtEqual) return ops.Copy(&zero);
    const bool oneX = ops.Compare(&x, &one) == kExtEqual;
    const bool oneY = ops.Compare(&y, &one) == kExtEqual;
    if (oneX && oneY) return ops.Copy(&one);
    if (oneX) return ops.Copy(&y);
    if (oneY) return ops.Copy(&x);
    const bool minusOneX = ops.Compare(&x, &minusOne) == kExtEqual;
    const bool minusOneY = ops.Compare(&y, &minusOne) == kExtEqual;
    if (minusOneX && minusOneY) return ops.Copy(&one);
    if (minusOneX) return ops.NegatedCopy(&y);
    if (minusOneY) return ops.NegatedCopy(&x);
  }

  Trace("XFuncLib: Multiplication: verification");
  if (counter.Step(threshold)) frame.SetStage("Multiply: verification");

  // Digits of different bases cannot be multiplied with each other.
  if (x.DigitCapacity != y.DigitCapacity) return nullptr;

  const bool negativeX = x.sign < 0;
  const bool negativeY = y.sign < 0;
  if (negativeX || negativeY) {
    auto magnitudeX = negativeX ? ops.NegatedCopy(&x) : nullptr;
    auto magnitudeY = negativeY ? ops.NegatedCopy(&y) : nullptr;
    auto product = Multiplication(negativeX ? magnitudeX.get() : &x, negativeY ? magnitudeY.get() : &y,
                                  OpFlagNone);
    return NegatedIf(std::move(product), negativeX != negativeY);
  }
  Trace("XFuncLib: Multiplication: negative values");

  // Operands that both carry an exponent are brought to one integer digit each
  // and cut to the multiplication's precision, on copies.
  const ExtNumber* workX = &x;
  const ExtNumber* workY = &y;
  std::unique_ptr<ExtNumber> alignedX;
  std::unique_ptr<ExtNumber> alignedY;
  if (HasExponent(x) && HasExponent(y)) {
    alignedX = ops.Copy(&x);
    alignedY = ops.Copy(&y);
    ops.ChangeMantissas(alignedX.get(), alignedY.get(), kChangeForMultiplication);
    workX = alignedX.get();
    workY = alignedY.get();
  }
  if (counter.Step(threshold)) frame.SetStage("Multiply: to calc");

  // Whole numbers short of the kernel process, one of them long: on their
  // binary forms when these pay (their cells are not read).
  const bool binary = OnKernels() && workX == &x && workY == &y && !HasExponent(x) && !HasExponent(y) &&
                      x.rightL == 0 && y.rightL == 0 && (operation->DelMoreExist == 0 || (flags & OpFlagNoCut) != 0) &&
                      std::max(IntegerDigitsAtMost(x), IntegerDigitsAtMost(y)) >= kKernelFormMinDigits &&
                      IntegerDigitsAtMost(x) + IntegerDigitsAtMost(y) < KernelProcessMinDigits() &&
                      BinaryProductPays(x, y);

  // Digit strings: the operand with more digits is the multiplicand X.
  DigitString X;
  DigitString Y;
  int64_t scale = 0;
  if (!binary) {
    const DigitView viewA = NormalDigits(*workX);
    const DigitView viewB = NormalDigits(*workY);
    const bool aIsLonger =
        viewA.integer.size() + viewA.fraction.size() >= viewB.integer.size() + viewB.fraction.size();
    const DigitString stringA = MakeDigitString(viewA);
    const DigitString stringB = MakeDigitString(viewB);
    X = aIsLonger ? stringA : stringB;
    Y = aIsLonger ? stringB : stringA;
    scale = stringA.scale + stringB.scale;
    if (scale < std::numeric_limits<int32_t>::min() || scale > std::numeric_limits<int32_t>::max()) {
      throw std::length_error("Multiplication: the point of the product lies beyond 2^31 places");
    }
  }
  const uint64_t shorter = binary ? std::min(IntegerDigitsAtMost(x), IntegerDigitsAtMost(y)) : Y.size();
  if (counter.Step(threshold)) frame.SetTotal(ClampToInt32(shorter));
  Trace("XFuncLib: Multiplication: init values1");
  const int32_t baseCode = x.DigitCapacity;
  Trace("XFuncLib: Multiplication: init values2");
  if (counter.Step(threshold)) frame.SetStage("Multiply: calc");
  bool stopped = false;
  std::unique_ptr<ExtNumber> result;
  if (OnKernels()) {
    result = binary ? BinaryProduct(*this, frame, x, y, stopped)
                    : KernelProduct(*this, frame, X, Y, workX == workY, scale, baseCode, stopped);
    if (stopped) return nullptr;
    if (counter.Step(threshold)) frame.SetStage("Multiply: to del");
    Trace("XFuncLib: Multiplication: delete variables");
    if (!result) result = ops.Copy(&zero);
  } else {
    const std::unique_ptr<ExtNumber> product =
        LoopProduct(*this, frame, counter, threshold, X.Copy(), Y.Copy(), baseCode, stopped);
    if (stopped) return nullptr;
    if (counter.Step(threshold)) frame.SetStage("Multiply: to del");
    Trace("XFuncLib: Multiplication: delete variables");
    // The point: the integer product × base^(scale of a + scale of b).
    result = product ? ops.ShiftPoint(product.get(), static_cast<int32_t>(scale)) : ops.Copy(&zero);
  }
  Trace("XFuncLib: Multiplication: getting values");

  if (operation->DelMoreExist != 0 && (flags & OpFlagNoCut) == 0) {
    ResultCut cut;
    cut.precision = operation->DelMoreMuch;
    cut.messageIndex = kMessageMultiplicationPrecision;
    cut.warnWithFractionLength = true;
    ApplyResultCut(*this, *result, cut);
  }
  Trace("XFuncLib: Multiplication: decrease");
  DelNulls(result.get());
  if (counter.Step(threshold)) frame.SetStage("Multiply: mantissa");
  Trace("XFuncLib: Multiplication: del null ret");

  if (!ops.IsZeroDigits(result.get())) SetProductExponent(*result, *workX, *workY);
  Trace("XFuncLib: Multiplication: change mantissa & value");
  if (counter.Step(threshold)) frame.SetStage("Multiply: finish");
  Trace("XFuncLib: Multiplication: finish");
  return result;
}

}  // namespace orbenta
