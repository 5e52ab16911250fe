#pragma once

// Long real-function calls in the kernel process (orbenta-kernel, beside the
// program): one GMP or MPFR call cannot be interrupted, and at a million
// digits it computes for seconds. In a process of its own a Stop ends it at
// once (SIGKILL) and a Pause halts it (SIGSTOP) until the run goes on, so the
// stopped or paused run uses no processor. The job and its answer pass
// through a shared block (kernel/real_job.h). A process that answered is
// kept for the next call, with its block and its heap (a few at most, one
// per caller at a time); a stopped one is ended, and the next call starts
// another.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kernel/real_job.h"

namespace orbenta::funclib_detail {

struct KernelProcessWatch {
  // Whether the run is paused: the process is halted meanwhile.
  std::function<bool()> pauseRequested;
  // Whether the run is to stop; it parks the calling thread while the run is
  // paused. Asked only while the process is halted or idle: a pause that
  // comes while it is asked must not park the caller beside a working
  // process.
  std::function<bool()> stopRequested;
  // Whether the run is to stop, without parking: asked while the process
  // works.
  std::function<bool()> stopSeen;
  // Where the steps the process has done are copied before each look (none:
  // not copied).
  std::atomic<int32_t>* steps = nullptr;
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
// exit status), or stays halted from outside (KernelProcessHaltedPatience),
// throws std::runtime_error.
KernelProcessCall AnswerInKernelProcess(const kernel::RealJob& job, const KernelProcessWatch& watch);

// The same for a job of any task (kernel/real_job.h): the job's bytes in,
// the answer's bytes out.
struct KernelProcessBytes {
  KernelProcessEnd end = KernelProcessEnd::kUnavailable;
  std::vector<std::byte> answer;
};
KernelProcessBytes RunInKernelProcess(uint32_t task, std::span<const std::byte> job, const KernelProcessWatch& watch);

// The same with the job written straight into the process's block and the
// answer read where it lies there, so that a long job needs no copy of its
// bytes on either side: `write` fills the job's `jobBytes` bytes, `read`
// takes the answer's. Each answers false when the run was stopped while it
// worked (they look at the watch between their chunks); the call then ends
// as kStopped.
struct KernelProcessJob {
  std::size_t jobBytes = 0;
  std::function<bool(std::span<std::byte>)> write;
  std::function<bool(std::span<const std::byte>)> read;
};
KernelProcessEnd RunInKernelProcess(uint32_t task, const KernelProcessJob& job, const KernelProcessWatch& watch);

// The kernel program's name, looked for in the program folder.
inline constexpr const char* kKernelProgramName = "orbenta-kernel";

// The messages on a kernel process's channel: a job is in the block, its
// answer is.
inline constexpr uint8_t kKernelJobMessage = 'J';
inline constexpr uint8_t kKernelAnswerMessage = 'A';

// A call whose process stays halted by someone else (a debugger, a SIGSTOP
// of the same user: not the run's pause) without a step for this long ends
// with std::runtime_error saying so; the process is ended. 10 s unless a
// scope says otherwise.
std::chrono::milliseconds KernelProcessHaltedPatience() noexcept;
class ScopedKernelProcessHaltedPatience {
 public:
  explicit ScopedKernelProcessHaltedPatience(std::chrono::milliseconds patience) noexcept;
  ~ScopedKernelProcessHaltedPatience();
  ScopedKernelProcessHaltedPatience(const ScopedKernelProcessHaltedPatience&) = delete;
  ScopedKernelProcessHaltedPatience& operator=(const ScopedKernelProcessHaltedPatience&) = delete;

 private:
  int64_t previous_;
};

// Kernel processes at work on a call now, those kept idle for the next
// calls, those started so far, and the calls they were given.
int RunningKernelProcesses();
int IdleKernelProcesses();
int64_t StartedKernelProcesses();
int64_t KernelProcessCalls();
// Ends the idle kernel processes.
void EndIdleKernelProcesses();

// Whether long calls may go to the kernel process (they do unless a scope
// says otherwise): the tests of the helper threads, which stands in where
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
