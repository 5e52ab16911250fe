#include "script/values/type_errors.h"

#include <atomic>
#include <string>

#include "funclib/xfunclib.h"
#include "runtime/run_control.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {

void ReportValueError(std::string_view text) {
  if (RunStopRequested()) return;
  XFuncLib* library = FuncLibInstance();
  const int32_t line = library != nullptr ? library->currentLine.load(std::memory_order_relaxed) : 0;
  const std::string copy(text);
  ApplicationErrorReporter().AddErrorRecord(kErrorRecordCalculationError, copy.c_str(), line, nullptr, 0);
}

void ReportOperatorTypeError(std::string_view symbol, std::string_view left, std::string_view right) {
  std::string text = "operator ";
  text += symbol;
  text += " does not apply to ";
  text += left;
  text += " and ";
  text += right;
  ReportValueError(text);
}

void ReportOperatorTypeError(std::string_view symbol, std::string_view operand) {
  std::string text = "operator ";
  text += symbol;
  text += " does not apply to ";
  text += operand;
  ReportValueError(text);
}

}  // namespace orbenta
