/*
 * Gives each thread a snapshot of the settings that its running operation computes with. The
 * outermost scope copies the options into a context it holds itself and points the thread at it;
 * scopes opened further in reuse that context or put a changed copy over it, and each destructor
 * puts back the pointer it found. Scopes must therefore end in reverse order, on the thread that
 * opened them.
 */
#include "extnum/operation_context.h"

#include <algorithm>
#include <stdexcept>

#include "extnum/ext_number.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

// The context of the operation running on this thread; scopes nest on the stack.
thread_local const OperationContext* tRunning = nullptr;

// Not owned here: a published record must stay alive until another pointer, or null, replaces it
// and no thread still reads it.
std::atomic<const RunValues*> published{nullptr};

}  // namespace

OperationContext OperationContext::FromSettings(const ProgramOptions& o, int32_t digitCapacity, LongArithmetic arithmetic) {
  OperationContext c;
  c.DigitCapacity = digitCapacity;
  c.arithmetic = arithmetic;
  c.mantissaType = o.mantissaType;
  c.DivExact = o.DivExact;
  c.RadExact = o.RadExact;
  c.LogExact = o.LogExact;
  c.SummExact = o.SummExact;
  c.SubtractExact = o.SubtractExact;
  c.DelMoreExist = o.DelMoreExist;
  c.DelMoreMuch = o.DelMoreMuch;
  c.DelMoreStep = o.DelMoreStep;
  c.TrigonometricExact = o.TrigonometricExact;
  c.OutputDigitExact = o.OutputDigitExact;
  c.DigitRightTransform = o.DigitRightTransform;
  c.TransformAsOptionExact = o.TransformAsOptionExact;
  c.ExtremeTrigonometric = o.ExtremeTrigonometric;
  c.QuickCalc = o.QuickCalc;
  c.QuickCalcRadical = o.QuickCalcRadical;
  c.QuickCalcDegree = o.QuickCalcDegree;
  c.QuickRadical = o.QuickRadical;
  c.QuickDegree = o.QuickDegree;
  c.AlternateRootIndex = o.AlternateRootIndex;
  c.FastRootIndex = o.FastRootIndex;
  c.UsingThreads = o.UsingThreads;
  c.IsStepThreads = o.IsStepThreads;
  c.IsRadicalThreads = o.IsRadicalThreads;
  c.IsLogarifmThreads = o.IsLogarifmThreads;
  c.IsFuncThreads = o.IsFuncThreads;
  c.StepThreads = o.StepThreads;
  c.RadicalThreads = o.RadicalThreads;
  c.LogarifmThreads = o.LogarifmThreads;
  c.FuncThreads = o.FuncThreads;
  c.ExponentThreadMethodType = o.ExponentThreadMethodType;
  c.RadicalThreadMethodType = o.RadicalThreadMethodType;
  c.LogarifmThreadMethodType = o.LogarifmThreadMethodType;
  return c;
}

// With RadExact 20, DelMoreMuch 50 and digits 35, the copy has RadExact 35 and keeps 50, since a
// precision is never lowered.
OperationContext OperationContext::WithRootDigits(int32_t digits) const {
  OperationContext raised = *this;
  raised.RadExact = std::max(RadExact, digits);
  if (DelMoreExist != 0) {
    raised.DelMoreMuch = std::max(DelMoreMuch, digits);
    raised.DelMoreStep = std::max(DelMoreStep, digits);
  }
  return raised;
}

OperationScope::OperationScope(const RunValues& run) {
  if (tRunning) {
    // Enter ignores the 0 and the arithmetic when it joins, so `run` has no effect inside a
    // running operation.
    Enter(tRunning, 0, tRunning->arithmetic);
    return;
  }
  Enter(nullptr, run.DigitCapacity.load(std::memory_order_relaxed), run.arithmetic.load(std::memory_order_relaxed));
}

OperationScope::OperationScope() {
  if (tRunning) {
    Enter(tRunning, 0, tRunning->arithmetic);
    return;
  }
  const RunValues* run = PublishedRunValues();
  if (run == nullptr) {
    Enter(nullptr, kDigitCapacity10, LongArithmetic::kKernels);
    return;
  }
  Enter(nullptr, run->DigitCapacity.load(std::memory_order_relaxed), run->arithmetic.load(std::memory_order_relaxed));
}

// Replaces a running context instead of joining it. The copy in own_ lets the caller pass a
// temporary.
OperationScope::OperationScope(const OperationContext& context) : own_(context) {
  previous_ = tRunning;
  current_ = &*own_;
  tRunning = current_;
}

void OperationScope::Enter(const OperationContext* joined, int32_t digitCapacity, LongArithmetic arithmetic) {
  previous_ = tRunning;
  if (joined) {
    // tRunning already equals `joined`, so it needs no change, and the destructor stores the same
    // pointer again.
    current_ = joined;
    return;
  }
  own_ = OperationContext::FromSettings(App().options, digitCapacity, arithmetic);
  // Points into this object's own_, which is why a scope cannot be copied.
  current_ = &*own_;
  tRunning = current_;
}

OperationScope::~OperationScope() { tRunning = previous_; }

const OperationContext* RunningOperationContext() noexcept { return tRunning; }

int32_t RunningDigitCapacity() {
  if (tRunning) return tRunning->DigitCapacity;
  const RunValues* run = PublishedRunValues();
  // Stricter than the default scope, which falls back to base 10 when nothing is published.
  if (run == nullptr) throw std::logic_error("the calculation library has not been started");
  return run->DigitCapacity.load(std::memory_order_relaxed);
}

LongArithmetic RunningArithmetic() {
  if (tRunning) return tRunning->arithmetic;
  const RunValues* run = PublishedRunValues();
  return run ? run->arithmetic.load(std::memory_order_relaxed) : LongArithmetic::kKernels;
}

const RunValues* PublishedRunValues() noexcept { return published.load(std::memory_order_acquire); }

// The release store pairs with the acquire load above: a thread that sees the pointer also sees
// the values written before it was published.
void SetPublishedRunValues(const RunValues* run) noexcept { published.store(run, std::memory_order_release); }

}  // namespace orbenta
