#pragma once

// Tuned sizes of the kernels, in the manner of GMP's *_THRESHOLD constants:
// each is where one method overtakes another, found with bench_kernel on the
// development machine. Results never depend on them, only the time does.

#include <cstdint>

namespace orbenta::kernel {

// RadixDigits: a piece whose radix power is shorter than this many limbs is
// split by repeated division by the radix; longer ones by dividing by the
// radix's squared powers (divide and conquer), which is sub-quadratic.
inline constexpr uint64_t kRadixSplitThresholdLimbs = 24;

// Products of a range of factors (falling factorials, super factorials): a
// range of fewer factors than this is multiplied one factor at a time, a
// longer one as the product of its two halves, so the large products are
// balanced and run on GMP's fast multiplication.
inline constexpr uint64_t kProductTreeThreshold = 16;

// Decimal products (MultiplyDecimal): when the shorter factor has fewer limbs
// of 19 digits than this, one product at one point (2^w) is quickest; from
// here on two products of half the length, at 2^s and -2^s.
inline constexpr uint64_t kDecimalTwoPointLimbs = 8;

}  // namespace orbenta::kernel

namespace orbenta::kernel {

// RootCut: roots up to this degree are found on the integer path (an integer
// root of about degree × digits digits); higher degrees through MPFR, unless
// the integer path's radicand is shorter than kIntegerRootAnyDegreeBits.
inline constexpr uint64_t kIntegerRootMaxDegree = 8;
inline constexpr uint64_t kIntegerRootAnyDegreeBits = 4096;

}  // namespace orbenta::kernel

namespace orbenta::kernel {

// EvaluateStoppable: a call whose numbers reach this many bits (about 10 000
// decimal digits, where a logarithm or a sine takes a few milliseconds and
// a thread's start is small beside it) runs on a helper thread, so that a
// stop is answered while it computes; shorter calls run on the caller's
// thread, where a helper would cost more than the call.
inline constexpr double kHelperCallMinBits = 32768;

// A call whose numbers reach this many bits (about 30 000 decimal digits,
// where a logarithm takes some 20 ms and a sine 30 ms of processor time) runs
// in the kernel process, which Stop ends and Pause halts; a process's start
// is small beside it. Shorter calls on a helper thread that a stop abandons
// compute on for at most that long.
inline constexpr double kKernelProcessMinBits = 100000;

}  // namespace orbenta::kernel
