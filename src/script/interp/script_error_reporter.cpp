/*
 * Collects error records from several threads under one mutex, while the current error code is a
 * separate atomic outside that lock. Reading the code therefore says nothing about which records
 * have been added.
 */
#include "script/interp/script_error_reporter.h"

#include "runtime/memory_pointer.h"

namespace orbenta {

ScriptErrorReporter::ScriptErrorReporter() = default;
ScriptErrorReporter::~ScriptErrorReporter() = default;

int ScriptErrorReporter::SetErrorCode(int32_t code) noexcept {
  errorCode.store(code, std::memory_order_relaxed);
  return 0;
}

void ScriptErrorReporter::AddErrorRecord(int32_t type, const char* text, int32_t line,
                                         std::unique_ptr<ExtNumber> number, int32_t value) {
  ErrorRecord record;
  record.type = type;
  if (IsValidPointer(text)) record.text = std::string(text);
  record.line = line;
  record.number = std::move(number);
  record.value = value;
  // The record is complete before the lock is taken, so text copying does not hold up other
  // threads.
  const std::lock_guard lock(recordsMutex_);
  records_.push_back(std::move(record));
}

std::size_t ScriptErrorReporter::ErrorRecordCount() const {
  const std::lock_guard lock(recordsMutex_);
  return records_.size();
}

void ScriptErrorReporter::VisitErrorRecords(const std::function<void(const ErrorRecord&)>& visit) const {
  const std::lock_guard lock(recordsMutex_);
  // The lock is held during the callback, so `visit` must not call this reporter's record methods:
  // the mutex is not recursive.
  for (const ErrorRecord& record : records_) visit(record);
}

void ScriptErrorReporter::ClearErrorRecords() {
  // Declared outside the locked block so that the records are destroyed after the mutex is
  // released.
  std::vector<ErrorRecord> released;
  {
    const std::lock_guard lock(recordsMutex_);
    released.swap(records_);
  }
}

ScriptErrorReporter& ApplicationErrorReporter() {
  static ScriptErrorReporter reporter;
  return reporter;
}

}  // namespace orbenta
