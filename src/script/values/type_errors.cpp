/*
 * Words the errors of the value operators and records each as a calculation error at the running
 * line. The public reporters fill a message text and pass it to ReportText, which adds the record.
 * TextFits asks the memory manager first and falls to RefuseText, which reports and then stops the
 * run.
 */
#include "script/values/type_errors.h"

#include <atomic>
#include <string>

#include "funclib/xfunclib.h"
#include "runtime/memory_manager.h"
#include "runtime/run_control.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {
namespace {

// The operator errors' texts: "%1" the operator, "%2" and "%3" the operands.
constexpr unsigned kOperatorPairText = 22;
constexpr unsigned kOperatorOperandText = 23;

void ReportText(const std::string& text) {
  if (RunStopRequested()) return;
  XFuncLib* library = FuncLibInstance();
  const int32_t line = library != nullptr ? library->currentLine.load(std::memory_order_relaxed) : 0;
  ApplicationErrorReporter().AddErrorRecord(kErrorRecordCalculationError, text.c_str(), line, nullptr, 0);
}

// An OperandKind's value is itself the message number, so kText fetches message 26.
std::string KindText(OperandKind kind) { return ApplicationErrorReporter().MessageText(static_cast<unsigned>(kind)); }

}  // namespace

void ReportOperatorTypeError(std::string_view symbol, OperandKind left, OperandKind right) {
  if (RunStopRequested()) return;
  // The KindText strings are temporaries that live until this whole statement ends, so the views
  // in the list stay valid during the call.
  ReportText(ApplicationErrorReporter().FilledMessage(kOperatorPairText, {symbol, KindText(left), KindText(right)}));
}

void ReportOperatorTypeError(std::string_view symbol, OperandKind operand) {
  if (RunStopRequested()) return;
  ReportText(ApplicationErrorReporter().FilledMessage(kOperatorOperandText, {symbol, KindText(operand)}));
}

void ReportValueError(ValueError error, std::initializer_list<std::string_view> subjects) {
  if (RunStopRequested()) return;
  ReportText(ApplicationErrorReporter().FilledMessage(static_cast<unsigned>(error), subjects));
}

void RefuseText(uint64_t bytes) {
  // Reported before the stop is requested: once it is, ReportValueError returns without a record.
  ReportValueError(ValueError::kTextBeyondMemory, {std::to_string(bytes)});
  RequestRunStop();
}

bool TextFits(uint64_t bytes) {
  if (MemoryAvailableFor(bytes)) return true;
  RefuseText(bytes);
  return false;
}

}  // namespace orbenta
