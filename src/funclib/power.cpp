// The power of extreme numbers: XFuncLib::Exponent, the front. It reduces
// every power step by step to simpler ones (zeros and ones, bases with many
// zero digits, a known power, signs, exponent parts), and computes powers of
// e, fractional powers and exact whole powers on the kernels; the rest goes
// to the digit loops (digit_loops.h): a whole power by one of the integer
// methods, a fractional one as a product of roots. The caller's operands are
// never changed: the work is done on copies.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "extnum/calculation_errors.h"
#include "extnum/exponent_value.h"
#include "funclib/digit_loops.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_support.h"
#include "funclib/power_internal.h"
#include "funclib/real_work.h"
#include "funclib/result_size.h"
#include "funclib/xfunclib.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "runtime/memory_pointer.h"
#include "runtime/memory_sizes.h"
#include "runtime/text_conversion.h"
#include "settings/app_context.h"

namespace orbenta {

using namespace funclib_detail;

namespace power_detail {

std::unique_ptr<ExtNumber> UnitIn(const XFuncLib& library, int32_t baseCode) {
  std::unique_ptr<ExtNumber> one = library.numberOps->Copy(&library.ExtOne());
  one->DigitCapacity = baseCode;
  return one;
}

std::unique_ptr<ExtNumber> ZeroIn(const XFuncLib& library, int32_t baseCode) {
  std::unique_ptr<ExtNumber> zero = library.numberOps->Copy(&library.ExtZero());
  zero->DigitCapacity = baseCode;
  return zero;
}

// 1 / x to `precision` fraction digits (0: DivExact); null when stopped.
std::unique_ptr<ExtNumber> Reciprocal(XFuncLib& library, std::unique_ptr<ExtNumber> x, int32_t precision) {
  if (!x) return nullptr;
  const std::unique_ptr<ExtNumber> one = UnitIn(library, x->DigitCapacity);
  return library.Divide(one.get(), x.get(), precision, OpFlagNone, kDivideQuotient);
}

std::unique_ptr<ExtNumber> Product(XFuncLib& library, const ExtNumber* a, const ExtNumber* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  return (library.*library.multiplyOperation)(a, b, OpFlagNone);
}

}  // namespace power_detail

namespace {

using power_detail::Product;
using power_detail::Reciprocal;
using power_detail::UnitIn;
using power_detail::ZeroIn;

// Operation and flags codes of the provenance record of a power without value.
constexpr int32_t kSourcePower = 3;
constexpr int32_t kPowerSourceFlags = 0;

// A short cut over zero digits pays off from this many zeros on.
constexpr int32_t kLeastZerosForShortCut = 3;

// Leading digits read to estimate the size of a power.
constexpr size_t kEstimateDigits = 8;

bool SetStop() {
  RequestRunStop();
  return true;
}

// A power without value, or too large to compute: reported as a calculation
// error, the run stopped, and a zero that records the operation and both
// operands as the answer.
std::unique_ptr<ExtNumber> PowerError(XFuncLib& library, const ExtNumber& b, const ExtNumber& e,
                                      int32_t messageIndex) {
  return OperationError(library, b, e, messageIndex, {kSourcePower, kPowerSourceFlags});
}

// A copy to work on: value, exponent and precisions of the operand; an exact
// fraction is replaced by its decimal value, since the digit tests below would
// take 1/2 for zero. Null when the run was stopped.
std::unique_ptr<ExtNumber> WorkingCopy(XFuncLib& library, const ExtNumber& number) {
  if (HoldsExactFraction(number)) return SignedFractionDecimal(library, number);
  auto copy = std::make_unique<ExtNumber>();
  copy->Assign(&number);
  return copy;
}

// Moves a number's exponent into its digits, value kept; the number is left
// without exponent. An exponent that would make more digits than a number may
// hold raises std::overflow_error.
void FoldExponentIntoDigits(XFuncLib& library, ExtNumber& number) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (ExponentValue::ExponentOf(number).Abs().Compare(ExponentValue(kPlausibleLimit)) > 0) {
    throw std::overflow_error("power: an exponent part beyond the digits a number may hold");
  }
  if (number.mantissaType == __mantissaNormal) {
    ops.MoveMantissa(&number, number.mantissa, true);
  } else if (number.mantissaType == __mantissaExtreme && number.mantissaExt) {
    const std::unique_ptr<ExtNumber> places = ops.Copy(number.mantissaExt.get());
    ops.MoveMantissaExt(&number, places.get(), true);
  }
  number.ClearExponent();
  DelNulls(&number);
}

// The integer value of a number with its exponent applied, when it lies
// within the range of an int; none when it lies beyond.
std::optional<int32_t> IntegerValueOf(const ExtNumberOperation& ops, const ExtNumber& number) {
  if (ops.IsZero(&number)) return 0;
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  const std::optional<int64_t> shift = exponent.ToInt64();
  if (!shift) {
    if (exponent.Sign() < 0) return 0;
    return std::nullopt;
  }
  const DigitView view = AllDigits(number);
  const int64_t integerDigits = static_cast<int64_t>(view.integer.size()) + *shift;
  const int64_t base = DigitBase(number.DigitCapacity);
  int64_t value = 0;
  for (int64_t i = 0; i < integerDigits; ++i) {
    const uint64_t at = static_cast<uint64_t>(i);
    int64_t digit = 0;
    if (at < view.integer.size()) {
      digit = view.integer[at].value;
    } else if (at - view.integer.size() < view.fraction.size()) {
      digit = view.fraction[at - view.integer.size()].value;
    }
    value = value * base + digit;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(number.sign < 0 ? -value : value);
}

// The value of a number's first kEstimateDigits digits as a whole number;
// `read` says how many there were.
double LeadingDigits(const DigitView& view, double base, size_t& read) {
  double lead = 0.0;
  for (read = 0; read < kEstimateDigits && read < view.integer.size() + view.fraction.size(); ++read) {
    const int64_t digit = read < view.integer.size() ? view.integer[read].value
                                                     : view.fraction[read - view.integer.size()].value;
    lead = lead * base + static_cast<double>(digit);
  }
  return lead;
}

// The magnitude of a whole number as a double, for a number beyond the int
// range: the leading digits and the count of the rest; infinite beyond the
// doubles.
double ApproximateMagnitude(const ExtNumber& number) {
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  const std::optional<int64_t> shift = exponent.ToInt64();
  if (!shift) return exponent.Sign() < 0 ? 0.0 : HUGE_VAL;
  const DigitView view = AllDigits(number);
  const double base = static_cast<double>(DigitBase(number.DigitCapacity));
  size_t read = 0;
  const double lead = LeadingDigits(view, base, read);
  const double rest = static_cast<double>(view.integer.size()) + static_cast<double>(*shift) - static_cast<double>(read);
  return lead * std::pow(base, rest);
}

// The parity of an integer exponent. Every digit base is even, so a number
// whose exponent moves its point right is even; otherwise the units digit is
// the one that the exponent brings next to the point.
bool IsOdd(const ExtNumber& number) {
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  if (exponent.Sign() > 0) return false;
  const std::optional<int64_t> places = (-exponent).ToInt64();
  if (!places) return false;
  const DigitView view = AllDigits(number);
  const int64_t units = static_cast<int64_t>(view.integer.size()) - 1 - *places;
  if (units < 0) return false;
  return view.integer[static_cast<size_t>(units)].value % 2 != 0;
}

// Refuses |b|^n up front when its digits could not be held, as powers on
// the real-function kernels are refused: integer digits from the size of b, fraction
// digits (which grow n-fold unless the products are cut) from its fraction
// length.
void RefusePowerBeyondMemory(const XFuncLib& library, const ExtNumber& b, double count, int32_t flags) {
  const DigitView view = NormalDigits(b);
  const double base = static_cast<double>(DigitBase(b.DigitCapacity));
  double digits = 0.0;
  if (!view.integer.empty()) {
    size_t read = 0;
    const double lead = LeadingDigits(view, base, read);
    digits += count * (static_cast<double>(view.integer.size()) - static_cast<double>(read) +
                       std::log(lead) / std::log(base));
  }
  const OperationScope operation(library);
  const bool cut = operation->DelMoreExist != 0 && (flags & OpFlagNoCut) == 0 && operation->DelMoreMuch > 0;
  if (!cut) digits += count * static_cast<double>(view.fraction.size());
  RefuseDigitsBeyondMemory("The power", digits);
}

// The memory check before a power: when the process has used more memory than
// the settings allow, the user is asked whether to go on. False when the
// answer is No.
bool MemoryCheckAllows(XFuncLib& library, const ExtNumber& b, const ExtNumber& e) {
  const ProgramOptions& options = App().options;
  const uint64_t limit = MemorySizeByIndex(static_cast<uint32_t>(options.ProgramMemorySizeIndex64.get()));
  const uint64_t peak = platform::PeakResidentBytes();
  bool warn = peak >= limit;
  if (warn && options.UseMoreMemory) {
    const platform::MemoryStatus status = platform::QueryMemoryStatus();
    warn = peak >= status.totalPhysical;
    if (warn && options.UseMoreVirtualMemory) warn = peak >= status.totalVirtual;
  }
  if (!warn) return true;
  const ExtNumberOperation& ops = *library.numberOps;
  const std::string power = ops.ToText(&b) + " ^ " + ops.ToText(&e);
  std::string text = FunclibText(library, kMessagePowerText);
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + power.size())) {
    text.replace(at, 1, power);
  }
  const platform::MessageAnswer answer =
      platform::ShowMessageBox(AnsiToUtf8(text), AnsiToUtf8(FunclibText(library, kMessagePowerCaption)),
                               platform::MessageButtons::YesNo, platform::MessageIcon::Warning);
  return answer != platform::MessageAnswer::No;
}

// e^x for the library's e as the base, and x^y for a positive x and a y that
// is not an integer, on the kernels: every digit right, to the division
// digits for e^x and negative exponents, to the root digits otherwise. None
// when the power is not one of these or an exponent is beyond the kernels'
// reach.
std::optional<std::unique_ptr<ExtNumber>> KernelRealPower(XFuncLib& library, OperationFrame& frame,
                                                          const ExtNumber& b, const ExtNumber& e) {
  const bool exp = IsLibraryE(library, b);
  if (!exp && b.sign <= 0) return std::nullopt;
  std::optional<kernel::ScaledNumber> y = ScaledValueOf(e);
  if (!y || (!exp && y->exponent >= 0)) return std::nullopt;
  std::optional<kernel::ScaledNumber> x;
  if (!exp) {
    x = ScaledValueOf(b);
    if (!x) return std::nullopt;
  }
  const OperationScope operation(library);
  const bool reciprocal = exp || y->negative;
  kernel::RealRequest request;
  request.kind = exp ? kernel::RealKind::kExp : kernel::RealKind::kPower;
  request.fractionDigits = std::max(reciprocal ? OperandDigits(library, b, &e, 0, operation->DivExact)
                                               : OperandDigits(library, b, &e, 1, operation->RadExact),
                                    0);
  if (exp) {
    request.x = std::move(*y);
  } else {
    request.x = std::move(*x);
    request.y = std::move(*y);
  }
  frame.SetStage("Exponent: calculation");
  RealAnswer answer = EvaluateReal(library, request, b.DigitCapacity);
  switch (answer.outcome) {
    case RealOutcome::kStopped: return std::unique_ptr<ExtNumber>();
    case RealOutcome::kDomain: return PowerError(library, b, e, kMessageNegativeFractionalPower);
    case RealOutcome::kSize: return PowerError(library, b, e, kMessagePowerTooLarge);
    case RealOutcome::kValue: break;
  }
  frame.SetStage("Exponent: finish");
  return std::move(answer.value);
}

// Bases with many zero digits next to the point, raised to a positive whole
// power: the zeros are raised apart from the rest. None when the power is not
// one of these.
std::optional<std::unique_ptr<ExtNumber>> ZeroDigitsShortCut(XFuncLib& library, const ExtNumber& b,
                                                             const ExtNumber& e, int32_t flags) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (!(e.rightL == 0 && e.sign > 0 && e.LeftL() > 0)) return std::nullopt;
  const int32_t baseCode = b.DigitCapacity;
  if (b.rightL == 0 && b.LeftL() > 0) {
    const int32_t zeros = ops.CountZerosAtPoint(&b);
    if (zeros < kLeastZerosForShortCut) return std::nullopt;
    const std::optional<int32_t> count = IntegerValueOf(ops, e);
    if (!count) {
      RefusePowerBeyondMemory(library, b, ApproximateMagnitude(e), flags);
      return PowerError(library, b, e, kMessagePowerTooLarge);
    }
    RefusePowerBeyondMemory(library, b, *count, flags);
    std::unique_ptr<ExtNumber> rest = ops.Copy(&b);
    ops.CutDigits(rest.get(), zeros, false, true);
    std::unique_ptr<ExtNumber> power = library.Exponent(rest.get(), &e, 0, nullptr, flags);
    const std::unique_ptr<ExtNumber> scale =
        ops.BasePower(static_cast<uint64_t>(int64_t{zeros} * *count) + 1, baseCode, __mantissaNone);
    return Product(library, power.get(), scale.get());
  }
  if (b.LeftL() == 0 && b.rightL > 0) {
    const int32_t zeros = -ops.CountZerosAtPoint(&b);
    if (zeros < kLeastZerosForShortCut) return std::nullopt;
    const std::optional<int32_t> count = IntegerValueOf(ops, e);
    // The zeros' places are moved as an int.
    if (!count || int64_t{zeros} * *count > std::numeric_limits<int32_t>::max()) {
      const double n = count ? static_cast<double>(*count) : ApproximateMagnitude(e);
      RefusePowerBeyondMemory(library, b, n, flags);
      RefuseDigitsBeyondMemory("The power", static_cast<double>(zeros) * n);
      return PowerError(library, b, e, kMessagePowerTooLarge);
    }
    RefusePowerBeyondMemory(library, b, *count, flags);
    RefuseDigitsBeyondMemory("The power", static_cast<double>(zeros) * *count);
    std::unique_ptr<ExtNumber> rest = ops.Copy(&b);
    ops.CutDigits(rest.get(), zeros, true, true);
    std::unique_ptr<ExtNumber> power = library.Exponent(rest.get(), &e, 0, nullptr, flags);
    if (!power) return std::unique_ptr<ExtNumber>();
    ops.MoveMantissa(power.get(), -static_cast<int32_t>(int64_t{zeros} * *count), false);
    return power;
  }
  return std::nullopt;
}

// A known power P = B^N gives B^e = P × B^(e - N) exactly for a whole e above
// N. None when the hint does not serve.
std::optional<std::unique_ptr<ExtNumber>> KnownPowerShortCut(XFuncLib& library, const ExtNumber& b,
                                                             const ExtNumber& e, int16_t useHint,
                                                             const ExtNumberTriple* hint, int32_t flags) {
  if (useHint != -1 || !IsValidPointer(hint) || !hint->root || !hint->number || !hint->degree) return std::nullopt;
  const ExtNumberOperation& ops = *library.numberOps;
  const ExtNumber& knownPower = *hint->root;
  const ExtNumber& knownBase = *hint->number;
  const ExtNumber& knownExponent = *hint->degree;
  if (e.rightL != 0 || knownExponent.rightL != 0 || knownExponent.sign < 0 ||
      ops.Compare(&knownBase, &library.ExtOne()) == kExtEqual || ops.Compare(&b, &knownBase) != kExtEqual ||
      ops.Compare(&e, &knownExponent) != kExtGreater) {
    return std::nullopt;
  }
  const std::unique_ptr<ExtNumber> more = library.Subtraction(&e, &knownExponent);
  if (!more) return std::unique_ptr<ExtNumber>();
  const std::unique_ptr<ExtNumber> rest = library.Exponent(&b, more.get(), 0, nullptr, flags);
  return Product(library, &knownPower, rest.get());
}

// A whole power with a negative base or exponent: the power of the
// magnitudes, its sign, and for a negative exponent its reciprocal. An
// exponent part that leaves the exponent fractional hands the power to the
// rules of fractional powers.
std::unique_ptr<ExtNumber> SignedIntegerPower(XFuncLib& library, const ExtNumber& b, const ExtNumber& e,
                                              int32_t flags) {
  const ExtNumberOperation& ops = *library.numberOps;
  const bool negativeBase = b.sign < 0;
  const bool negativeExponent = e.sign < 0;
  if (negativeBase && e.mantissaType != __mantissaNone) {
    std::unique_ptr<ExtNumber> folded = ops.Copy(&e);
    try {
      FoldExponentIntoDigits(library, *folded);
    } catch (const std::overflow_error&) {
      return PowerError(library, b, e, kMessagePowerTooLarge);
    }
    if (folded->rightL > 0) return library.Exponent(&b, folded.get(), 0, nullptr, flags);
  }
  const std::unique_ptr<ExtNumber> magnitude = negativeBase ? ops.NegatedCopy(&b) : ops.Copy(&b);
  const std::unique_ptr<ExtNumber> positive = negativeExponent ? ops.NegatedCopy(&e) : ops.Copy(&e);
  std::unique_ptr<ExtNumber> power = library.Exponent(magnitude.get(), positive.get(), 0, nullptr, flags);
  // A stop (or an error that stopped the run) is passed on as it came.
  if (!power || RunPoll().StopRequested()) return power;
  power = NegatedIf(std::move(power), negativeBase && IsOdd(e));
  if (!negativeExponent) return power;
  return Reciprocal(library, std::move(power), negativeBase ? 0 : OperationScope(library)->DivExact);
}

// A fractional exponent when either number has exponent parts: the
// exponent's own exponent decides which of its digits are fraction digits,
// so it goes into the digits first; a base with exponent parts goes to the
// digit loops.
std::unique_ptr<ExtNumber> FractionalPowerWithExponentParts(XFuncLib& library, const ExtNumber& b, ExtNumber& e,
                                                            int32_t flags) {
  if (e.mantissaType != __mantissaNone) {
    try {
      FoldExponentIntoDigits(library, e);
    } catch (const std::overflow_error&) {
      return PowerError(library, b, e, kMessagePowerTooLarge);
    }
    return library.Exponent(&b, &e, 0, nullptr, flags);
  }
  if (b.sign < 0 && e.sign < 0) return PowerError(library, b, e, kMessageNegativeFractionalPower);
  return InstalledDigitLoops("A power").RootedPowerWithExponentParts(library, b, e, flags);
}

// A whole power when either number has exponent parts: the power of the
// digits, then the exponent of the base times the exponent.
std::unique_ptr<ExtNumber> IntegerPowerWithExponentParts(XFuncLib& library, ExtNumber& b, const ExtNumber& e,
                                                         int32_t flags) {
  const ExtNumberOperation& ops = *library.numberOps;
  const int32_t baseCode = b.DigitCapacity;
  std::unique_ptr<ExtNumber> folded = ops.Copy(&e);
  if (folded->mantissaType != __mantissaNone) {
    try {
      FoldExponentIntoDigits(library, *folded);
    } catch (const std::overflow_error&) {
      return PowerError(library, b, e, kMessagePowerTooLarge);
    }
  }
  const bool baseHasExponent = b.mantissaType != __mantissaNone;
  if (folded->rightL > 0) {
    // The exponent is fractional after all: the base's exponent cannot stay
    // apart, so it goes into the digits as well.
    if (baseHasExponent) {
      try {
        FoldExponentIntoDigits(library, b);
      } catch (const std::overflow_error&) {
        return PowerError(library, b, e, kMessagePowerTooLarge);
      }
    }
    return library.Exponent(&b, folded.get(), 0, nullptr, flags);
  }
  const std::unique_ptr<ExtNumber> digits = baseHasExponent ? WithoutExponent(ops, b) : ops.Copy(&b);
  std::unique_ptr<ExtNumber> power = library.Exponent(digits.get(), folded.get(), 0, nullptr, flags);
  if (!power) return nullptr;
  if (baseHasExponent && !ops.IsZero(power.get())) {
    const std::unique_ptr<ExtNumber> baseExponent = ExponentValue::ExponentOf(b).ToNumber(baseCode);
    const std::unique_ptr<ExtNumber> wholeExponent = ops.IntegerPart(folded.get());
    const std::unique_ptr<ExtNumber> scaled =
        library.Multiplication(baseExponent.get(), wholeExponent.get(), OpFlagNoCut);
    if (!scaled) return nullptr;
    const ExponentValue total = ExponentValue::ExponentOf(*power) + ExponentValue::FromNumber(scaled.get());
    const std::optional<int32_t> small = total.ToInt32();
    power->mantissa = 0;
    power->mantissaExt.reset();
    if (b.mantissaType == __mantissaNormal && small) {
      power->mantissaType = __mantissaNormal;
      power->mantissa = *small;
    } else {
      power->mantissaType = __mantissaExtreme;
      power->mantissaExt = total.ToNumber(baseCode);
    }
  }
  if (power->LeftL() != 1 && !ops.IsZero(power.get())) {
    ops.SetNormalMantissa(power.get(), 1 - static_cast<int32_t>(std::min<uint64_t>(
                                               power->LeftL(), std::numeric_limits<int32_t>::max())));
  }
  return power;
}

// A whole power of a number without exponent parts: refused by its size when
// memory cannot hold it, on the kernels where they give the exact power,
// else on the digit loops.
std::unique_ptr<ExtNumber> WholePower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                      const ExtNumber& e, int32_t flags) {
  Trace("XFuncLib: Exponent: calculation of fractional power");
  const std::optional<int32_t> count = IntegerValueOf(*library.numberOps, e);
  if (!count) {
    // Beyond the int range the power is refused by its size first, as any
    // power is.
    RefusePowerBeyondMemory(library, b, ApproximateMagnitude(e), flags);
    return PowerError(library, b, e, kMessagePowerTooLarge);
  }
  RefusePowerBeyondMemory(library, b, *count, flags);

  // Every way below gives the exact power here; the kernels give it at once,
  // whatever the thread options say (one power by squaring on one thread
  // needs fewer and no larger products than any split among workers).
  if (OnKernels() && *count >= 2 &&
      power_detail::KernelPowerExact(b, OperationScope(library)->DelMoreExist != 0, true)) {
    Trace("XFuncLib: Exponent: init values");
    frame.SetStage("Exponent: calculation");
    std::optional<std::unique_ptr<ExtNumber>> power =
        power_detail::KernelPower(library, b, static_cast<uint64_t>(*count));
    if (!power || !*power) return nullptr;
    Trace("XFuncLib: Exponent: Dell nulls");
    frame.SetStage("Exponent: finish");
    Trace("XFuncLib: Exponent: Finish");
    return std::move(*power);
  }
  return InstalledDigitLoops("A power").IntegerPower(library, frame, b, e, *count, flags);
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Exponent(const ExtNumber* base, const ExtNumber* exponent, int16_t useHint,
                                              const ExtNumberTriple* hint, int32_t flags, PowerCarry* carry) {
  const OperationScope operation(*this);
  if (RunPoll().StopRequested()) return nullptr;
  const ExtNumber& baseIn = RequireOperand(base);
  const ExtNumber& exponentIn = RequireOperand(exponent);
  TraceOperands("XFuncLib: Exponent ([%], { % }) : init", base, exponent);
  OperationFrame frame(threads, kOperationExponent);
  frame.SetStage("Exponent: start");
  const ExtNumberOperation& ops = *numberOps;

  std::unique_ptr<ExtNumber> b = WorkingCopy(*this, baseIn);
  std::unique_ptr<ExtNumber> e = WorkingCopy(*this, exponentIn);
  if (!b || !e) return nullptr;
  const int32_t baseCode = b->DigitCapacity;

  // Exponent parts: the base keeps one integer digit, the exponent's own
  // exponent is folded into it where the alignment asks for it.
  if (b->mantissaType != __mantissaNone && e->mantissaType != __mantissaNone) {
    ops.ChangeMantissas(b.get(), e.get(), kChangeForExponent);
  }
  Trace("XFuncLib: Exponent: change mantissa");
  frame.SetStage("Exponent: checks");

  // Zero: 0^0 is 0; 0 to a negative power has no value.
  const bool baseZero = ops.Compare(b.get(), &ExtZero()) == kExtEqual || ops.AllDigitsZero(b.get());
  const bool exponentZero = ops.Compare(e.get(), &ExtZero()) == kExtEqual;
  if (baseZero && !exponentZero && e->sign < 0) return PowerError(*this, *b, *e, kMessagePowerOfZero);
  if (baseZero) return ZeroIn(*this, baseCode);
  if (exponentZero) return UnitIn(*this, baseCode);

  // Powers of e and fractional powers on the kernels; the roots and digit
  // searches behind them stay the second implementation. The logarithm's digit search
  // carries its partial powers and keeps its own way.
  if (OnKernels() && carry == nullptr) {
    if (std::optional<std::unique_ptr<ExtNumber>> power = KernelRealPower(*this, frame, *b, *e)) {
      return std::move(*power);
    }
  }

  // One.
  Trace("XFuncLib: Exponent: check for null");
  if (ops.Compare(b.get(), &ExtOne()) == kExtEqual) return UnitIn(*this, baseCode);
  if (ops.Compare(e.get(), &ExtOne()) == kExtEqual) return b;

  // Memory.
  Trace("XFuncLib: Exponent: check for one");
  frame.SetStage("Exponent: check for thread and memory");
  const int32_t n = ops.ToInt(e.get());
  if (!MemoryCheckAllows(*this, *b, *e)) {
    SetStop();
    return nullptr;
  }
  frame.SetTotal(n);
  DelNulls(b.get());
  DelNulls(e.get());

  frame.SetStage("Exponent: check for optimization");
  if (std::optional<std::unique_ptr<ExtNumber>> power = ZeroDigitsShortCut(*this, *b, *e, flags)) {
    return std::move(*power);
  }
  if (std::optional<std::unique_ptr<ExtNumber>> power = KnownPowerShortCut(*this, *b, *e, useHint, hint, flags)) {
    return std::move(*power);
  }

  const bool integerExponent = e->rightL == 0;
  const bool bothWithoutExponent = b->mantissaType == __mantissaNone && e->mantissaType == __mantissaNone;
  if (integerExponent && (b->sign < 0 || e->sign < 0)) return SignedIntegerPower(*this, *b, *e, flags);
  if (!bothWithoutExponent) {
    return integerExponent ? IntegerPowerWithExponentParts(*this, *b, *e, flags)
                           : FractionalPowerWithExponentParts(*this, *b, *e, flags);
  }
  if (integerExponent) return WholePower(*this, frame, *b, *e, flags);

  // A fractional exponent, neither number with exponent parts.
  if (e->sign < 0) {
    const std::unique_ptr<ExtNumber> positive = ops.NegatedCopy(e.get());
    return Reciprocal(*this, Exponent(b.get(), positive.get(), 0, nullptr, flags, carry), operation->DivExact);
  }
  return InstalledDigitLoops("A power").FractionalPower(*this, frame, *b, *e, flags, carry);
}

}  // namespace orbenta
