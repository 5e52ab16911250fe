#pragma once

// One entry to every real-function kernel: a request names the function, its
// arguments and the digits asked, so an operation (or a test table, or a
// benchmark) can describe a call, weigh it, and run it where a stop can still
// be answered.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kernel/abandon.h"
#include "kernel/scaled_number.h"
#include "kernel/stoppable_call.h"
#include "kernel/trigonometric.h"

namespace orbenta::kernel {

enum class RealKind { kRoot, kRootReciprocal, kLn, kLog, kExp, kPower, kPi, kE, kTrig };

struct RealRequest {
  RealKind kind = RealKind::kLn;
  TrigFunction trig = TrigFunction::kSin;  // for kTrig
  ScaledNumber x;                          // the argument (the radicand, the power's base)
  ScaledNumber y;                          // the logarithm's base, the power's exponent
  uint64_t degree = 2;                     // for kRoot and kRootReciprocal
  uint64_t base = 10;                      // for kPi and kE; the others take x's
  int64_t fractionDigits = 0;
};

// The request's value, cut.
Cut Evaluate(const RealRequest& request, const AbandonFlag* abandon = nullptr);

// About how many bits the call's numbers reach: what it costs, and where a
// call stops being short enough to run on the caller's thread.
double WorkBits(const RealRequest& request);

// Evaluate, on the caller's thread when WorkBits is below
// kHelperCallMinBits, else on a helper thread (see stoppable_call.h); nothing
// when a stop was asked before the value was known.
std::optional<Cut> EvaluateStoppable(const RealRequest& request, const StopRequested& stopRequested);

}  // namespace orbenta::kernel
