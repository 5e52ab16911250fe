// Fractional powers from roots. For e = m + 0.d1 d2 ... dk in base B,
//
//   b^e = b^m × Π b^(di / B^i),
//
// where b^(1 / B^i) is the root of degree B^i that the root driver finds and
// the root cache keeps, so that the next digit of an exponent costs one root.

#include "digit_loops/loops.h"
#include "funclib/operation_support.h"
#include "funclib/power_internal.h"
#include "funclib/xfunclib.h"

namespace orbenta::digit_loops {

using funclib_detail::AllDigits;
using funclib_detail::DigitView;
using funclib_detail::RunPoll;
using power_detail::Product;
using power_detail::Reciprocal;
using power_detail::UnitIn;

namespace {

// The root of b of degree B^k to `precision` digits (0: RadExact): from the
// root cache when it holds one at least that long, else
// from the root driver, and then cached when `cache`. Null when stopped.
std::unique_ptr<ExtNumber> BasePowerRoot(XFuncLib& library, const ExtNumber& b, uint64_t k, int32_t precision,
                                         bool cache) {
  const ExtNumberOperation& ops = *library.numberOps;
  const std::unique_ptr<ExtNumber> degree = ops.BasePower(k + 1, b.DigitCapacity, __mantissaNone);
  if (precision == 0) precision = OperationScope(library)->RadExact;
  const int32_t index = library.threads.FindRootCache(&b, degree.get(), precision);
  if (index >= 0) {
    if (std::unique_ptr<ExtNumber> root = library.threads.RootCacheRoot(index)) return root;
  }
  std::unique_ptr<ExtNumber> root = library.Radical(&b, degree.get(), precision, 0, OpFlagNone);
  if (root && cache && library.threads.FindRootCache(&b, degree.get(), precision) < 0) {
    library.threads.AddRootCache(&b, degree.get(), root.get(), precision);
  }
  return root;
}

// root^d for one fraction digit d of an exponent: 1, the root itself, or its power.
std::unique_ptr<ExtNumber> DigitPower(XFuncLib& library, const ExtNumber& root, int64_t digit) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (digit == 0) return UnitIn(library, root.DigitCapacity);
  if (digit == 1) return ops.Copy(&root);
  const std::unique_ptr<ExtNumber> d = ops.FromInt64(digit, root.DigitCapacity);
  return library.Exponent(&root, d.get());
}

}  // namespace

std::unique_ptr<ExtNumber> FractionalPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                           const ExtNumber& e, int32_t flags, PowerCarry* carry) {
  frame.SetStage("Exponent: float exponent");
  const OperationScope operation(library);
  const RunPoll run;
  const ExtNumberOperation& ops = *library.numberOps;
  const DigitView exponent = AllDigits(e);
  const uint64_t k = exponent.fraction.size();
  const std::unique_ptr<ExtNumber> whole = ops.FromDigitsNormalized(exponent.integer, e.DigitCapacity);
  const std::unique_ptr<ExtNumber> digits = ops.FractionAsInteger(&e);

  // b^(1 / B^k), the root for the last fraction digit.
  const std::unique_ptr<ExtNumber> root =
      BasePowerRoot(library, b, k, operation->RadExact, true);
  if (!root) return nullptr;

  std::unique_ptr<ExtNumber> fractional;
  if (carry == nullptr) {
    fractional = UnitIn(library, b.DigitCapacity);
    for (uint64_t i = 0; i < k; ++i) {
      if (run.StopRequested()) return nullptr;
      const std::unique_ptr<ExtNumber> digitRoot = BasePowerRoot(library, b, i + 1, 0, false);
      if (!digitRoot) return nullptr;
      const std::unique_ptr<ExtNumber> term = DigitPower(library, *digitRoot, exponent.fraction[i].value);
      fractional = Product(library, term.get(), fractional.get());
      if (!fractional) return nullptr;
    }
  } else {
    const std::unique_ptr<ExtNumber> degree = ops.BasePower(k + 1, b.DigitCapacity, __mantissaNone);
    if (carry->previous == nullptr && k == 1) {
      fractional = DigitPower(library, *root, exponent.fraction[0].value);
    } else if (carry->previous == nullptr ||
               library.threads.FindRootCache(&b, degree.get(), operation->RadExact) < 0) {
      fractional = library.Exponent(root.get(), digits.get());
    } else {
      // The power of the leading digits times the root raised to the last one.
      const std::unique_ptr<ExtNumber> term = DigitPower(library, *root, exponent.fraction[k - 1].value);
      fractional = Product(library, term.get(), carry->previous);
    }
    if (!fractional) return nullptr;
    carry->next = ops.Copy(fractional.get());
  }

  if (run.StopRequested()) return nullptr;
  const std::unique_ptr<ExtNumber> wholePower = library.Exponent(&b, whole.get(), 0, nullptr, flags);
  if (run.StopRequested()) return nullptr;
  return Product(library, fractional.get(), wholePower.get());
}

std::unique_ptr<ExtNumber> RootedPowerWithExponentParts(XFuncLib& library, const ExtNumber& b, const ExtNumber& e,
                                                        int32_t flags) {
  const OperationScope operation(library);
  const RunPoll run;
  const ExtNumberOperation& ops = *library.numberOps;
  const bool negative = e.sign < 0;
  const std::unique_ptr<ExtNumber> magnitude = negative ? ops.NegatedCopy(&e) : ops.Copy(&e);
  const std::unique_ptr<ExtNumber> whole = ops.IntegerPart(magnitude.get());
  const std::unique_ptr<ExtNumber> digits = ops.FractionAsInteger(magnitude.get());
  const std::unique_ptr<ExtNumber> wholePower = library.Exponent(&b, whole.get(), 0, nullptr, flags);
  std::unique_ptr<ExtNumber> rooted = library.Exponent(&b, digits.get(), 0, nullptr, flags);
  if (!wholePower || !rooted) return nullptr;
  const int32_t precision = operation->RadExact;
  if (!negative) {
    // One root of degree B per fraction digit.
    const ExtDigit baseDigits[] = {1, 0};
    const std::unique_ptr<ExtNumber> degree = ops.FromDigits(baseDigits, b.DigitCapacity);
    for (uint64_t i = 0; i < magnitude->rightL; ++i) {
      if (run.StopRequested()) return nullptr;
      rooted = library.Radical(rooted.get(), degree.get(), precision, 0, OpFlagNone);
      if (!rooted) return nullptr;
    }
    return Product(library, wholePower.get(), rooted.get());
  }
  std::unique_ptr<ExtNumber> degree = ops.FractionDenominator(magnitude.get());
  degree->sign = 1;
  const std::unique_ptr<ExtNumber> root = library.Radical(rooted.get(), degree.get(), precision, 0, OpFlagNone);
  return Reciprocal(library, Product(library, wholePower.get(), root.get()), operation->DivExact);
}

}  // namespace orbenta::digit_loops
