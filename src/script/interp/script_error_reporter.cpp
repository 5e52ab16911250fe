#include "script/interp/script_error_reporter.h"

namespace orbenta {

ScriptErrorReporter::ScriptErrorReporter() = default;
ScriptErrorReporter::~ScriptErrorReporter() = default;

int ScriptErrorReporter::SetErrorCode(int32_t code) noexcept {
  errorCode.store(code, std::memory_order_relaxed);
  return 0;
}

ScriptErrorReporter& ApplicationErrorReporter() {
  static ScriptErrorReporter reporter;
  return reporter;
}

}  // namespace orbenta
