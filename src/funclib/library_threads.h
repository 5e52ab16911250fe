#pragma once

// The library's thread services: the stack monitor, the calculation workers,
// the operation stacks of every registered thread and the root cache. The
// library object owns one (XFuncLib::threads); code that needs only these
// reaches the published one through LibraryThreadsInstance() without the
// library's header.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "funclib/operation_stack.h"
#include "funclib/root_cache.h"
#include "funclib/worker_threads.h"

namespace orbenta {

class StackMonitor;
class XFuncLib;

class LibraryThreads {
 public:
  // The workers compute with `library`, which the root cache also reads its
  // number operations from; both must outlive this object.
  explicit LibraryThreads(XFuncLib& library);
  ~LibraryThreads();  // StopThreads
  LibraryThreads(const LibraryThreads&) = delete;
  LibraryThreads& operator=(const LibraryThreads&) = delete;

  // ---- Operation stacks (operation_stack.h) ----
  // Raw frames of the calling thread; a thread the store does not know records
  // nothing. kind: kFrameProgress or kFrameTotal with a count, kFrameStageText with
  // a stage text that outlives the operation (a literal); other kinds do nothing.
  void PushStackFrame(int32_t op);
  void PopStackFrame();
  void SetStackFrameField(int32_t kind, int32_t value);
  void SetStackFrameField(int32_t kind, const char* text);
  // The raw and display stacks of every registered thread.
  ThreadStackStore stackStore;

  // ---- Stack monitor and calculation workers ----
  // Starts the stack monitor (parked) and the workers (parked) for the given
  // thread options, with the three global locks and the stack store sized for
  // them; the calling thread becomes slot 0. Threads of an earlier start are
  // stopped and joined first. False when the monitor could not start; with
  // options.stackMonitor off none is started.
  bool StartThreads(const WorkerThreadOptions& options);
  // Stops and joins the monitor and the workers (also done by the destructor).
  void StopThreads();
  // The pool to post jobs to (WorkerBatch); null before StartThreads.
  std::shared_ptr<WorkerThreads> Workers() const;
  // The script thread at the start of a run: slot 3 in the locks and the store.
  void RegisterScriptThread();
  // The monitor's gate: open right before a script starts, closed after it.
  void ResumeStackMonitor();
  void SuspendStackMonitor();
  // After a run: closes the gate and empties every raw stack.
  void EndScriptRun();
  // Waits until no worker has a job (after a stop), at most `patience`.
  bool WaitForIdleWorkers(std::chrono::milliseconds patience);
  // 1 once StartThreads has finished.
  std::atomic<uint8_t> poolStarted{0};

  // ---- Root cache ----
  // Copies of (number, degree, root) and the fraction digits the root was
  // found to; Find answers the index of an entry with at least `precision`
  // digits or -1; RootCacheRoot a copy of the entry's root.
  bool AddRootCache(const ExtNumber* number, const ExtNumber* degree, const ExtNumber* root,
                    int32_t precision = RootCache::kExactRoot);
  int32_t FindRootCache(const ExtNumber* number, const ExtNumber* degree, int32_t precision = 0) const;
  std::unique_ptr<ExtNumber> RootCacheRoot(int32_t index) const;

 private:
  XFuncLib& library_;
  mutable std::mutex threadsMutex_;  // guards the two pointers below
  std::shared_ptr<WorkerThreads> workers_;
  std::shared_ptr<StackMonitor> stackMonitor_;
  RootCache rootCache_;
};

// The thread services of the published library (FuncLibInstance()); null
// while there is none.
LibraryThreads* LibraryThreadsInstance() noexcept;

}  // namespace orbenta
