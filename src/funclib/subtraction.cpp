// Long subtraction of two extreme numbers, digit by digit with borrows.

#include <algorithm>
#include <limits>

#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"
#include "runtime/cpu_throttle.h"

namespace orbenta {

using namespace funclib_detail;

namespace {

// Operands that carry an exact fraction. One of them: its decimal value takes
// its place. Both: a - b = sa·(|a| - |b|) for equal signs, sa·(|a| + |b|) else.
std::unique_ptr<ExtNumber> DifferenceWithExactFractions(XFuncLib& library, const ExtNumber& lhs,
                                                        const ExtNumber& rhs, bool& handled) {
  handled = true;
  const bool inLhs = HoldsExactFraction(lhs);
  const bool inRhs = HoldsExactFraction(rhs);
  if (inLhs && !inRhs) {
    auto decimal = SignedFractionDecimal(library, lhs);
    if (!decimal) return nullptr;
    return library.Subtraction(decimal.get(), &rhs);
  }
  if (inRhs && !inLhs) {
    auto decimal = SignedFractionDecimal(library, rhs);
    if (!decimal) return nullptr;
    return library.Subtraction(&lhs, decimal.get());
  }
  if (inLhs && inRhs) {
    const bool negativeLhs = lhs.sign < 0;
    const bool negativeRhs = rhs.sign < 0;
    if (negativeLhs == negativeRhs) return NegatedIf(library.FractionSubtraction(&lhs, &rhs), negativeLhs);
    return NegatedIf(library.FractionSummation(&lhs, &rhs), negativeLhs);
  }
  handled = false;
  return nullptr;
}

// One digit step of the borrow rule: d = a - b - borrow, taken modulo the base.
inline int64_t BorrowStep(int64_t a, int64_t b, int64_t base, int64_t& borrow) {
  int64_t d = a - b - borrow;
  if (d < 0) {
    borrow = 1;
    return d + base;
  }
  borrow = 0;
  return d;
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Subtraction(const ExtNumber* lhs, const ExtNumber* rhs) {
  const OperationScope operation(*this);
  TraceOperands("XFuncLib: Subtraction([%], {%}): init", lhs, rhs);
  const RunPoll run;
  if (run.StopRequested()) return nullptr;

  RefreshCounter& counter = SubtractionCounter();
  constexpr int64_t kThreshold = 0;  // every counted step refreshes the frame
  OperationFrame frame(threads, kOperationSubtraction);
  frame.SetStage("Subtraction: start");
  Trace("XFuncLib: Subtraction: init values");

  const ExtNumber& x = RequireOperand(lhs);
  const ExtNumber& y = RequireOperand(rhs);
  const ExtNumberOperation& ops = *numberOps;

  // Exact fractions first: a pure fraction has no digits and would pass for zero.
  if (MarkedExactFraction(x) || MarkedExactFraction(y)) {
    frame.SetStage("Subtraction: checks");
    bool handled = false;
    auto exact = DifferenceWithExactFractions(*this, x, y, handled);
    if (handled) return exact;
  }

  const bool zeroX = ops.IsZero(&x);
  const bool zeroY = ops.IsZero(&y);
  if (zeroX && zeroY) return ops.Copy(&ExtZero());
  if (zeroX) return ops.NegatedCopy(&y);
  if (zeroY) return ops.Copy(&x);

  if (x.DigitCapacity != y.DigitCapacity) return nullptr;

  const bool negativeX = x.sign < 0;
  const bool negativeY = y.sign < 0;
  if (negativeX && !negativeY) {
    return NegatedIf(Summation(ops.NegatedCopy(&x).get(), &y, OpFlagNone), true);
  }
  if (!negativeX && negativeY) return Summation(&x, ops.NegatedCopy(&y).get(), OpFlagNone);
  if (negativeX && negativeY) return Subtraction(ops.NegatedCopy(&y).get(), ops.NegatedCopy(&x).get());

  frame.SetStage("Subtraction: checks");
  const ExtNumberCompare order = ops.Compare(&x, &y);
  if (order == kExtLess) return NegatedIf(Subtraction(&y, &x), true);
  if (order == kExtEqual) return ops.Copy(&ExtZero());

  // lhs > rhs > 0: the digit work. Operands with exponents are brought to one
  // common exponent, which the difference keeps.
  Trace("XFuncLib: Subtraction: verification");
  const DigitView normalX = NormalDigits(x);
  const DigitView normalY = NormalDigits(y);
  frame.SetTotal(ClampToInt32(std::max(normalX.integer.size() + normalX.fraction.size(),
                                       normalY.integer.size() + normalY.fraction.size())));
  auto result = NewResult(x.DigitCapacity);
  std::unique_ptr<ExtNumber> alignedX;
  std::unique_ptr<ExtNumber> alignedY;
  DigitView viewA = normalX;
  DigitView viewB = normalY;
  if (HasExponent(x) || HasExponent(y)) {
    alignedX = ops.Copy(&x);
    alignedY = ops.Copy(&y);
    ops.ChangeMantissas(alignedX.get(), alignedY.get(), kChangeForSubtraction);
    // The alignment may drop an operand beyond the precision; the order is
    // taken again so the larger one is always the one subtracted from.
    if (ops.Compare(alignedX.get(), alignedY.get()) == kExtLess) {
      std::swap(alignedX, alignedY);
      result->sign = -1;
    }
    viewA = NormalDigits(*alignedX);
    viewB = NormalDigits(*alignedY);
    CopyExponent(*result, *alignedX);
  }
  Trace("XFuncLib: Subtraction: mantissa");
  const std::span<const ExtDigit> fractionA = viewA.fraction;
  const std::span<const ExtDigit> fractionB = viewB.fraction;
  const size_t F = std::max(fractionA.size(), fractionB.size());
  const size_t f = std::min(fractionA.size(), fractionB.size());
  const int64_t base = DigitBase(x.DigitCapacity);
  frame.SetStage("Subtraction: to calc");
  Trace("XFuncLib: Subtraction: init values");

  // Fraction part, aligned at the point, from the right; a missing digit is 0.
  DigitArray right(F);
  int64_t borrow = 0;
  size_t done = 0;
  for (size_t i = F; i-- > f;) {
    ThrottleCpu(true);
    if (run.StopRequested()) return nullptr;
    right[i] = i < fractionA.size() ? fractionA[i].value : BorrowStep(0, fractionB[i].value, base, borrow);
    ++done;
    if (counter.Step(kThreshold)) frame.SetProgress(ClampToInt32(done));
  }
  for (size_t i = f; i-- > 0;) {
    ThrottleCpu(true);
    if (run.StopRequested()) return nullptr;
    right[i] = BorrowStep(fractionA[i].value, fractionB[i].value, base, borrow);
    if (counter.Step(kThreshold)) frame.SetProgress(ClampToInt32(F - i));
  }
  Trace("XFuncLib: Subtraction: right part calculating");
  frame.SetStage("Subtraction: calc");

  // Integer part: the positions where B has digits, then A's higher digits.
  const std::span<const ExtDigit> integerA = viewA.integer;
  const std::span<const ExtDigit> integerB = viewB.integer;
  if (integerB.size() > integerA.size()) {
    throw std::logic_error("Subtraction: the subtrahend has more integer digits than the minuend");
  }
  const size_t L = integerA.size();
  DigitArray left(L);
  for (size_t k = 0; k < L; ++k) {
    ThrottleCpu(true);
    if (run.StopRequested()) return nullptr;
    const size_t i = L - 1 - k;
    if (k < integerB.size()) {
      left[i] = BorrowStep(integerA[i].value, integerB[integerB.size() - 1 - k].value, base, borrow);
      if (counter.Step(kThreshold)) frame.SetProgress(ClampToInt32(F + L - (integerB.size() - k)));
    } else {
      left[i] = BorrowStep(integerA[i].value, 0, base, borrow);
    }
  }
  Trace("XFuncLib: Subtraction: left part calculating");
  frame.SetStage("Subtraction: to del");

  result->ReplaceLeft(std::move(left));
  result->rightL = right.size();
  result->right = std::move(right);
  DelNulls(result.get());

  if (operation->DelMoreExist != 0 && !ops.IsZeroDigits(result.get())) {
    ResultCut cut;
    cut.precision = operation->SubtractExact;
    cut.messageIndex = kMessageSubtractionPrecision;
    ApplyResultCut(*this, *result, cut);
  }
  frame.SetStage("Subtraction: finish");
  Trace("XFuncLib: Subtraction: f");
  return result;
}

}  // namespace orbenta
