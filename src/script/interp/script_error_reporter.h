#pragma once

// The application's collector of script errors and calculation warnings. It
// lives as long as the process; the engine reaches it through
// ApplicationErrorReporter().

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
};

class ScriptErrorReporter {
 public:
  ScriptErrorReporter();
  ~ScriptErrorReporter();
  ScriptErrorReporter(const ScriptErrorReporter&) = delete;
  ScriptErrorReporter& operator=(const ScriptErrorReporter&) = delete;

  // Stores the code as the current error code; returns 0.
  int SetErrorCode(int32_t code) noexcept;
  int32_t CurrentErrorCode() const noexcept { return errorCode.load(std::memory_order_relaxed); }

  // Appends a record with a copy of `text` (none for a null text), taking the
  // number over. Called by the calculating threads while a script runs.
  void AddErrorRecord(int32_t type, const char* text, int32_t line, std::unique_ptr<ExtNumber> number,
                      int32_t value);
  std::size_t ErrorRecordCount() const;
  // Calls `visit` for every record in the order they were added.
  void VisitErrorRecords(const std::function<void(const ErrorRecord&)>& visit) const;
  // Deletes every record.
  void ClearErrorRecords();

  // The last code given to SetErrorCode; written by any calculating thread.
  std::atomic<int32_t> errorCode{0};

 private:
  mutable std::mutex recordsMutex_;  // guards records_: workers add while the script thread adds
  std::vector<ErrorRecord> records_;
};

ScriptErrorReporter& ApplicationErrorReporter();

}  // namespace orbenta
