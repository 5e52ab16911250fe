#include "extnum/calculation_errors.h"

#include <atomic>
#include <utility>

#include "platform/failure_capture.h"

namespace orbenta {

namespace {
std::atomic<CalculationErrorSink*> gSink{nullptr};
}  // namespace

void InstallCalculationErrorSink(CalculationErrorSink* sink) noexcept {
  gSink.store(sink, std::memory_order_release);
}

CalculationErrorSink* CalculationErrorSinkInstance() noexcept {
  return gSink.load(std::memory_order_acquire);
}

void ReportCalculationRecord(int32_t type, const char* text, int32_t line, std::unique_ptr<ExtNumber> number,
                             int32_t value) {
  if (platform::FailureCapture* capture = platform::ThreadFailureCapture()) {
    // A captured computation keeps its errors; its warnings concern no script.
    if (type == kErrorRecordCalculationError) capture->Fail(text != nullptr ? text : "");
    return;
  }
  if (CalculationErrorSink* sink = CalculationErrorSinkInstance()) {
    sink->AddErrorRecord(type, text, line, std::move(number), value);
  }
}

int ReportErrorCode(int32_t code) noexcept {
  // The code of a captured computation is not the script's statement's.
  if (platform::ThreadFailureCapture() != nullptr) return 0;
  if (CalculationErrorSink* sink = CalculationErrorSinkInstance()) sink->SetErrorCode(code);
  return 0;
}

}  // namespace orbenta
