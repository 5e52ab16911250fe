#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orbenta::platform {

// A joinable thread with an explicit stack size. It starts with SIGINT
// blocked, so Ctrl+C reaches the threads that were not started here (the
// main thread), where its handler runs at once.
class Thread {
 public:
  // The smallest stack a thread is given, whatever is asked.
  static constexpr size_t kMinimumStackBytes = 256 * 1024;

  Thread() = default;
  ~Thread();  // joins a thread still running
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `body` on a new thread with a stack of `stackBytes` (0: the system's
  // default). The size is raised to kMinimumStackBytes and rounded to pages;
  // when the system refuses it, it is halved until the system grants it (but
  // never below the default or the request, whichever is smaller). Returns
  // false, with StartError() saying why, when no thread could be started;
  // nothing runs then. Start on a thread object that already runs fails.
  bool Start(std::function<void()> body, size_t stackBytes);

  // Waits for the thread to end. Harmless when it never started or was joined.
  void Join();
  // Join when the thread has ended (true), else nothing (false). True when
  // it never started or was joined.
  bool TryJoin();

  bool Joinable() const { return started_; }

  // Kernel id of the thread once Start has returned true (the first call may
  // wait for the thread to take it), else 0. Asked on the starting thread.
  uint32_t Id() const;

  // The stack size the thread was started with.
  size_t StackBytes() const { return stackBytes_; }

  const std::string& StartError() const { return startError_; }

 private:
  struct Launch;
  static void* Run(void* launch);
  // Once the thread has ended: its id from its record, which then goes.
  void KeepId();

  pthread_t handle_{};
  bool started_ = false;
  // The started thread's record until its id is taken from it.
  mutable std::shared_ptr<Launch> launch_;
  mutable uint32_t id_ = 0;
  size_t stackBytes_ = 0;
  std::string startError_;
};

// How many threads the system lets the process have at most: the smallest of the user's process
// limit, the kernel's thread limit and the memory maps a thread needs (its stack and its guard).
int64_t SystemThreadLimit();

}  // namespace orbenta::platform
