// The root on the digit loops: short cuts first (numbers scaled by a power of
// the base, degrees that are powers of the base, the quick root mode,
// fractional degrees, the binomial and Newton methods), then the digit-by-digit
// root: the count of integer digits, then one digit at a time by
// toRadical (root_digits.h).

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "digit_loops/loops.h"
#include "digit_loops/root_digits.h"
#include "funclib/calculation_refused.h"
#include "funclib/digit_loops.h"
#include "funclib/operation_frame.h"
#include "funclib/operation_support.h"
#include "funclib/result_size.h"
#include "funclib/root_internal.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"

namespace orbenta::digit_loops {

using funclib_detail::HasExponent;
using funclib_detail::QueueWarning;
using funclib_detail::RunPoll;
using root_detail::kRootWarningDigits;
using root_detail::RootWarningValue;
using root_detail::TraceStep;
using root_detail::ZeroOf;

namespace {

// Degrees above this go to the quick root mode when it is on.
constexpr int32_t kQuickRootDegree = 100;

// The trailing zeros of a pure integer's digits.
uint64_t TrailingIntegerZeros(const ExtNumber& number) {
  uint64_t z = 0;
  while (z < number.LeftL() && number.Left()[number.LeftL() - 1 - z] == 0) ++z;
  return z;
}

// Leading zero fraction digits of a number without integer digits.
uint64_t LeadingFractionZeros(const ExtNumber& number) {
  uint64_t t = 0;
  while (t < number.rightL && number.right[t] == 0) ++t;
  return t;
}

// Floor division of e by n > 0.
int64_t FloorDiv(int64_t e, int64_t n) {
  const int64_t q = e / n;
  return (e % n != 0 && e < 0) ? q - 1 : q;
}

// root(m · b^e) = root(m) · b^q · root(b^r), q and r from the floor division
// of e by n; the factors multiply as the library's product cuts them.
std::unique_ptr<ExtNumber> ScaledRadical(XFuncLib& library, const ExtNumber& m, int64_t e, const ExtNumber& degree,
                                         int64_t n, int32_t precision) {
  const ExtNumberOperation& ops = *library.numberOps;
  const int32_t code = m.DigitCapacity;
  const int64_t q = FloorDiv(e, n);
  const int64_t r = e - q * n;
  std::unique_ptr<ExtNumber> root = library.Radical(&m, &degree, precision, 0, OpFlagNone);
  if (!root) return nullptr;
  const std::unique_ptr<ExtNumber> scale =
      q >= 0 ? ops.BasePower(static_cast<uint64_t>(q) + 1, code, __mantissaNone)
             : ops.BaseFraction(static_cast<uint64_t>(-q - 1), code, 0);
  root = library.Multiplication(root.get(), scale.get(), OpFlagNone);
  if (!root) return nullptr;
  if (r != 0) {
    const std::unique_ptr<ExtNumber> power = ops.BasePower(static_cast<uint64_t>(r) + 1, code, __mantissaNone);
    const std::unique_ptr<ExtNumber> powerRoot = library.Radical(power.get(), &degree, precision, 0, OpFlagNone);
    if (!powerRoot) return nullptr;
    root = library.Multiplication(root.get(), powerRoot.get(), OpFlagNone);
  }
  return root;
}

}  // namespace

std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                   const ExtNumber& degreeValue, bool integerDegree, int64_t n, int32_t precision,
                                   int16_t resume, int32_t flags) {
  const OperationScope operation(library);
  const ExtNumberOperation& ops = *library.numberOps;
  const std::unique_ptr<ExtNumber> one = ops.FromInt(1, d.DigitCapacity);

  // Numbers scaled by a power of the base: root the significant digits only.
  if (integerDegree && n >= 2 && !HasExponent(x)) {
    if (x.LeftL() > 0 && x.rightL == 0) {
      const uint64_t z = TrailingIntegerZeros(x);
      if (z > static_cast<uint64_t>(n) && z < x.LeftL()) {
        std::unique_ptr<ExtNumber> m = ops.Copy(&x);
        ops.CutDigits(m.get(), static_cast<int32_t>(z), false, true);
        if (ops.Compare(m.get(), one.get()) != kExtEqual) {
          return ScaledRadical(library, *m, static_cast<int64_t>(z), degreeValue, n, precision);
        }
      }
    } else if (x.LeftL() == 0 && x.rightL > 0) {
      const uint64_t t = LeadingFractionZeros(x);
      if (t > 1 && t < x.rightL) {
        const auto significant = std::span<const ExtDigit>(x.right).subspan(t, x.rightL - t);
        const std::unique_ptr<ExtNumber> m =
            ops.FromParts(significant.first(1), significant.subspan(1), 1, x.DigitCapacity);
        return ScaledRadical(library, *m, -static_cast<int64_t>(t + 1), degreeValue, n, precision);
      }
    }
  }

  OperationFrame frame(library.threads, kOperationRadical);
  frame.SetStage("Radical: start");

  // Degrees b^k: k successive b-th roots, each kept in the root cache.
  if ((flags & OpFlagNoBasePowerPath) == 0 && integerDegree && !HasExponent(d) && d.LeftL() >= 2 && d.Left()[0] == 1 &&
      TrailingIntegerZeros(d) == d.LeftL() - 1) {
    const uint64_t k = d.LeftL() - 1;
    const int32_t code = d.DigitCapacity;
    const std::unique_ptr<ExtNumber> baseDegree = ops.BasePower(2, code, __mantissaNone);
    uint64_t j = 0;
    std::unique_ptr<ExtNumber> root;
    for (uint64_t i = k; i >= 1 && !root; --i) {
      const std::unique_ptr<ExtNumber> cachedDegree = ops.BasePower(i + 1, code, __mantissaNone);
      const int32_t index = library.threads.FindRootCache(&x, cachedDegree.get(), precision);
      if (index >= 0) {
        root = library.threads.RootCacheRoot(index);
        j = i;
      }
    }
    if (!root) {
      root = library.Radical(&x, baseDegree.get(), precision, 0, OpFlagNoBasePowerPath);
      if (!root) return nullptr;
      library.threads.AddRootCache(&x, baseDegree.get(), root.get(), precision);
      j = 1;
    }
    for (uint64_t i = j + 1; i <= k; ++i) {
      root = library.Radical(root.get(), baseDegree.get(), precision, 0, OpFlagNone);
      if (!root) return nullptr;
      const std::unique_ptr<ExtNumber> cachedDegree = ops.BasePower(i + 1, code, __mantissaNone);
      library.threads.AddRootCache(&x, cachedDegree.get(), root.get(), precision);
    }
    return root;
  }

  // Every method below needs the degree's value.
  if (integerDegree && n == DigitLoops::kDegreeBeyond64Bits) {
    throw CalculationRefused("The root's degree lies beyond 9223372036854775807, the largest a root takes");
  }

  const OperationContext& options = operation.context();
  if (options.QuickCalc && options.QuickCalcRadical && integerDegree && n > kQuickRootDegree) {
    // Quick root mode: the digit method at the root precision setting, its
    // frame counting the degree's radix-100 digits.
    frame.SetStage("Radical: q radical");
    frame.SetTotal(static_cast<int32_t>(std::floor(std::log10(static_cast<double>(n)) / 2.0)) + 1);
    frame.SetProgress(0);
    precision = options.RadExact;
  }

  const RunPoll run;
  if (run.StopRequested()) return nullptr;
  frame.SetStage("Radical: start");
  int32_t p = precision;
  if (x.rootPrecision > 0 || d.rootPrecision > 0) p = library.ChooseExactDigits(&x, &d, 1);
  funclib_detail::RefuseDigitsBeyondMemory("The root", static_cast<uint64_t>(std::max(p, 0)));

  TraceStep("XFuncLib: Radical: check for minus");
  frame.SetStage("Radical: optimization");

  // A number with an exponent: root its digits and scale.
  if (HasExponent(x) && x.GetMantissa() != 0 && integerDegree && n >= 2) {
    std::unique_ptr<ExtNumber> m = ops.Copy(&x);
    m->ClearExponent();
    std::unique_ptr<ExtNumber> root = ScaledRadical(library, *m, x.GetMantissa(), degreeValue, n, p);
    if (!root) return nullptr;
    ops.SetNormalMantissa(root.get(), 1 - static_cast<int32_t>(root->LeftL()));
    return root;
  }

  // A fractional degree is the power 1 / degree.
  if (!integerDegree) {
    const std::unique_ptr<ExtNumber> unit = ops.FromInt(1, d.DigitCapacity);
    const std::unique_ptr<ExtNumber> reciprocal = library.Divide(unit.get(), &d, 0, OpFlagNone, kDivideQuotient);
    if (!reciprocal) return nullptr;
    return library.Exponent(&x, reciprocal.get(), 0, nullptr, OpFlagNone);
  }

  TraceStep("XFuncLib: Radical: check for right");
  // The binomial method counts the degree in an int; beyond, the digit method.
  if (options.QuickRadical && n <= std::numeric_limits<int32_t>::max()) {
    if (options.AlternateRootIndex == kAlternateRootBinomial) {
      TraceStep("XFuncLib: Radical: QuickRadical");
      return QuickRadical(library, &x, &degreeValue, p);
    }
    if (options.AlternateRootIndex == kAlternateRootNewton) {
      TraceStep("XFuncLib: Radical: FastRadical");
      return FastRadical(library, &x, &degreeValue, options.FastRootIndex);
    }
  }

  if (ops.Compare(&x, one.get()) == kExtEqual) return ops.FromInt(1, x.DigitCapacity);
  TraceStep("XFuncLib: Radical: compare for one");

  // Working copies: the caller's numbers are never aligned or cut.
  std::unique_ptr<ExtNumber> radicand = ops.Copy(&x);
  std::unique_ptr<ExtNumber> rootDegree = ops.Copy(&degreeValue);
  if (radicand->mantissaType != __mantissaNone && rootDegree->mantissaType != __mantissaNone) {
    ops.ChangeMantissas(radicand.get(), rootDegree.get(), kChangeForRadical);
  }
  TraceStep("XFuncLib: Radical: mantissa");
  frame.SetStage("Radical: calc digits");

  const int64_t groups = static_cast<int64_t>(radicand->LeftL()) / n;
  TraceStep("XFuncLib: Radical: init values");

  // The root workers, reserved for the whole root. Fewer free workers than
  // asked for serve as they are; fewer than two leave the search sequential.
  std::unique_ptr<WorkerBatch> rootWorkers;
  if (options.UsingThreads && options.IsRadicalThreads) {
    const int32_t wanted = options.RadicalThreads;
    if (wanted >= 2) {
      rootWorkers = std::make_unique<WorkerBatch>(library.threads.Workers(), wanted, 2);
      if (rootWorkers->empty()) rootWorkers.reset();
    }
  }

  // The count of the root's integer digits: candidate k starts from b^(k-1)
  // (k = 0: no integer digits) and is right when its n-th power does not
  // exceed the number and the next one's does.
  const int32_t code = radicand->DigitCapacity;
  auto startValue = [&](int64_t k) {
    return k == 0 ? ZeroOf(code) : ops.BasePower(static_cast<uint64_t>(k), code, __mantissaNone);
  };
  int64_t count = 0;
  if (rootWorkers && groups > 2) {
    BracketSearch search;
    search.lo = 0;
    search.hi = groups + 2;
    search.withinBracket = true;
    search.number = radicand.get();
    search.operands = [&](int64_t k) { return std::make_pair(startValue(k), ops.Copy(rootDegree.get())); };
    const std::optional<int64_t> found = RunBracketSearch(library, *rootWorkers, search);
    if (!found) return nullptr;
    count = *found;
  } else {
    for (int64_t k = groups;; ++k) {
      if (run.StopRequested()) return nullptr;
      const std::unique_ptr<ExtNumber> s = startValue(k);
      // The power of no integer digits is 0, below every number left here.
      std::unique_ptr<ExtNumber> power = k == 0 ? ZeroOf(code) : library.Exponent(s.get(), rootDegree.get(), 0, nullptr, flags);
      if (!power) return nullptr;
      const ExtNumberCompare c = ops.Compare(power.get(), radicand.get());
      if (c == kExtEqual) {
        std::unique_ptr<ExtNumber> exact = ops.Copy(s.get());
        DelNulls(exact.get());
        return exact;
      }
      if (c == kExtGreater) {
        count = k - 1;
        break;
      }
    }
    if (count < 0) count = 0;
  }
  TraceStep("XFuncLib: Radical: find number digit");
  std::unique_ptr<ExtNumber> root = startValue(count);
  if (count > 0) {
    const std::unique_ptr<ExtNumber> power = library.Exponent(root.get(), rootDegree.get(), 0, nullptr, OpFlagNone);
    if (!power) return nullptr;
    if (ops.Compare(power.get(), radicand.get()) == kExtEqual) {
      DelNulls(root.get());
      return root;
    }
  }

  // One digit at a time.
  const int32_t size = static_cast<int32_t>(root->LeftL());
  frame.SetTotal(p + size);
  TraceStep("XFuncLib: Radical: lead-up");
  frame.SetStage("Radical: calc left");
  root->sign = 1;
  DigitArgs args;
  args.root = root.get();
  args.number = radicand.get();
  args.degree = rootDegree.get();
  args.flags = flags;
  args.workers = rootWorkers.get();
  for (int32_t pos = 0; pos < size; ++pos) {
    if (run.StopRequested()) return nullptr;
    TraceStep("XFuncLib: Radical: toRadical");
    args.position = pos;
    args.fractionPart = false;
    toRadical(library, args);
    args.power.reset();
    TraceStep("XFuncLib: Radical: end toRadical");
    frame.SetProgress(pos);
    if (run.StopRequested()) return nullptr;
  }

  TraceStep("XFuncLib: Radical: start right part");
  if (radicand->LeftL() == 0 && radicand->rightL > 0) p *= 2;
  if (p > 0) {
    root->sign = 1;
    root->fixedDigits = 1;
    root->right.reserve(static_cast<size_t>(p) + 2);
    frame.SetStage("Radical: calc right");
    for (int32_t pos = 0; pos < p; ++pos) {
      if (run.StopRequested()) return nullptr;
      TraceStep("XFuncLib: Radical: right toRadical");
      args.position = pos;
      args.fractionPart = true;
      toRadical(library, args);
      frame.SetProgress(size + pos);
      TraceStep("XFuncLib: Radical: right end toRadical");
      if (run.StopRequested()) return nullptr;
      args.power.reset();
    }
  }

  const int32_t z = CountLeadingZeros(root.get());
  if (z + kRootWarningDigits > p) {
    QueueWarning(library, kMessageRadicalPrecision, *root,
                 RootWarningValue(z, p, options.DelMoreMuch, options.DivExact, options.LogExact,
                                  options.OutputDigitExact));
  }

  rootWorkers.reset();
  root->fixedDigits = 0;
  frame.SetStage("Radical: finish");
  DelNulls(root.get());
  TraceStep("XFuncLib: Radical: del null");
  TraceStep("XFuncLib: Radical: finish");
  return root;
}

}  // namespace orbenta::digit_loops
