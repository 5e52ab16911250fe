/*
 * Turns the library's thread slots and operation stacks into data a view can show: row
 * descriptions, text indexes, percentages and copied frames. A slot number is first translated
 * into a thread id by ThreadInSlot, and that id is the key into the stack store. The two functions
 * that read the store do so under one non-blocking attempt at the general lock, and return nullopt
 * when it fails.
 */
#include "app/thread_views.h"

#include <cmath>

#include "runtime/lock_object.h"

namespace orbenta::app {
namespace {

struct OperationName {
  int32_t operation;
  unsigned textIndex;
};

constexpr OperationName kOperationNames[] = {
    {kOperationSummation, 18}, {kOperationSubtraction, 19}, {kOperationMultiplication, 20},
    {kOperationDivide, 21},    {kOperationExponent, 22},    {kOperationRadical, 23},
    {kOperationLogarifm, 24},
};

// Holds the general lock in mode 2 if it can be had without waiting.
class GeneralLockAttempt {
 public:
  GeneralLockAttempt() : held_(GeneralLock().TryLock(kLockSlots)) {}
  ~GeneralLockAttempt() {
    if (held_) GeneralLock().Unlock(kLockSlots);
  }
  // A copy would unlock the same hold a second time in its destructor.
  GeneralLockAttempt(const GeneralLockAttempt&) = delete;
  GeneralLockAttempt& operator=(const GeneralLockAttempt&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_;
};

}  // namespace

std::vector<ThreadRow> ThreadRows(int32_t workerCount) {
  std::vector<ThreadRow> rows = {
      {kSlotUiThread, kMainThreadText, -1},
      {kSlotStackMonitor, kStackMonitorText, -1},
      {kSlotPlotting, kPlottingThreadText, -1},
      {kSlotScriptThread, kScriptThreadText, -1},
  };
  // With two workers the rows after the fixed four are kSlotFirstWorker and kSlotFirstWorker + 1,
  // carrying worker numbers 0 and 1. A count of zero or less adds none.
  for (int32_t worker = 0; worker < workerCount; ++worker) {
    rows.push_back({kSlotFirstWorker + worker, kWorkerPrefixText, worker});
  }
  return rows;
}

unsigned OperationTextIndex(int32_t operation) {
  for (const OperationName& name : kOperationNames) {
    if (name.operation == operation) return name.textIndex;
  }
  return 0;
}

// 2 of 3 gives 66.67 and so "66%"; the floor means 100% appears only when the single-precision
// share reaches it. The total must not be 0.
QString ProgressPercentText(int32_t progress, int32_t total) {
  const float share = static_cast<float>(progress) / static_cast<float>(total) * 100.0f;
  return QString::number(static_cast<long long>(std::floor(share))) + QLatin1Char('%');
}

uint32_t ThreadInSlot(int32_t slot) {
  const LockObject& general = GeneralLock();
  if (slot < 0 || slot >= general.SlotCount()) return 0;
  return general.GetThreadSlot(slot);
}

std::optional<std::vector<StackFrame>> CopySlotFrames(const ThreadStackStore& store, int32_t slot) {
  // Lives until the return, so the slot lookup, the depth test and the copy share one hold.
  const GeneralLockAttempt lock;
  if (!lock.Held()) return std::nullopt;
  // Thread id 0 would name the calling thread in the store: a free slot has no frames.
  const uint32_t thread = ThreadInSlot(slot);
  if (thread == 0 || store.GetDepth(thread) == 0) return std::vector<StackFrame>{};
  return store.CopyStack(thread);
}

std::optional<std::vector<int32_t>> CurrentSlotOperations(const ThreadStackStore& store,
                                                          const std::vector<int32_t>& slots) {
  const GeneralLockAttempt lock;
  if (!lock.Held()) return std::nullopt;
  std::vector<int32_t> operations;
  operations.reserve(slots.size());
  for (int32_t slot : slots) {
    const uint32_t thread = ThreadInSlot(slot);
    // Idle and free slots still get an entry, which keeps result i paired with slots[i].
    operations.push_back(thread != 0 && store.GetDepth(thread) != 0 ? store.GetCurrentOperation(thread) : -1);
  }
  return operations;
}

}  // namespace orbenta::app
