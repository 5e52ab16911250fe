#pragma once

// The stack monitor: a thread that, while a script runs, copies every thread's
// raw operation frames into the display stacks once per period. Between runs
// it is parked: the script thread opens its gate right before a script starts
// (Resume) and closes it when the script has ended (Suspend). Nothing freezes
// it from outside; it parks itself at the top of its loop.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/thread.h"

namespace orbenta {

class ThreadStackStore;

class StackMonitor {
 public:
  static constexpr uint32_t kMonitorPeriodMs = 2500;
  static constexpr uint64_t kMonitorStackBytes = 20ull * 1024 * 1024;

  // Whether a script runs; the interpreter's running flag by default.
  using RunningTest = std::function<bool()>;
  static bool ScriptRunning();

  explicit StackMonitor(ThreadStackStore& store,
                        std::chrono::milliseconds period = std::chrono::milliseconds(kMonitorPeriodMs),
                        RunningTest running = &StackMonitor::ScriptRunning);
  ~StackMonitor();  // Stop
  StackMonitor(const StackMonitor&) = delete;
  StackMonitor& operator=(const StackMonitor&) = delete;

  // Starts the thread with its 20 MiB stack, parked. False, with the reason
  // in `error`, when the system cannot start it.
  bool Start(std::string* error = nullptr);
  // Ends the thread and waits for it.
  void Stop();

  // Opens the gate: the monitor makes a pass as soon as a period has gone by
  // since its last one, and then once per period, while a script runs.
  void Resume();
  // Closes the gate. When it returns, no pass is under way and none starts
  // until the next Resume.
  void Suspend();

  uint32_t ThreadId() const { return thread_.Id(); }
  size_t StackBytes() const { return thread_.StackBytes(); }
  uint64_t Passes() const;
  // True while the thread waits at its gate.
  bool Parked() const;

 private:
  void StackMonitorThreadProc();

  ThreadStackStore& store_;
  const std::chrono::milliseconds period_;
  const RunningTest running_;
  platform::Thread thread_;

  // Guards the fields below; a pass runs while holding it, so Suspend waits
  // for a pass under way.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool gateOpen_ = false;
  bool stopping_ = false;
  bool parked_ = false;
  uint64_t passes_ = 0;
};

}  // namespace orbenta
