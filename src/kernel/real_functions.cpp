/*
 * Dispatches a real-function request to its kernel and decides which thread runs it.
 * EvaluateStoppable weighs the request with WorkBits, a rough floating-point estimate: light ones
 * run at once through Evaluate, heavy ones go through RunStoppable, whose abandon flag Evaluate
 * hands on to the kernel.
 */
#include "kernel/real_functions.h"

#include <cmath>

#include "kernel/constants.h"
#include "kernel/enclosure.h"
#include "kernel/roots.h"
#include "kernel/thresholds.h"
#include "kernel/transcendental.h"

namespace orbenta::kernel {

Cut Evaluate(const RealRequest& request, const AbandonFlag* abandon) {
  switch (request.kind) {
    case RealKind::kRoot: return RootCut(request.x, request.degree, request.fractionDigits, abandon);
    case RealKind::kRootReciprocal:
      return RootReciprocalCut(request.x, request.degree, request.fractionDigits, abandon);
    case RealKind::kLn: return LnCut(request.x, request.fractionDigits, abandon);
    case RealKind::kLog: return LogCut(request.x, request.y, request.fractionDigits, abandon);
    case RealKind::kExp: return ExpCut(request.x, request.fractionDigits, abandon);
    case RealKind::kPower: return PowerCut(request.x, request.y, request.fractionDigits, abandon);
    case RealKind::kPi: return PiCut(request.base, request.fractionDigits, abandon);
    case RealKind::kE: return ECut(request.base, request.fractionDigits, abandon);
    case RealKind::kTrig: return TrigCut(request.trig, request.x, request.fractionDigits, abandon);
  }
  throw std::invalid_argument("An unknown real function");
}

double WorkBits(const RealRequest& request) {
  const uint64_t base = request.kind == RealKind::kPi || request.kind == RealKind::kE ? request.base : request.x.base;
  const double fraction = static_cast<double>(FractionBits(base, request.fractionDigits));
  const double x = request.x.IsZero() ? 0.0 : ApproxLog2Magnitude(request.x);
  const double arguments = static_cast<double>(request.x.magnitude.BitLength() + request.y.magnitude.BitLength());
  double result = 0;
  switch (request.kind) {
    // A root of degree 3 with a 332-bit fraction weighs 996 bits on top of its arguments; the
    // degree counts as 64 at most.
    case RealKind::kRoot:
    case RealKind::kRootReciprocal:
      // The integer path roots a number of degree × (digits asked) digits.
      return arguments + std::max(0.0, x) + static_cast<double>(std::min<uint64_t>(request.degree, 64)) * fraction;
    case RealKind::kExp:
    case RealKind::kTrig: {
      // x is already a base-2 logarithm, so exp2 recovers the argument's size. Past 2^64 it
      // becomes infinite, which for the growing functions below puts the call over the threshold
      // and onto the helper.
      const double magnitude = x > 64 ? HUGE_VAL : std::exp2(x);
      // These grow as e^x, about 1.44 bits for each unit: an argument of 1000 adds some 1443 bits.
      result = request.kind == RealKind::kExp || request.trig == TrigFunction::kSinh ||
                       request.trig == TrigFunction::kCosh
                   ? magnitude * 1.4426950408889634
                   : 0;
      result += std::max(0.0, x);
      break;
    }
    case RealKind::kPower: {
      const double y = request.y.IsZero() ? 0.0 : ApproxLog2Magnitude(request.y);
      // A power has about exponent × log2(base) bits: 3^100 gives 100 × 1.585, about 159. fabs
      // lets a base below 1 weigh by its distance from 1 as well.
      result = y > 64 ? HUGE_VAL : std::exp2(y) * std::fabs(x);
      break;
    }
    default: break;
  }
  return arguments + fraction + std::max(0.0, result);
}

std::optional<Cut> EvaluateStoppable(const RealRequest& request, const StopRequested& stopRequested) {
  if (WorkBits(request) < static_cast<double>(kHelperCallMinBits)) {
    // A short call answers a stop only before it begins; once started it runs to its end, with no
    // abandon flag.
    if (stopRequested && stopRequested()) return std::nullopt;
    return Evaluate(request);
  }
  // The helper works on its own copy: an abandoned call outlives the request.
  return RunStoppable<Cut>([request](const AbandonFlag& abandon) { return Evaluate(request, &abandon); },
                           stopRequested);
}

}  // namespace orbenta::kernel
