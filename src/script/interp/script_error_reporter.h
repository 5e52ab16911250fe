#pragma once

// The application's collector of script errors and calculation warnings. It
// lives as long as the process; the engine reaches it through
// ApplicationErrorReporter().

#include <atomic>
#include <cstdint>

namespace orbenta {

class ScriptErrorReporter {
 public:
  ScriptErrorReporter();
  ~ScriptErrorReporter();
  ScriptErrorReporter(const ScriptErrorReporter&) = delete;
  ScriptErrorReporter& operator=(const ScriptErrorReporter&) = delete;

  // Stores the code as the current error code; returns 0.
  int SetErrorCode(int32_t code) noexcept;
  int32_t CurrentErrorCode() const noexcept { return errorCode.load(std::memory_order_relaxed); }

  // The last code given to SetErrorCode; written by any calculating thread.
  std::atomic<int32_t> errorCode{0};
};

ScriptErrorReporter& ApplicationErrorReporter();

}  // namespace orbenta
