// Long addition of two extreme numbers, digit by digit.

#include <algorithm>
#include <limits>

#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"

namespace orbenta {

using namespace funclib_detail;

namespace {

// One position of the sum: s = dA + dB + carry is below twice the base, so the
// carry is 0 or 1.
inline int64_t AddStep(int64_t s, int64_t base, int64_t& carry) {
  carry = s >= base ? 1 : 0;
  return s - carry * base;
}

// Operands that carry an exact fraction. One of them: its decimal value is
// added as an ordinary number. Both: the exact sum, a + b = sa·(|a| ± |b|).
std::unique_ptr<ExtNumber> SumWithExactFractions(XFuncLib& library, const ExtNumber& a, const ExtNumber& b,
                                                 bool& handled) {
  handled = true;
  const bool inA = HoldsExactFraction(a);
  const bool inB = HoldsExactFraction(b);
  if (inA && !inB) {
    auto decimal = SignedFractionDecimal(library, a);
    if (!decimal) return nullptr;
    return library.Summation(&b, decimal.get(), OpFlagNone);
  }
  if (inB && !inA) {
    auto decimal = SignedFractionDecimal(library, b);
    if (!decimal) return nullptr;
    return library.Summation(&a, decimal.get(), OpFlagNone);
  }
  if (inA && inB) {
    const bool negativeA = a.sign < 0;
    const bool negativeB = b.sign < 0;
    if (negativeA == negativeB) return NegatedIf(library.FractionSummation(&a, &b), negativeA);
    return NegatedIf(library.FractionSubtraction(&a, &b), negativeA);
  }
  handled = false;
  return nullptr;
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Summation(const ExtNumber* a, const ExtNumber* b, int32_t flags) {
  const OperationScope operation(*this);
  const RunPoll run;
  if (run.StopRequested()) return nullptr;

  const int64_t threshold = RefreshThreshold(kSummationRefreshFactor);
  RefreshCounter& counter = SummationCounter();
  OperationFrame frame(threads, kOperationSummation);
  if (counter.Step(threshold) && (flags & OpFlagNoStageText) == 0) frame.SetStage("Summation: init");
  TraceOperands("XFuncLib: Summation([%], {%}): init", a, b);

  const ExtNumber& x = RequireOperand(a);
  const ExtNumber& y = RequireOperand(b);
  const ExtNumberOperation& ops = *numberOps;
  Trace("XFuncLib: Summation: del for null");

  // A number that carries an exact fraction may have no digits at all, so it
  // is recognised before anything takes it for zero.
  if (MarkedExactFraction(x) || MarkedExactFraction(y)) {
    bool handled = false;
    auto exact = SumWithExactFractions(*this, x, y, handled);
    if (handled) return exact;
  }

  // Zero operands: a copy of the other one in normal form.
  Trace("XFuncLib: Summation: verification for null");
  const bool zeroX = ops.IsZero(&x);
  const bool zeroY = ops.IsZero(&y);
  if (zeroX || zeroY) {
    if (zeroX && zeroY) {
      Trace("XFuncLib: Summation: begin null");
      return ops.Copy(&ExtZero());
    }
    Trace("XFuncLib: Summation: add level");
    const ExtNumber& other = zeroX ? y : x;
    auto copy = ops.Copy(&other);
    if (other.fixedDigits != 1) DelNulls(copy.get());
    return copy;
  }

  frame.SetStage("Summation: to checks");
  Trace("XFuncLib: Summation: verification null");
  Trace("XFuncLib: Summation: DigitCapacity start");
  if (x.DigitCapacity != y.DigitCapacity) {
    Trace("XFuncLib: Summation: DigitCapacity not equal");
    return nullptr;
  }
  Trace("XFuncLib: Summation: DigitCapacity equal");

  frame.SetStage("Summation: checks");
  const bool negativeX = x.sign < 0;
  const bool negativeY = y.sign < 0;
  if (negativeX && !negativeY) return Subtraction(&y, ops.NegatedCopy(&x).get());
  if (!negativeX && negativeY) return Subtraction(&x, ops.NegatedCopy(&y).get());
  if (negativeX && negativeY) {
    return NegatedIf(Summation(ops.NegatedCopy(&x).get(), ops.NegatedCopy(&y).get(), OpFlagNone), true);
  }

  // Set up. Operands with exponents are brought to one common exponent,
  // which the sum keeps; without exponents the digits are read in place.
  frame.SetStage("Summation: verification");
  Trace("XFuncLib: Summation: verification");
  const DigitView normalX = NormalDigits(x);
  const DigitView normalY = NormalDigits(y);
  frame.SetTotal(ClampToInt32(std::max(normalX.integer.size() + normalX.fraction.size(),
                                       normalY.integer.size() + normalY.fraction.size()) + 1));
  auto result = NewResult(x.DigitCapacity);
  std::unique_ptr<ExtNumber> alignedX;
  std::unique_ptr<ExtNumber> alignedY;
  DigitView viewX = normalX;
  DigitView viewY = normalY;
  if (HasExponent(x) || HasExponent(y)) {
    alignedX = ops.Copy(&x);
    alignedY = ops.Copy(&y);
    ops.ChangeMantissas(alignedX.get(), alignedY.get(), kChangeForSummation);
    Trace("XFuncLib: Summation: exec mantissa");
    viewX = NormalDigits(*alignedX);
    viewY = NormalDigits(*alignedY);
    CopyExponent(*result, *alignedX);
  }
  const int64_t base = DigitBase(x.DigitCapacity);
  Trace("XFuncLib: Summation: init values");
  counter.Count();
  frame.SetStage("Summation: precalc");

  // Fraction part: F digits, the longer fraction's tail copied, the common
  // positions added from the right.
  const std::span<const ExtDigit> fractionX = viewX.fraction;
  const std::span<const ExtDigit> fractionY = viewY.fraction;
  const size_t F = std::max(fractionX.size(), fractionY.size());
  const size_t f = std::min(fractionX.size(), fractionY.size());
  DigitArray right(F);
  int64_t carry = 0;
  if (F > 0) {
    const std::span<const ExtDigit> longer = fractionX.size() >= fractionY.size() ? fractionX : fractionY;
    for (size_t i = F; i-- > f;) {
      if (run.StopRequested()) return nullptr;
      right[i] = longer[i];
    }
    for (size_t i = f; i-- > 0;) {
      if (run.StopRequested()) return nullptr;
      right[i] = AddStep(fractionX[i].value + fractionY[i].value + carry, base, carry);
    }
  }
  Trace("XFuncLib: Summation: calc right part");

  // Integer part with the carry out of the fraction.
  Trace("XFuncLib: Summation: calc right part, start");
  const std::span<const ExtDigit> integerX = viewX.integer;
  const std::span<const ExtDigit> integerY = viewY.integer;
  const size_t L = std::max(integerX.size(), integerY.size());
  const size_t l = std::min(integerX.size(), integerY.size());
  const std::span<const ExtDigit> longerInteger = integerX.size() >= integerY.size() ? integerX : integerY;
  DigitArray left(L + 1);  // room for a leftover carry at position 0
  const bool both = l > 0;
  size_t k = 0;  // positions done, counted from the right
  for (; k < l; ++k) {
    if (run.StopRequested()) return nullptr;
    left[L - k] =
        AddStep(integerX[integerX.size() - 1 - k].value + integerY[integerY.size() - 1 - k].value + carry, base, carry);
    if (counter.Step(threshold)) frame.SetProgress(ClampToInt32(F + (l - k)));
  }
  if (both) Trace("XFuncLib: Summation: right part, calculation");
  for (; k < L; ++k) {
    left[L - k] = AddStep(longerInteger[L - 1 - k].value + carry, base, carry);
  }
  if (both) Trace("XFuncLib: Summation: right part, calculation+");
  if (carry != 0) {
    TraceConcat("XFuncLib: Summation: right part, start past digit: ", carry);
    left[0] = carry;
    Trace("XFuncLib: Summation: right part, start past digit: step 1");
  } else {
    left.erase(left.begin());
  }
  if (both) Trace("XFuncLib: Summation: right part, calculation2");

  // The sum keeps exactly F fraction digits: 1.5 + 2.5 is 4.0.
  result->ReplaceLeft(std::move(left));
  result->rightL = right.size();
  result->right = std::move(right);

  if (operation->DelMoreExist != 0 && (flags & OpFlagNoCut) == 0) {
    ResultCut cut;
    cut.precision = operation->SummExact;
    cut.messageIndex = kMessageSummationPrecision;
    if ((flags & OpFlagCutToOperands) != 0) cut.length = std::max(normalX.fraction.size(), normalY.fraction.size());
    ApplyResultCut(*this, *result, cut);
  }
  counter.Count();
  Trace("XFuncLib: Summation: fix");
  return result;
}

}  // namespace orbenta
