#pragma once

// What every long operation of the library shares: polling the run's stop and
// pause flags (runtime/run_control.h), the refresh counters that throttle stage
// texts and progress, trace lines, and the result cut with its precision-loss
// warning. Not part of the library's interface.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "extnum/ext_number.h"
#include "extnum/operation_context.h"
#include "funclib/operation_codes.h"
#include "funclib/operation_frame.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"

namespace orbenta {
class XFuncLib;
}  // namespace orbenta

namespace orbenta::funclib_detail {

// A digit count or position as the progress frame takes it: counts beyond its range show as full.
inline int32_t ClampToInt32(uint64_t value) {
  return static_cast<int32_t>(std::min<uint64_t>(value, std::numeric_limits<int32_t>::max()));
}

// The run flags as one operation polls them: the run control installed when
// the operation started, and the stop of the calling thread's owner (the only
// flag there is without a run control).
class RunPoll {
 public:
  RunPoll() : run_(InstalledRunControl()) {}
  // Parks while the run is paused (and not stopped); true when the run, or
  // the thread's owner, asks to stop. Polled at every digit step, so the common case of no flag set stays
  // inline.
  bool StopRequested() const {
    if (run_ == nullptr) return ThreadStopRequested();
    if (!run_->PauseRequested() && !run_->StopRequested()) return false;
    return run_->ParkWhilePaused();
  }

 private:
  const RunControl* run_;
};

// Refresh factors of the operations: the threshold is logical processors ×
// factor × processor clock (MHz).
inline constexpr int64_t kSummationRefreshFactor = 3'000'000'000;
inline constexpr int64_t kMultiplicationRefreshFactor = 30'000'000'000;

// The refresh threshold of an operation, multiplied out in 64 bits with
// wrap-around (a product beyond 64 bits wraps, as the machine product does).
int64_t RefreshThreshold(int64_t factor, int32_t processors, int32_t clockMhz) noexcept;
// The same with the process's processor count and the application's clock.
int64_t RefreshThreshold(int64_t factor) noexcept;

// A process-wide step counter of one operation, shared by every thread without
// a lock: a lost step only moves a refresh. It counts in 32 bits and wraps.
class RefreshCounter {
 public:
  // Counts one step.
  void Count() noexcept { count_.store(Next(), std::memory_order_relaxed); }
  // Counts one step; when the count then exceeds the threshold it starts again
  // from 0 and the answer is true. Called at digit steps, hence inline.
  bool Step(int64_t threshold) noexcept {
    const int32_t next = Next();
    const bool refresh = next > threshold;
    count_.store(refresh ? 0 : next, std::memory_order_relaxed);
    return refresh;
  }
  int32_t Value() const noexcept { return count_.load(std::memory_order_relaxed); }
  void Reset() noexcept { count_.store(0, std::memory_order_relaxed); }

 private:
  int32_t Next() const noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(count_.load(std::memory_order_relaxed)) + 1u);
  }

  std::atomic<int32_t> count_{0};
};

RefreshCounter& SummationCounter();
RefreshCounter& SubtractionCounter();
RefreshCounter& MultiplicationCounter();

// Trace lines; written only while the execution log is on, which is asked
// in one load (operations ask at every stage).
inline bool TraceOn() noexcept { return TraceLog::GlobalEnabled(); }
void TraceLine(const char* text);
inline void Trace(const char* text) {
  if (TraceOn()) TraceLine(text);
}
// The format with "[%]" replaced by a's text and "{%}" (or "{ % }") by b's.
void TraceOperands(const char* format, const ExtNumber* a, const ExtNumber* b);
void TraceConcat(const char* text, int64_t value);

// The digits of one number in use, without the leading integer zeros and the
// trailing fraction zeros that the normal form drops (a number marked
// fixedDigits keeps them). Views into the number; it must outlive them.
struct DigitView {
  std::span<const ExtDigit> integer;
  std::span<const ExtDigit> fraction;
};
DigitView NormalDigits(const ExtNumber& number);
DigitView AllDigits(const ExtNumber& number);

// The pointer test of every operand: null or invalid raises std::bad_alloc.
const ExtNumber& RequireOperand(const ExtNumber* number);

// True when the number has an exponent of any kind.
bool HasExponent(const ExtNumber& number) noexcept;

// The result cut shared by the long operations.
struct ResultCut {
  int32_t precision = 0;        // fraction digits kept; 0 keeps all
  int32_t messageIndex = 0;     // FunclibMessageIndex of the warning text
  std::optional<uint64_t> length;  // the length cut to, when not `precision`
  bool warnWithFractionLength = false;  // the warning value is rightL, not zeros + precision
};
// Queues the precision-loss warning when the result has no integer digits and
// more leading fraction zeros than the precision, then truncates the fraction.
void ApplyResultCut(XFuncLib& library, ExtNumber& result, const ResultCut& cut);

// The library's text at a position of its "funclib" language section.
std::string FunclibText(const XFuncLib& library, int32_t messageIndex);

// Queues a calculation warning of the library: its "funclib" text, the current
// line, a copy of the number and a value.
void QueueWarning(XFuncLib& library, int32_t messageIndex, const ExtNumber& number, int32_t value);

// A new number of sign 1 in base `baseCode`, without digits or exponent.
std::unique_ptr<ExtNumber> NewResult(int32_t baseCode);

// A long operation without a value: its "funclib" text reported as a
// calculation error on the current line, the run stopped, and a zero in the
// number's base that records `codes` (none: no codes) and both operands.
std::unique_ptr<ExtNumber> OperationError(XFuncLib& library, const ExtNumber& number, const ExtNumber& other,
                                          int32_t messageIndex, std::vector<int32_t> codes);

// Gives `target` the exponent (kind and value) of `from`.
void CopyExponent(ExtNumber& target, const ExtNumber& from);
// A copy of a number without its exponent part: its digits alone.
std::unique_ptr<ExtNumber> WithoutExponent(const ExtNumberOperation& ops, const ExtNumber& number);

// Exact fractions: a number marked as carrying one, and one whose fraction
// record is really there.
inline bool MarkedExactFraction(const ExtNumber& number) noexcept { return number.ownsFraction == 1; }
bool HoldsExactFraction(const ExtNumber& number) noexcept;
// The decimal value of a number that carries an exact fraction, with the
// number's sign; null when the run was stopped.
std::unique_ptr<ExtNumber> SignedFractionDecimal(XFuncLib& library, const ExtNumber& number);
// The result negated when `negate` (a zero keeps sign 0); null stays null.
std::unique_ptr<ExtNumber> NegatedIf(std::unique_ptr<ExtNumber> result, bool negate);

// A non-zero fraction digit (exponent parts not applied).
bool HasFractionValue(const ExtNumberOperation& ops, const ExtNumber& value);

// Digits that roots and products keep beyond a result's precision: a power
// with a fractional exponent multiplies up to 9 roots per exponent digit,
// each cut toward zero, and their errors must stay below the last digit.
inline constexpr int32_t kRootGuardDigits = 10;

}  // namespace orbenta::funclib_detail
