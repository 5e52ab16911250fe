#pragma once

// Long real-function calls in the kernel process (orbenta-kernel, beside the
// program): one GMP or MPFR call cannot be interrupted, and at a million
// digits it computes for seconds. In a process of its own a Stop ends it at
// once (SIGKILL) and a Pause halts it (SIGSTOP) until the run goes on, so the
// stopped or paused run uses no processor. The job and its answer pass
// through a shared block (kernel/real_job.h).

#include <functional>

#include "kernel/real_job.h"

namespace orbenta::funclib_detail {

struct KernelProcessWatch {
  // Whether the run is paused: the process is halted meanwhile.
  std::function<bool()> pauseRequested;
  // Whether the run is to stop; it parks the calling thread while the run is
  // paused.
  std::function<bool()> stopRequested;
};

enum class KernelProcessEnd {
  kAnswered,     // the answer is there
  kStopped,      // a stop came first; the process is ended
  kUnavailable,  // no kernel process could be started: the caller computes otherwise
};

struct KernelProcessCall {
  KernelProcessEnd end = KernelProcessEnd::kUnavailable;
  kernel::RealJobAnswer answer;
};

// Answers `job` in a kernel process, looking at the watch every
// kKernelProcessLook. A process that ends without an answer (a signal, an
// exit status) throws std::runtime_error.
KernelProcessCall AnswerInKernelProcess(const kernel::RealJob& job, const KernelProcessWatch& watch);

// The kernel program's name, looked for in the program folder.
inline constexpr const char* kKernelProgramName = "orbenta-kernel";

// Kernel processes running now (every one is ended before its call returns).
int RunningKernelProcesses();

// Whether long calls may go to the kernel process (they do unless a scope
// says otherwise): the tests of the helper-thread road, which stands in where
// no kernel process can be started, turn it off.
bool KernelProcessAllowed() noexcept;
class ScopedKernelProcess {
 public:
  explicit ScopedKernelProcess(bool allowed) noexcept;
  ~ScopedKernelProcess();
  ScopedKernelProcess(const ScopedKernelProcess&) = delete;
  ScopedKernelProcess& operator=(const ScopedKernelProcess&) = delete;

 private:
  bool previous_;
};

}  // namespace orbenta::funclib_detail
