// Integer powers of extreme numbers: repeated multiplication, squaring and
// multiplying, a worker's share of a threaded power, the digits of an integer
// in another radix, and the tower of powers of script numbers.

#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "funclib/operation_support.h"
#include "funclib/power_internal.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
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
  return pass < 31 ? static_cast<int32_t>(uint32_t{1} << pass) : std::numeric_limits<int32_t>::max();
}

// Hands freed memory back after a pass of QuickExponent.
void ReleaseMemory() {
  TrimWorkingSet(true);
  std::fflush(nullptr);
}

// The display frame of a worker's share, pushed and popped with the scope.
class DisplayFrame {
 public:
  DisplayFrame(ThreadStackStore& store, int32_t op) : store_(store) { store_.Push(op); }
  ~DisplayFrame() { store_.Pop(); }
  DisplayFrame(const DisplayFrame&) = delete;
  DisplayFrame& operator=(const DisplayFrame&) = delete;

 private:
  ThreadStackStore& store_;
};

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::StepExponent(const ExtNumber* base, const ExtNumber* exponent, int32_t flags) {
  const OperationScope operation(*this);
  const ExtNumber& b = RequireOperand(base);
  const ExtNumber& e = RequireOperand(exponent);
  const ExtNumberOperation& ops = *numberOps;
  const RunPoll run;
  try {
    std::unique_ptr<ExtNumber> power = power_detail::UnitIn(*this, b.DigitCapacity);
    std::unique_ptr<ExtNumber> counter = power_detail::ZeroIn(*this, e.DigitCapacity);
    int32_t step = 0;
    while (ops.Compare(counter.get(), &e) == kExtLess) {
      if (run.StopRequested()) return nullptr;
      ops.Increment(counter.get());
      std::unique_ptr<ExtNumber> product = (this->*multiplyOperation)(power.get(), &b, flags);
      // The second poll also waits while the run is paused.
      if (!product || run.StopRequested()) return nullptr;
      power = std::move(product);
      SetStackFrameField(kFrameProgress, step);
      if (operation->DelMoreExist != 0 && (flags & OpFlagNoCut) == 0) {
        const int32_t much = operation->DelMoreMuch;
        const int32_t zeros = CountLeadingZeros(power.get());
        if (zeros > much && power->leftL == 0) {
          QueueWarning(*this, kMessageMultiplicationPrecision, *power, much + zeros);
        }
        const int32_t kept = operation->DelMoreStep;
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
    RequestRunStop();
    platform::ShowMessageBox(error.what(), kStepErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return nullptr;
  }
}

std::unique_ptr<ExtNumber> XFuncLib::QuickExponent(const ExtNumber* base, const ExtNumber* exponent,
                                                   int16_t /*unused*/) {
  const OperationScope operation(*this);
  TraceOperands("XFuncLib: Quick Exponent ([%], { % }) : init", base, exponent);
  const ExtNumber& b = RequireOperand(base);
  const ExtNumber& e = RequireOperand(exponent);
  const ExtNumberOperation& ops = *numberOps;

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
    const std::unique_ptr<ExtNumber> remainder = std::move(lastRemainder());
    if (remainder && ops.Compare(remainder.get(), one.get()) == kExtEqual) {
      power = (this->*multiplyOperation)(power.get(), square.get(), OpFlagNone);
      if (!power) return nullptr;
    }
    rest = ops.IntegerPart(half.get());
    if (rest->leftL == 0) rest->sign = 0;
    // The square after the last bit would never be used.
    if (ops.Compare(rest.get(), nullptr) == kExtGreater) {
      square = (this->*multiplyOperation)(square.get(), square.get(), OpFlagNone);
      if (!square) return nullptr;
    }
    stackStore.SetFrameProgress(stackStore.GetDepth() - 1, PassProgress(pass));
    ++pass;
    if (CountLeadingZeros(power.get()) > operation->DelMoreMuch && power->leftL == 0) {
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
  DisplayFrame frame(stackStore, kOperationExponent);
  if (operation->QuickDegree) return QuickExponent(&b, &e);
  std::unique_ptr<ExtNumber> power = StepExponent(&b, &e, OpFlagNone);
  Trace("XFuncLib: Exponent: finish calculate");
  return power;
}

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
  digits.clear();
  std::unique_ptr<ExtNumber> divisions = ops.Copy(&ExtZero());
  while (ops.Compare(rest.get(), r.get()) != kExtLess) {
    std::unique_ptr<ExtNumber> quotient = Divide(rest.get(), r.get(), 0, OpFlagNone, kDivideKeepRemainder);
    if (!quotient) return nullptr;
    std::unique_ptr<ExtNumber> digit = std::move(lastRemainder());
    if (!digit) digit = power_detail::ZeroIn(*this, rest->DigitCapacity);
    digits.push_back(std::move(digit));
    rest = ops.IntegerPart(quotient.get());
    ops.Increment(divisions.get());
  }
  digits.push_back(std::move(rest));
  return divisions;
}

std::unique_ptr<XNumber> XFuncLib::Tetration(const XNumber* x, const XNumber* n, int16_t /*unused*/) {
  if (!IsValidPointer(x) || !IsValidPointer(n)) throw std::bad_alloc();
  XNumber base(*x);
  auto result = std::make_unique<XNumber>(*x);
  XNumber level;
  XNumber::Step(level, 1);
  // Grouped to the right: each level raises x to the tower below it. A stop
  // makes the comparison false and ends the loop.
  while (level < *n) {
    XNumber::Step(level, 1);
    const XNumber* power = base ^ *result;
    result = std::make_unique<XNumber>(*power);
  }
  return result;
}

}  // namespace orbenta
