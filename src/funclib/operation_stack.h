#pragma once

// Operation stacks. Every long library operation records itself in a frame of
// its thread's raw stack: cheap, written only by the owning thread. The stack
// monitor copies the raw stacks into the display stacks, which the scripts page
// reads. Both are kept per registered thread; a thread also has a ThreadSlot
// (0 UI, 1 stack monitor, 2 plotting, 3 script, 4 + i worker i) by which the
// scripts page picks it. Slot 2 is shared by all plotting threads, each of
// which keeps frames of its own; every other slot belongs to one thread, and a
// thread registering for it replaces the one before.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orbenta {

// The operation a frame records.
enum LibraryOperationId : int32_t {
  kOperationSummation = 2,
  kOperationSubtraction = 5,
  kOperationMultiplication = 7,
  kOperationDivide = 8,
  kOperationExponent = 9,  // also ExponentStep on a worker
  kOperationRadical = 10,
  kOperationLogarifm = 15,
  kOperationMultinomial = 19,
};

// The slot all plotting threads share.
inline constexpr int32_t kPlottingThreadSlot = 2;

// Kinds of LibraryThreads::SetStackFrameField.
enum StackFrameFieldKind : int32_t {
  kFrameProgress = 0,
  kFrameTotal = 1,
  kFrameStageText = 2,
};

// When a frame's operation began (steady clock), and how long the run had
// been paused by then (RunControl::PausedTime): the operation's own working
// time is the time since, less the pauses since.
struct FrameStart {
  std::chrono::steady_clock::time_point at{};
  std::chrono::steady_clock::duration pausedBefore{};
};

// A raw frame. Its stage text is borrowed from the operation and must outlive
// the frame: operations pass string literals.
struct RawStackFrame {
  int32_t op = 0;
  int32_t progress = 0;
  int32_t total = 0;  // progress / total is shown as a percentage when total > 0
  const char* text = nullptr;
  FrameStart start;
};

// A display frame; owns its stage text (empty: none).
struct StackFrame {
  int32_t op = 0;
  int32_t progress = 0;
  int32_t total = 0;
  std::string text;
  FrameStart start;

  // Copies op, progress, total and start; the text only when the source has
  // one, otherwise this frame keeps its own.
  void Assign(const StackFrame& source);
  void Assign(const RawStackFrame& source);
};

class ThreadStackStore {
 public:
  // In every call a thread id of 0 means the calling thread.
  ThreadStackStore();
  ~ThreadStackStore();
  ThreadStackStore(const ThreadStackStore&) = delete;
  ThreadStackStore& operator=(const ThreadStackStore&) = delete;

  // Sets the number of thread slots. Threads registered for a slot at or above
  // n lose their registration and their frames; the others keep theirs.
  void SetSlotCount(int32_t n);
  int32_t SlotCount() const;

  // Registers every thread that the general lock holds in a slot for that
  // slot here too, unless it is registered already.
  void SyncThreadTable();

  // Registers a thread for a slot unless the thread is registered already.
  // False for a slot outside the slot count.
  bool RegisterThread(uint32_t threadId, int32_t slot);
  // Registers a thread for a slot, or moves it there; its frames are kept.
  bool SetThreadIndex(uint32_t threadId, int32_t slot);
  // Forgets a thread and its frames (a thread that ends calls it for itself).
  void RemoveThread(uint32_t threadId);
  // The lowest thread id registered for the slot; 0 when none.
  uint32_t FindThreadBySlot(int32_t slot) const;
  // The slot of a thread, -1 when it is not registered.
  int32_t SlotOf(uint32_t threadId) const;

  // Display stacks. Calls for an unregistered thread do nothing and answer 0.
  // Push answers the thread's slot.
  int32_t Push(int32_t op, uint32_t threadId = 0);
  // The start of an operation that begins now.
  static FrameStart StartNow();
  int32_t PushCopy(const RawStackFrame& frame, uint32_t threadId = 0);
  // Removes the top frame; the current operation becomes the new top's, or
  // stays the popped one when no frame remains.
  void Pop(uint32_t threadId = 0);
  int32_t GetDepth(uint32_t threadId = 0) const;
  int32_t GetFirstOperation(uint32_t threadId = 0) const;
  // The operation of the top frame as the last push or pop left it.
  int32_t GetCurrentOperation(uint32_t threadId = 0) const;
  // Frame i counts from the bottom (0); an index at or past the depth does nothing.
  void SetFrameProgress(int32_t i, int32_t value, uint32_t threadId = 0);
  void SetFrameTotal(int32_t i, int32_t value, uint32_t threadId = 0);
  void SetFrameText(int32_t i, std::string_view text, uint32_t threadId = 0);
  // A copy of a thread's display stack, bottom first (what the scripts page shows).
  std::vector<StackFrame> CopyStack(uint32_t threadId = 0) const;

  // Raw stacks of the calling thread. A new frame at a depth reached before
  // keeps the progress, total and text that the earlier frame left there until
  // the operation sets its own. Its start is its own. The array grows by one frame whenever a new
  // greatest depth is reached and never shrinks until ResetRawFrames.
  void PushRaw(int32_t op);
  void PopRaw();  // nothing at depth 0
  // Sets progress (kFrameProgress) or total (kFrameTotal) of the top frame;
  // nothing without a top frame or for another kind.
  void SetRawField(int32_t kind, int32_t value);
  void SetRawText(const char* text);  // the top frame's stage text
  int32_t RawDepth(uint32_t threadId = 0) const;
  int32_t RawCapacity(uint32_t threadId = 0) const;
  std::vector<RawStackFrame> CopyRawStack(uint32_t threadId = 0) const;
  // Zero depth and capacity of every thread's raw stack (after a run); a
  // thread's next push starts a new one-frame array.
  void ResetRawFrames();

  // One pass of the stack monitor: every display stack takes the raw stack's
  // depth, its frames refreshed from the raw frames and missing ones appended.
  void MirrorRawFrames();

 private:
  struct ThreadFrames;

  // Runs `action` on the thread's frames under their mutex; answers
  // `otherwise` for an unregistered thread.
  template <typename Result, typename Action>
  Result WithFrames(uint32_t threadId, Result otherwise, Action&& action) const;
  template <typename Action>
  void WithFrames(uint32_t threadId, Action&& action) const;
  bool Register(uint32_t threadId, int32_t slot, bool moveExisting);
  void DropSlotHolders(int32_t slot, uint32_t keep);

  // Guards `threads_` and `slotCount_`: shared for any use of a thread's
  // frames, exclusive to add or remove threads. Each thread's frames have
  // their own mutex besides, so threads do not wait for each other.
  mutable std::shared_mutex registryMutex_;
  std::unordered_map<uint32_t, std::unique_ptr<ThreadFrames>> threads_;
  int32_t slotCount_ = 0;
};

}  // namespace orbenta
