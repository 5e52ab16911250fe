/*
 * Holds each thread's current capture pointer and records the first non-empty failure text.
 */
#include "platform/failure_capture.h"

namespace orbenta::platform {

namespace failure_detail {
// Constant initialization spares each access a run-time check.
constinit thread_local FailureCapture* tCapture = nullptr;
}  // namespace failure_detail

void FailureCapture::Fail(std::string_view text) {
  failed_ = true;
  if (text_.empty()) text_.assign(text);
}

void FailureCapture::Clear() noexcept {
  failed_ = false;
  text_.clear();
}

}  // namespace orbenta::platform
