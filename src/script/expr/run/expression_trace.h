#pragma once

// The trace log as the expression engine writes it, internal to the engine:
// the evaluation asks whether the log is written at every step, so the log
// is found once and asked inline.

#include "runtime/trace_log.h"

namespace orbenta::expr_detail {

inline TraceLog& ExpressionTraceLog() {
  static TraceLog& log = GlobalTraceLog();
  return log;
}

inline bool TraceOn() { return TraceLog::GlobalEnabled(); }

}  // namespace orbenta::expr_detail
