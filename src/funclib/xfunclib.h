#pragma once

// XFuncLib: the arbitrary-precision library. There is one object per process,
// published by the engine start-up; every calculation reaches it through
// FuncLib(). It owns the one ExtNumberOperation object, keeps its own copies
// of the options that its operations read, and the shared extreme constants.

#include <atomic>
#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/operation_stack.h"

namespace orbenta {

class XFuncLib {
 public:
  XFuncLib();
  ~XFuncLib();
  XFuncLib(const XFuncLib&) = delete;
  XFuncLib& operator=(const XFuncLib&) = delete;

  // Builds the shared extreme numbers 0, 1 and -1 in the current DigitCapacity,
  // replacing the previous ones.
  void BuildSharedConstants();
  const ExtNumber& ExtZero() const { return *extZero_; }
  const ExtNumber& ExtOne() const { return *extOne_; }
  const ExtNumber& ExtMinusOne() const { return *extMinusOne_; }

  // Brings a number to normal form in place: a zero (no digits or all digits
  // 0) loses its digits and gets sign 0; otherwise, unless fixedDigits is 1
  // (answer false) or the sign is 0, leading integer zeros and trailing
  // fraction zeros go. Null raises std::bad_alloc.
  bool DelNulls(ExtNumber* number) const;

  // For a number with fraction digits and no integer digits, the zero fraction
  // digits before the first non-zero one; 0 otherwise.
  int32_t CountLeadingZeros(const ExtNumber* number) const;

  // Picks the division (kind 0), root (1) or logarithm (2) precision of a or b
  // by ExactDigitsMode: 0 the larger, 1 the smaller, 2 a's, 3 b's.
  int32_t ChooseExactDigits(const ExtNumber* a, const ExtNumber* b, int32_t kind) const;

  // The one operation object, passed to every digit routine.
  std::unique_ptr<ExtNumberOperation> numberOps;

  // Copies of options. Written by the option load while no calculation runs;
  // read by every calculating thread, hence atomic. They start with the
  // settings record's construction values.
  std::atomic<int32_t> DigitCapacity{kDigitCapacity10};  // option TypeNumber
  std::atomic<int32_t> mantissaType{__mantissaNone};
  std::atomic<int32_t> DivExact{0};
  std::atomic<int32_t> RadExact{0};
  std::atomic<int32_t> LogExact{0};
  std::atomic<int32_t> DelMoreMuch{0};
  std::atomic<int32_t> DelMoreStep{0};
  std::atomic<int32_t> SummExact{0};
  std::atomic<int32_t> SubtractExact{0};
  // Set by the built-in that chooses how two numbers' own precisions combine.
  std::atomic<int32_t> ExactDigitsMode{0};

  // ---- Operation stacks (operation_stack.h) ----
  // Raw frames of the calling thread; a thread the store does not know records
  // nothing. kind: kFrameProgress or kFrameTotal with a count, kFrameStageText with
  // a stage text that outlives the operation (a literal); other kinds do nothing.
  void PushStackFrame(int32_t op);
  void PopStackFrame();
  void SetStackFrameField(int32_t kind, int32_t value);
  void SetStackFrameField(int32_t kind, const char* text);
  // The raw and display stacks of every registered thread.
  ThreadStackStore stackStore;

 private:
  std::unique_ptr<ExtNumber> extZero_;
  std::unique_ptr<ExtNumber> extOne_;
  std::unique_ptr<ExtNumber> extMinusOne_;
};

// The process's library object; null until the engine start-up publishes it.
XFuncLib* FuncLibInstance() noexcept;
void SetFuncLibInstance(XFuncLib* library) noexcept;
// The published library object; std::logic_error when there is none.
XFuncLib& FuncLib();

}  // namespace orbenta
