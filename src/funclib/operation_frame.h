#pragma once

// The operation frame of one long library operation on the calling thread's
// raw stack: pushed on construction, popped on every way out.

#include <cstdint>

#include "funclib/library_threads.h"
#include "funclib/operation_stack.h"

namespace orbenta {

class OperationFrame {
 public:
  OperationFrame(LibraryThreads& threads, int32_t op) : threads_(threads) { threads_.PushStackFrame(op); }
  ~OperationFrame() { threads_.PopStackFrame(); }
  OperationFrame(const OperationFrame&) = delete;
  OperationFrame& operator=(const OperationFrame&) = delete;

  void SetProgress(int32_t steps) { threads_.SetStackFrameField(kFrameProgress, steps); }
  void SetTotal(int32_t steps) { threads_.SetStackFrameField(kFrameTotal, steps); }
  // `text` must outlive the operation: pass a string literal.
  void SetStage(const char* text) { threads_.SetStackFrameField(kFrameStageText, text); }

 private:
  LibraryThreads& threads_;
};

}  // namespace orbenta
