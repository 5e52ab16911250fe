#pragma once

// Where the number core sends what the script's author is to hear of: a
// calculation error (an operation without a value), a precision warning, and
// the error code of the statement being evaluated. The script's error
// reporter is the process's sink; the engine start-up installs it, so the
// number core knows only this interface. While no sink is installed the
// reports go nowhere.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "extnum/ext_number.h"

namespace orbenta {

// Kinds of collected records.
enum ErrorRecordType : int32_t {
  kErrorRecordPrecisionWarning = 1,  // a result lost digits to its operation's precision
  kErrorRecordCalculationError = 2,  // an operation had no defined result (division by zero)
};

// One collected warning or calculation error of a run.
struct ErrorRecord {
  int32_t type = 0;
  std::optional<std::string> text;  // the operation or subject; none when none was given
  int32_t line = 0;                 // the script line the library was at
  std::unique_ptr<ExtNumber> number;  // the value concerned; may be none
  int32_t value = 0;                // printed in place of "%" in a warning's detail
  uint64_t count = 1;               // how often the warning was given on its line in the run
};

class CalculationErrorSink {
 public:
  virtual ~CalculationErrorSink() = default;

  // Appends a record with a copy of `text` (none for a null text), taking the
  // number over. Called by any calculating thread while a script runs.
  virtual void AddErrorRecord(int32_t type, const char* text, int32_t line, std::unique_ptr<ExtNumber> number,
                              int32_t value) = 0;
  // Stores the code as the current error code; returns 0.
  virtual int SetErrorCode(int32_t code) noexcept = 0;
};

// Installs the sink for the whole process; null removes it. The caller keeps
// the object alive while any thread may report.
void InstallCalculationErrorSink(CalculationErrorSink* sink) noexcept;
CalculationErrorSink* CalculationErrorSinkInstance() noexcept;

// A record for the installed sink; dropped while none is installed. On a
// thread with a failure capture in place a calculation error fails the
// captured computation and a warning is dropped.
void ReportCalculationRecord(int32_t type, const char* text, int32_t line, std::unique_ptr<ExtNumber> number,
                             int32_t value);
// The error code for the installed sink (not on a thread with a failure
// capture in place); 0.
int ReportErrorCode(int32_t code) noexcept;

}  // namespace orbenta
