#pragma once

// The operation frame of one long library operation on the calling thread's
// raw stack: pushed on construction, popped on every way out.

#include <cstdint>

#include "funclib/operation_stack.h"
#include "funclib/xfunclib.h"

namespace orbenta {

class OperationFrame {
 public:
  OperationFrame(XFuncLib& library, int32_t op) : library_(library) { library_.PushStackFrame(op); }
  ~OperationFrame() { library_.PopStackFrame(); }
  OperationFrame(const OperationFrame&) = delete;
  OperationFrame& operator=(const OperationFrame&) = delete;

  void SetProgress(int32_t steps) { library_.SetStackFrameField(kFrameProgress, steps); }
  void SetTotal(int32_t steps) { library_.SetStackFrameField(kFrameTotal, steps); }
  // `text` must outlive the operation: pass a string literal.
  void SetStage(const char* text) { library_.SetStackFrameField(kFrameStageText, text); }

 private:
  XFuncLib& library_;
};

}  // namespace orbenta
