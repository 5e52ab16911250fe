#include "funclib/real_work.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "extnum/digit_error.h"
#include "extnum/exponent_value.h"
#include "funclib/kernel_process.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_frame.h"
#include "funclib/operation_support.h"
#include "funclib/result_size.h"
#include "funclib/xfunclib.h"
#include "kernel/natural.h"
#include "kernel/stoppable_call.h"
#include "kernel/thresholds.h"
#include "runtime/run_control.h"

namespace orbenta::funclib_detail {

std::optional<kernel::ScaledNumber> ScaledValueOf(const ExtNumber& number) {
  if (MarkedExactFraction(number)) return std::nullopt;
  if (number.DigitCapacity < kDigitCapacity10 || number.DigitCapacity > kDigitCapacity65536) return std::nullopt;
  const std::optional<int64_t> exponent = ExponentValue::ExponentOf(number).ToInt64();
  // Room for the fraction digits' own shift.
  if (!exponent || *exponent > INT64_MAX / 4 || *exponent < INT64_MIN / 4) return std::nullopt;
  const DigitView digits = NormalDigits(number);
  const kernel::ScaledNumber value =
      kernel::ScaledFromDigits(digits.integer, digits.fraction, static_cast<uint64_t>(DigitBase(number.DigitCapacity)),
                               number.sign < 0, *exponent);
  return kernel::WithoutTrailingZeros(value);
}

namespace {

// A kernel call's cut and its digits in the base of the number it becomes.
struct CutDigits {
  kernel::Cut cut;
  bool fits = false;  // the digits fit in what the machine has; none are made otherwise
  DigitArray digits;
};

// The conversion of a million bits into digits takes a good part of the
// evaluation's time, so it runs with the evaluation, where a stop is answered.
CutDigits EvaluateWithDigits(const kernel::RealRequest& request, int32_t baseCode,
                             const kernel::AbandonFlag* abandon) {
  CutDigits found;
  found.cut = kernel::Evaluate(request, abandon);
  const uint64_t fractionDigits = static_cast<uint64_t>(std::max<int64_t>(request.fractionDigits, 0));
  found.fits = DigitsFitInMemory(fractionDigits + DigitsForBits(found.cut.digits.BitLength(), baseCode));
  if (!found.fits) return found;
  kernel::GiveUpIfAbandoned(abandon);
  found.digits = DigitsOfNatural(found.cut.digits, baseCode);
  return found;
}

// What a request computes, as a refusal names it.
const char* ValueName(const kernel::RealRequest& request) {
  switch (request.kind) {
    case kernel::RealKind::kRoot:
    case kernel::RealKind::kRootReciprocal: return "The root";
    case kernel::RealKind::kLn:
    case kernel::RealKind::kLog: return "The logarithm";
    case kernel::RealKind::kExp: return "The power of e";
    case kernel::RealKind::kPower: return "The power";
    case kernel::RealKind::kPi: return "Pi";
    case kernel::RealKind::kE: return "The number e";
    case kernel::RealKind::kTrig: break;
  }
  if (request.trig == kernel::TrigFunction::kSinh) return "The hyperbolic sine";
  if (request.trig == kernel::TrigFunction::kCosh) return "The hyperbolic cosine";
  return "The value of the function";
}

// The digits of the value a request gives: its integer digits, which only
// e^x, sinh, cosh and powers make many of (about |x| · log2 e bits, or
// y · log2 x), and the fraction digits asked. Known before any work starts.
double ValueDigits(const kernel::RealRequest& request, int32_t baseCode) {
  double integerBits = 0.0;
  const double x = request.x.IsZero() ? -HUGE_VAL : kernel::ApproxLog2Magnitude(request.x);
  const bool hyperbolic = request.trig == kernel::TrigFunction::kSinh || request.trig == kernel::TrigFunction::kCosh;
  const bool growsWithX =
      request.kind == kernel::RealKind::kExp || (request.kind == kernel::RealKind::kTrig && hyperbolic);
  if (growsWithX && (request.kind != kernel::RealKind::kExp || !request.x.negative)) {
    integerBits = std::exp2(x) * std::numbers::log2e;
  } else if (request.kind == kernel::RealKind::kPower && x > 0 && !request.y.IsZero() && !request.y.negative) {
    integerBits = std::exp2(kernel::ApproxLog2Magnitude(request.y)) * x;
  }
  const double integerDigits = std::ceil(integerBits / std::log2(static_cast<double>(DigitBase(baseCode))));
  return integerDigits + static_cast<double>(std::max<int64_t>(request.fractionDigits, 0));
}

// The answer of the kernel process, nothing when none could be started.
std::optional<RealAnswer> EvaluateInKernelProcess(XFuncLib& library, const kernel::RealRequest& request,
                                                  int32_t baseCode, bool keepDigits) {
  KernelProcessWatch watch;
  watch.pauseRequested = [] {
    const RunControl* run = InstalledRunControl();
    return run != nullptr && run->PauseRequested();
  };
  static const std::atomic<int32_t> noSteps{0};
  watch.stopRequested = [&library] { return kernel_work_detail::ShowStepsAndAskStop(&library, noSteps); };
  watch.stopSeen = [&library] { return kernel_work_detail::ShowStepsAndSeeStop(&library, noSteps); };
  const KernelProcessCall call =
      AnswerInKernelProcess(kernel::RealJob{request, static_cast<uint64_t>(DigitBase(baseCode))}, watch);
  RealAnswer answer;
  switch (call.end) {
    case KernelProcessEnd::kUnavailable: return std::nullopt;
    case KernelProcessEnd::kStopped: return answer;
    case KernelProcessEnd::kAnswered: break;
  }
  const kernel::RealJobAnswer& found = call.answer;
  switch (found.status) {
    case kernel::RealJobStatus::kDomain: answer.outcome = RealOutcome::kDomain; return answer;
    case kernel::RealJobStatus::kSize: answer.outcome = RealOutcome::kSize; return answer;
    case kernel::RealJobStatus::kFailed: throw std::runtime_error(found.failure);
    case kernel::RealJobStatus::kValue: break;
  }
  const uint64_t fractionDigits = static_cast<uint64_t>(std::max<int64_t>(request.fractionDigits, 0));
  if (!DigitsFitInMemory(fractionDigits + found.digits.size())) {
    answer.outcome = RealOutcome::kSize;
    return answer;
  }
  DigitArray digits;
  digits.reserve(found.digits.size());
  for (const uint32_t digit : found.digits) digits.push_back(ExtDigit(static_cast<int64_t>(digit)));
  std::unique_ptr<ExtNumber> value =
      ScaledNumber(std::move(digits), fractionDigits, found.negative ? -1 : 1, baseCode);
  if (found.exact && !keepDigits) DelNulls(value.get());
  else if (!found.exact) value->error = CutAt(static_cast<int64_t>(fractionDigits), value->sign);
  answer.outcome = RealOutcome::kValue;
  answer.exact = found.exact;
  answer.value = std::move(value);
  return answer;
}

}  // namespace

RealAnswer EvaluateReal(XFuncLib& library, const kernel::RealRequest& request, int32_t baseCode, bool keepDigits) {
  // A value that could not be held is refused before the kernels start.
  RefuseDigitsBeyondMemory(ValueName(request), ValueDigits(request, baseCode));
  RealAnswer answer;
  library.threads.SetStackFrameField(kFrameStageText, "kernel");
  const auto stopRequested = [&library] {
    static const std::atomic<int32_t> noSteps{0};
    return kernel_work_detail::ShowStepsAndAskStop(&library, noSteps);
  };
  std::optional<CutDigits> found;
  try {
    const double work = kernel::WorkBits(request);
    if (work < kernel::kHelperCallMinBits) {
      if (stopRequested()) return answer;
      found = EvaluateWithDigits(request, baseCode, nullptr);
    } else if (std::optional<RealAnswer> done = work >= kernel::kKernelProcessMinBits
                                                    ? EvaluateInKernelProcess(library, request, baseCode, keepDigits)
                                                    : std::nullopt) {
      return std::move(*done);
    } else {
      // Shorter calls, or no kernel process: a helper thread, which a stop abandons.
      // The helper works on its own copy: an abandoned call outlives the request.
      found = kernel::RunStoppable<CutDigits>(
          [request, baseCode](const kernel::AbandonFlag& abandon) {
            return EvaluateWithDigits(request, baseCode, &abandon);
          },
          stopRequested);
    }
  } catch (const kernel::KernelDomainError&) {
    answer.outcome = RealOutcome::kDomain;
    return answer;
  } catch (const kernel::KernelSizeError&) {
    answer.outcome = RealOutcome::kSize;
    return answer;
  }
  if (!found) return answer;
  if (!found->fits) {
    answer.outcome = RealOutcome::kSize;
    return answer;
  }
  const uint64_t fractionDigits = static_cast<uint64_t>(std::max<int64_t>(request.fractionDigits, 0));
  std::unique_ptr<ExtNumber> value =
      ScaledNumber(std::move(found->digits), fractionDigits, found->cut.negative ? -1 : 1, baseCode);
  if (found->cut.exact && !keepDigits) DelNulls(value.get());
  // A cut value lies within a unit of its last digit, away from zero.
  else if (!found->cut.exact) value->error = CutAt(static_cast<int64_t>(fractionDigits), value->sign);
  answer.outcome = RealOutcome::kValue;
  answer.exact = found->cut.exact;
  answer.value = std::move(value);
  return answer;
}

bool IsLibraryE(const XFuncLib& library, const ExtNumber& number) {
  // Cheap tests first: every power's base passes here.
  if (number.sign <= 0 || number.LeftL() != 1 || number.Left().empty() || number.Left()[0].value != 2 ||
      number.rightL == 0 || number.mantissaType != __mantissaNone || MarkedExactFraction(number)) {
    return false;
  }
  const ExtNumberOperation& ops = *library.numberOps;
  if (const std::shared_ptr<const ExtNumber> e = library.ScriptConstantOf(LibraryConstants::kE).value;
      e && e->DigitCapacity == number.DigitCapacity && ops.Compare(&number, e.get()) == kExtEqual) {
    return true;
  }
  const std::shared_ptr<const ExtNumber> extreme = library.EExtreme();
  return extreme && extreme->DigitCapacity == number.DigitCapacity &&
         ops.Compare(&number, extreme.get()) == kExtEqual;
}

int32_t OperandDigits(const XFuncLib& library, const ExtNumber& a, const ExtNumber* b, int32_t kind, int32_t setting) {
  auto precisionOf = [kind](const ExtNumber& n) {
    return kind == 0 ? n.divPrecision : kind == 1 ? n.rootPrecision : n.logPrecision;
  };
  const ExtNumber& other = b != nullptr ? *b : a;
  if (precisionOf(a) > 0 || precisionOf(other) > 0) return library.ChooseExactDigits(&a, &other, kind);
  return setting;
}

}  // namespace orbenta::funclib_detail
