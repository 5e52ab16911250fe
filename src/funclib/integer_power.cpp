// Integer powers of extreme numbers: repeated multiplication, squaring and
// multiplying, a worker's share of a threaded power, and the digits of an
// integer in another radix.

#include <bit>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "funclib/operation_support.h"
#include "funclib/power_internal.h"
#include "funclib/xfunclib.h"
#include "kernel/digit_conversion.h"
#include "kernel/power.h"
#include "platform/message_box.h"
#include "runtime/memory_pointer.h"
#include "runtime/memory_sizes.h"
#include "runtime/run_control.h"

namespace orbenta {

using namespace funclib_detail;

namespace {

constexpr const char* kStepErrorCaption = "Orbenta Error";

// The progress QuickExponent shows after a pass: 2^pass while it fits an int.
int32_t PassProgress(int32_t pass) {
  // Pass 0 gives 1 and pass 5 gives 32. From pass 31 on the power no longer fits an int32_t, so
  // the display stays at the largest value.
  return pass < 31 ? static_cast<int32_t>(uint32_t{1} << pass) : std::numeric_limits<int32_t>::max();
}

// Hands freed memory back after a pass of QuickExponent.
void ReleaseMemory() {
  TrimWorkingSet(true);
  // A null stream flushes every open output stream, so each pass may also cost file output.
  std::fflush(nullptr);
}

// The display frame of a worker's share, pushed and popped with the scope.
class DisplayFrame {
 public:
  DisplayFrame(ThreadStackStore& store, int32_t op) : store_(store) { store_.Push(op); }
  ~DisplayFrame() { store_.Pop(); }
  // A copy would pop the same frame a second time.
  DisplayFrame(const DisplayFrame&) = delete;
  DisplayFrame& operator=(const DisplayFrame&) = delete;

 private:
  ThreadStackStore& store_;
};

}  // namespace

namespace power_detail {

// Tells whether the kernel power may stand in for a multiplication loop. It refuses a base with an
// exponent part, an exact fraction or the value zero, and leaves 1 and -1 to the loop. The caller
// passes in cuts whether its loop would shorten fraction digits.
bool KernelPowerExact(const ExtNumber& b, bool cuts, bool atLeastOne) {
  if (b.mantissaType != __mantissaNone || MarkedExactFraction(b) || b.sign == 0) return false;
  const DigitView view = NormalDigits(b);
  if (view.integer.empty() && view.fraction.empty()) return false;
  if (view.fraction.empty() && view.integer.size() == 1 && view.integer[0].value == 1) return false;
  // The powers of a base below 1, such as 0.5, gain leading zeros, about which QuickExponent's
  // loop may have to warn; the kernel route has no such warning.
  if (atLeastOne && view.integer.empty()) return false;
  // A whole base has no fraction digits to lose. A base such as 1.5 doubles them in its square,
  // 2.25, so it qualifies only when nothing is cut.
  return view.fraction.empty() || !cuts;
}

// Callers must have had the base accepted by KernelPowerExact, because only its sign and digits
// are read here. An empty optional means that the run was stopped; a power too large for the
// memory throws instead.
std::optional<std::unique_ptr<ExtNumber>> KernelPower(XFuncLib& library, const ExtNumber& b, uint64_t e) {
  if (e == 0) return UnitIn(library, b.DigitCapacity);
  const int32_t baseCode = b.DigitCapacity;
  const DigitView view = NormalDigits(b);
  // The integer and fraction digits are joined into one whole number, and the point is put back at
  // the end. In base ten, 1.5 to the 3rd becomes 15 to the 3rd = 3375 with 1 · 3 fraction digits,
  // which is 3.375.
  kernel::Natural digits = NaturalOfDigits(view.integer, view.fraction, baseCode);
  const uint64_t fractionDigits = view.fraction.size() * e;
  const int32_t sign = b.sign < 0 && e % 2 == 1 ? -1 : 1;
  const uint64_t resultDigits = DigitsForBits(kernel::PowerBitsBound(digits, e), baseCode);
  // The size is checked before the task starts. StepExponent turns this exception into a message
  // box and a stopped run, while QuickExponent lets it pass to its caller.
  if (resultDigits == UINT64_MAX || !DigitsFitInMemory(resultDigits)) {
    throw std::length_error("The power would have more digits than the memory can hold");
  }
  const bool helper = resultDigits >= kKernelHelperDigits;
  // The total is the number of binary digits of e, which is also the number of passes that
  // squaring takes: 4 for e = 10.
  if (helper) library.threads.SetStackFrameField(kFrameTotal, std::bit_width(e));
  KernelTask task;
  task.kind = KernelTaskKind::kPower;
  task.baseCode = baseCode;
  task.naturals.push_back(std::move(digits));
  task.numbers.push_back(e);
  std::optional<KernelTaskAnswer> power = RunKernelTask(helper ? &library : nullptr, resultDigits, std::move(task));
  if (!power) return std::nullopt;
  std::unique_ptr<ExtNumber> result = ScaledNumber(std::move(power->digits.at(0)), fractionDigits, sign, baseCode);
  DelNulls(result.get());
  return result;
}

}  // namespace power_detail

// Multiplies by the base once for each step of a counter from zero up to the exponent, unless the
// kernels can give the same power. An exponent of zero or below gives 1, and 2.5 takes three
// multiplications, since the counter runs until it is no longer less. Null means a stopped run or
// an exception caught below; an exception from RequireOperand comes before the try block and
// reaches the caller.
std::unique_ptr<ExtNumber> XFuncLib::StepExponent(const ExtNumber* base, const ExtNumber* exponent, int32_t flags) {
  const OperationScope operation(*this);
  const ExtNumber& b = RequireOperand(base);
  const ExtNumber& e = RequireOperand(exponent);
  const ExtNumberOperation& ops = *numberOps;
  const RunPoll run;
  try {
    // The exact power, when no step of the loop would cut or warn (below 2
    // the loop hands out a copy of b, which keeps b's own fields).
    // The product of two negative numbers is made with flags 0: it is cut
    // even when the flags say otherwise.
    const bool cuts = operation->DelMoreExist != 0 && ((flags & OpFlagNoCut) == 0 || b.sign < 0);
    const std::optional<uint64_t> count = WholeValue(e);
    if (OnKernels() && count && *count >= 2 && power_detail::KernelPowerExact(b, cuts, false)) {
      if (run.StopRequested()) return nullptr;
      std::optional<std::unique_ptr<ExtNumber>> power = power_detail::KernelPower(*this, b, *count);
      return power ? std::move(*power) : nullptr;
    }
    std::unique_ptr<ExtNumber> power = power_detail::UnitIn(*this, b.DigitCapacity);
    std::unique_ptr<ExtNumber> counter = power_detail::ZeroIn(*this, e.DigitCapacity);
    int32_t step = 0;
    while (ops.Compare(counter.get(), &e) == kExtLess) {
      if (run.StopRequested()) return nullptr;
      ops.Increment(counter.get());
      // The call goes through a member pointer, so the loop uses whichever multiplication the
      // library has set.
      std::unique_ptr<ExtNumber> product = (this->*multiplyOperation)(power.get(), &b, flags);
      // The second poll also waits while the run is paused.
      if (!product || run.StopRequested()) return nullptr;
      power = std::move(product);
      threads.SetStackFrameField(kFrameProgress, step);
      if (operation->DelMoreExist != 0 && (flags & OpFlagNoCut) == 0) {
        const int32_t much = operation->DelMoreMuch;
        // The zeros are counted before the truncation below, which could remove the digits behind
        // them. With much = 5 and 6 leading zeros in a power without integer digits, the warning
        // carries 11.
        const int32_t zeros = CountLeadingZeros(power.get());
        if (zeros > much && power->LeftL() == 0) {
          QueueWarning(*this, kMessageMultiplicationPrecision, *power, much + zeros);
        }
        const int32_t kept = operation->DelMoreStep;
        // A negative setting keeps no fraction digits; cast directly to unsigned it would become a
        // huge count and cut nothing.
        ops.TruncateFraction(power.get(), kept < 0 ? 0 : static_cast<uint64_t>(kept));
      }
      MemoryHousekeeping();
      ++step;
      // A product cut to zero stays zero: the remaining steps would only
      // multiply zero again.
      if (ops.IsZero(power.get()) && ops.Compare(counter.get(), &e) == kExtLess) {
        return power_detail::ZeroIn(*this, b.DigitCapacity);
      }
    }
    return power;
  } catch (const std::exception& error) {
    // The stop is requested before the box opens, so the run is already marked as stopped while
    // the message is shown.
    RequestRunStop();
    platform::ShowMessageBox(error.what(), kStepErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return nullptr;
  }
}

// Reads the exponent's binary digits from the lowest up, squaring the base once per digit and
// multiplying in the squares whose digit is 1. For a whole exponent, power · square^rest equals
// the wanted power at the start of each pass, apart from cut digits. For 10 the rest goes 10, 5,
// 2, 1, 0 and the power takes in b^2 and then b^8. An exponent of zero or below gives 1.
std::unique_ptr<ExtNumber> XFuncLib::QuickExponent(const ExtNumber* base, const ExtNumber* exponent,
                                                   int16_t /*unused*/) {
  const OperationScope operation(*this);
  TraceOperands("XFuncLib: Quick Exponent ([%], { % }) : init", base, exponent);
  const ExtNumber& b = RequireOperand(base);
  const ExtNumber& e = RequireOperand(exponent);
  const ExtNumberOperation& ops = *numberOps;

  // The exact power, when no product of the loop would be cut and no pass
  // could warn.
  const std::optional<uint64_t> count = WholeValue(e);
  if (OnKernels() && count && *count >= 2 &&
      power_detail::KernelPowerExact(b, operation->DelMoreExist != 0, true)) {
    if (RunPoll().StopRequested()) return nullptr;
    std::optional<std::unique_ptr<ExtNumber>> power = power_detail::KernelPower(*this, b, *count);
    if (!power) return nullptr;
    Trace("XFuncLib: Quick Exponent: finish");
    return std::move(*power);
  }

  std::unique_ptr<ExtNumber> rest = ops.Copy(&e);
  std::unique_ptr<ExtNumber> power = power_detail::UnitIn(*this, b.DigitCapacity);
  std::unique_ptr<ExtNumber> square = ops.Copy(&b);
  const std::unique_ptr<ExtNumber> two = ops.FromInt(2, e.DigitCapacity);
  const std::unique_ptr<ExtNumber> one = power_detail::UnitIn(*this, e.DigitCapacity);
  Trace("XFuncLib: Quick Exponent: init values");

  int32_t pass = 0;
  while (ops.Compare(rest.get(), nullptr) == kExtGreater) {
    std::unique_ptr<ExtNumber> half = Divide(rest.get(), two.get(), 0, OpFlagNone, kDivideKeepRemainder);
    if (!half) return nullptr;
    // Divide leaves the remainder in a slot of the library that later divisions share, so it is
    // moved out at once, before any other operation can replace it.
    const std::unique_ptr<ExtNumber> remainder = std::move(lastRemainder());
    if (remainder && ops.Compare(remainder.get(), one.get()) == kExtEqual) {
      power = (this->*multiplyOperation)(power.get(), square.get(), OpFlagNone);
      if (!power) return nullptr;
    }
    rest = ops.IntegerPart(half.get());
    // A rest without integer digits must compare as zero, or the loop would not end.
    if (rest->LeftL() == 0) rest->sign = 0;
    // The square after the last bit would never be used.
    if (ops.Compare(rest.get(), nullptr) == kExtGreater) {
      square = (this->*multiplyOperation)(square.get(), square.get(), OpFlagNone);
      if (!square) return nullptr;
    }
    // Progress goes to the innermost frame, so one must be on the stack by now; ExponentStep
    // pushes it before calling.
    threads.stackStore.SetFrameProgress(threads.stackStore.GetDepth() - 1, PassProgress(pass));
    ++pass;
    // This loop only warns about lost precision and, unlike StepExponent, does not truncate the
    // power itself.
    if (CountLeadingZeros(power.get()) > operation->DelMoreMuch && power->LeftL() == 0) {
      QueueWarning(*this, kMessageQuickExponentPrecision, *power, 0);
    }
    ReleaseMemory();
  }
  Trace("XFuncLib: Quick Exponent: finish");
  return power;
}

std::unique_ptr<ExtNumber> XFuncLib::ExponentStep(const ExtNumber* base, const ExtNumber* exponent) {
  const OperationScope operation(*this);
  const ExtNumber& b = RequireOperand(base);
  const ExtNumber& e = RequireOperand(exponent);
  if (RunPoll().StopRequested()) return nullptr;
  // The frame has to exist before either method runs, since both write their progress to the
  // stack. It is popped on every way out, exceptions included.
  DisplayFrame frame(threads.stackStore, kOperationExponent);
  if (operation->QuickDegree) return QuickExponent(&b, &e);
  std::unique_ptr<ExtNumber> power = StepExponent(&b, &e, OpFlagNone);
  Trace("XFuncLib: Exponent: finish calculate");
  return power;
}

// Splits the integer part of a number into digits of another radix, lowest first, and returns the
// number of divisions, one less than the number of digits. For 13 in radix 2 the remainders 1, 0,
// 1 and the last rest 1 are stored, and 3 is returned. Null means that a step gave no result, and
// digits may then hold only the lower part.
std::unique_ptr<ExtNumber> XFuncLib::ToRadixDigits(const ExtNumber* number, const ExtNumber* radix,
                                                   std::vector<std::unique_ptr<ExtNumber>>& digits) {
  const ExtNumberOperation& ops = *numberOps;
  std::unique_ptr<ExtNumber> rest = ops.IntegerPart(&RequireOperand(number));
  const std::unique_ptr<ExtNumber> r = ops.IntegerPart(&RequireOperand(radix));
  // A radix below 2 never ends the division.
  const std::unique_ptr<ExtNumber> two = ops.FromInt(2, r->DigitCapacity);
  if (ops.Compare(r.get(), two.get()) == kExtLess) {
    throw std::domain_error("ToRadixDigits: the radix must be at least 2");
  }
  // The old contents are cleared only after the radix check, so a refused radix leaves the
  // caller's vector as it was.
  digits.clear();
  std::unique_ptr<ExtNumber> divisions = ops.Copy(&ExtZero());
  if (OnKernels() && rest->DigitCapacity == r->DigitCapacity && rest->sign > 0 &&
      rest->mantissaType == __mantissaNone && r->mantissaType == __mantissaNone && !MarkedExactFraction(*rest) &&
      !MarkedExactFraction(*r) && ops.Compare(rest.get(), r.get()) != kExtLess) {
    // The digits of the integer part by the kernels' radix split, as the
    // repeated division would leave them.
    const int32_t baseCode = rest->DigitCapacity;
    const uint64_t length = rest->LeftL();
    KernelTask task;
    task.kind = KernelTaskKind::kRadixDigits;
    task.baseCode = baseCode;
    // Only the first LeftL digits are copied, as they make up the integer part.
    task.digits.emplace_back(rest->Left().begin(), rest->Left().begin() + static_cast<std::ptrdiff_t>(rest->LeftL()));
    task.digits.emplace_back(r->Left().begin(), r->Left().begin() + static_cast<std::ptrdiff_t>(r->LeftL()));
    std::optional<KernelTaskAnswer> split = RunKernelTask(length >= kKernelHelperDigits ? this : nullptr, length,
                                                          std::move(task));
    if (!split) return nullptr;
    for (DigitArray& value : split->digits) {
      auto digit = std::make_unique<ExtNumber>();
      digit->DigitCapacity = baseCode;
      // An empty array is a zero digit. It still gets its own entry, because the position in the
      // vector is the digit's place value.
      digit->sign = value.empty() ? 0 : 1;
      digit->ReplaceLeft(std::move(value));
      digits.push_back(std::move(digit));
    }
    // The number is at least the radix on this route, so there are two digits or more and the
    // count is never zero, which is why its sign can be set to 1.
    divisions->ReplaceLeft(DigitsOfNatural(kernel::Natural(digits.size() - 1), divisions->DigitCapacity));
    divisions->sign = 1;
    return divisions;
  }
  while (ops.Compare(rest.get(), r.get()) != kExtLess) {
    std::unique_ptr<ExtNumber> quotient = Divide(rest.get(), r.get(), 0, OpFlagNone, kDivideKeepRemainder);
    if (!quotient) return nullptr;
    std::unique_ptr<ExtNumber> digit = std::move(lastRemainder());
    // A missing remainder is stored as zero; leaving it out would shift the higher digits down one
    // place.
    if (!digit) digit = power_detail::ZeroIn(*this, rest->DigitCapacity);
    digits.push_back(std::move(digit));
    rest = ops.IntegerPart(quotient.get());
    ops.Increment(divisions.get());
  }
  // The last rest is below the radix and is the highest digit. A number smaller than the radix
  // skips the loop, giving this single digit and a count of zero.
  digits.push_back(std::move(rest));
  return divisions;
}

}  // namespace orbenta
