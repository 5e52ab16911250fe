/*
 * Starts and stops the library's worker threads and stack monitor, and keeps the thread slots of
 * three locks in step with the stack store's thread index. StartThreads first stops what runs,
 * sizes the slot tables, starts the monitor and the workers, then publishes both under
 * threadsMutex_ and raises poolStarted; StopThreads undoes this in a similar order. Other methods
 * copy a shared pointer under that mutex and work on the copy after releasing it. The root cache
 * calls pass the library's numberOps along, so that must be set before they are used.
 */
#include <algorithm>
#include <string>

#include "funclib/library_threads.h"

#include "funclib/stack_monitor.h"
#include "funclib/xfunclib.h"
#include "platform/message_box.h"
#include "platform/thread_id.h"
#include "runtime/lock_object.h"

namespace orbenta {

namespace {

constexpr const char* kMonitorStartCaption = "Orbenta Error";

// The three locks carry the same slot table, so a slot is written to all of them together.
void SetThreadLockSlots(int32_t slot, uint32_t threadId) {
  GeneralLock().SetThreadSlot(slot, threadId);
  SecondLock().SetThreadSlot(slot, threadId);
  WorkerLock().SetThreadSlot(slot, threadId);
}

}  // namespace

LibraryThreads::LibraryThreads(XFuncLib& library) : library_(library) {}

LibraryThreads::~LibraryThreads() { StopThreads(); }

void LibraryThreads::PushStackFrame(int32_t op) { stackStore.PushRaw(op); }

void LibraryThreads::PopStackFrame() { stackStore.PopRaw(); }

void LibraryThreads::SetStackFrameField(int32_t kind, int32_t value) { stackStore.SetRawField(kind, value); }

void LibraryThreads::SetStackFrameField(int32_t kind, const char* text) {
  // Text given for another kind is dropped silently.
  if (kind == kFrameStageText) stackStore.SetRawText(text);
}

bool LibraryThreads::StartThreads(const WorkerThreadOptions& options) {
  StopThreads();
  const int32_t workerCount = options.usingThreads ? std::max<int32_t>(options.allThreadsCount, 0) : 0;
  // Four slots beyond the workers, for the UI, plotting, script and monitor threads: 3 workers
  // give 7 slots, and threads switched off or a negative count give 4.
  const int32_t slots = workerCount + 4;
  const uint32_t self = platform::CurrentThreadId();

  auto workers = std::make_shared<WorkerThreads>(library_, stackStore);
  PublishWorkerPool(&workers->Pool());

  // A plotting or script thread that registered before keeps its slot.
  const uint32_t plotting = GeneralLock().SlotCount() > kSlotPlotting ? GeneralLock().GetThreadSlot(kSlotPlotting) : 0;
  // Read before Init below, because the slots are written back after it; the SlotCount test covers
  // a lock that has no such slot yet.
  const uint32_t script =
      GeneralLock().SlotCount() > kSlotScriptThread ? GeneralLock().GetThreadSlot(kSlotScriptThread) : 0;
  for (LockObject* lock : {&GeneralLock(), &SecondLock(), &WorkerLock()}) lock->Init(slots);
  SetThreadLockSlots(kSlotUiThread, self);
  SetThreadLockSlots(kSlotPlotting, plotting);
  SetThreadLockSlots(kSlotScriptThread, script);

  stackStore.SetSlotCount(slots);
  stackStore.SetThreadIndex(self, kSlotUiThread);
  stackStore.ResetRawFrames();

  std::shared_ptr<StackMonitor> monitor;
  // Stays true when no monitor is asked for, so false means only that a requested one failed; the
  // workers start even then.
  bool monitorStarted = true;
  if (options.stackMonitor) {
    monitor = std::make_shared<StackMonitor>(stackStore, options.monitorPeriod);
    std::string error;
    monitorStarted = monitor->Start(&error);
    if (monitorStarted) {
      SetThreadLockSlots(kSlotStackMonitor, monitor->ThreadId());
      stackStore.SetThreadIndex(monitor->ThreadId(), kSlotStackMonitor);
    } else {
      platform::ShowMessageBox("The stack monitor did not start: " + error, kMonitorStartCaption,
                               platform::MessageButtons::Ok, platform::MessageIcon::Error);
      monitor.reset();
    }
  }

  workers->Start(options);
  {
    std::lock_guard hold(threadsMutex_);
    workers_ = std::move(workers);
    stackMonitor_ = std::move(monitor);
  }
  poolStarted.store(1, std::memory_order_release);
  return monitorStarted;
}

void LibraryThreads::StopThreads() {
  // Lowered before anything is taken down. A second call finds both pointers empty and stops
  // nothing.
  poolStarted.store(0, std::memory_order_release);
  std::shared_ptr<WorkerThreads> workers;
  std::shared_ptr<StackMonitor> monitor;
  {
    std::lock_guard hold(threadsMutex_);
    // Moving the pointers out empties the members, so the Stop calls run without holding the
    // mutex.
    workers = std::move(workers_);
    monitor = std::move(stackMonitor_);
  }
  if (monitor) {
    const uint32_t id = monitor->ThreadId();
    monitor->Stop();
    stackStore.RemoveThread(id);
    // The slot is cleared only while it still holds this monitor's id.
    if (GeneralLock().GetThreadSlot(kSlotStackMonitor) == id) SetThreadLockSlots(kSlotStackMonitor, 0);
  }
  if (workers) {
    workers->Stop();
    // Another pool may have been published since, and that one is left in place.
    if (CurrentWorkerPool() == &workers->Pool()) PublishWorkerPool(nullptr);
  }
}

// The caller's share keeps the object alive even if StopThreads drops the member meanwhile.
std::shared_ptr<WorkerThreads> LibraryThreads::Workers() const {
  std::lock_guard hold(threadsMutex_);
  return workers_;
}

// Must run on the script thread itself, since it registers the calling thread's id.
void LibraryThreads::RegisterScriptThread() {
  const uint32_t self = platform::CurrentThreadId();
  SetThreadLockSlots(kSlotScriptThread, self);
  stackStore.SetThreadIndex(self, kSlotScriptThread);
  stackStore.SyncThreadTable();
}

void LibraryThreads::ResumeStackMonitor() {
  std::shared_ptr<StackMonitor> monitor;
  {
    std::lock_guard hold(threadsMutex_);
    monitor = stackMonitor_;
  }
  if (monitor) monitor->Resume();
}

void LibraryThreads::SuspendStackMonitor() {
  std::shared_ptr<StackMonitor> monitor;
  {
    std::lock_guard hold(threadsMutex_);
    monitor = stackMonitor_;
  }
  if (monitor) monitor->Suspend();
}

void LibraryThreads::EndScriptRun() {
  SuspendStackMonitor();
  stackStore.ResetRawFrames();
}

bool LibraryThreads::WaitForIdleWorkers(std::chrono::milliseconds patience) {
  const std::shared_ptr<WorkerThreads> workers = Workers();
  // Without workers there is nothing to wait for, which counts as idle.
  return !workers || workers->WaitForIdleWorkers(patience);
}

bool LibraryThreads::AddRootCache(const ExtNumber* number, const ExtNumber* degree, const ExtNumber* root,
                            int32_t precision) {
  rootCache_.Add(*library_.numberOps, number, degree, root, precision);
  return true;
}

int32_t LibraryThreads::FindRootCache(const ExtNumber* number, const ExtNumber* degree, int32_t precision) const {
  return rootCache_.Find(*library_.numberOps, number, degree, precision);
}

std::unique_ptr<ExtNumber> LibraryThreads::RootCacheRoot(int32_t index) const {
  return rootCache_.Root(*library_.numberOps, index);
}

LibraryThreads* LibraryThreadsInstance() noexcept {
  XFuncLib* library = FuncLibInstance();
  return library ? &library->threads : nullptr;
}

}  // namespace orbenta
