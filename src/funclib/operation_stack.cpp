/*
 * Keeps two stacks of operation frames for each registered thread: a raw one that the working
 * thread pushes, updates and pops, and a display one for readers. MirrorRawFrames carries the raw
 * frames over to the display side. Nearly every access goes through WithFrames, which finds the
 * thread under the shared registry lock and then takes that thread's own mutex, in that order.
 * Adding, moving or dropping threads takes the registry lock exclusively, so no frames can vanish
 * while an action runs on them. A thread has to be registered first; until then its pushes are
 * silently ignored.
 */
#include "funclib/operation_stack.h"

#include <algorithm>

#include "platform/thread_id.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"

namespace orbenta {

void StackFrame::Assign(const StackFrame& source) {
  op = source.op;
  progress = source.progress;
  total = source.total;
  start = source.start;
  if (!source.text.empty()) text = source.text;
}

void StackFrame::Assign(const RawStackFrame& source) {
  op = source.op;
  progress = source.progress;
  total = source.total;
  start = source.start;
  // The text is copied into the frame's own string, because the raw pointer is only borrowed. A
  // null or empty text leaves the earlier one standing.
  if (source.text != nullptr && *source.text != '\0') text = source.text;
}

// The frames of one registered thread. The owner writes its raw stack; the
// monitor and the scripts page read it; all under `mutex`, so the depth and the
// array always agree.
struct ThreadStackStore::ThreadFrames {
  int32_t slot = 0;
  mutable std::mutex mutex;
  std::vector<RawStackFrame> raw;  // its size is the capacity
  int32_t rawDepth = 0;
  std::vector<StackFrame> display;
  // Stored apart from `display` so that it still answers after the last frame is popped. Only
  // PushDisplay and PopDisplay set it; a frame refreshed in place does not.
  int32_t currentOp = 0;

  void PushDisplay(const RawStackFrame& frame) {
    display.emplace_back().Assign(frame);
    currentOp = frame.op;
  }
  void PopDisplay() {
    if (display.empty()) return;
    display.pop_back();
    if (!display.empty()) currentOp = display.back().op;
  }
};

namespace {

uint32_t ResolveThread(uint32_t threadId) { return threadId != 0 ? threadId : platform::CurrentThreadId(); }

}  // namespace

// Constructor and destructor are defined here because ThreadFrames is incomplete in the header,
// and destroying the unique_ptr values in threads_ needs the full type.
ThreadStackStore::ThreadStackStore() = default;
ThreadStackStore::~ThreadStackStore() = default;

// The action runs with both locks held, so it must not call back into a method that locks the
// registry or the same frames: neither mutex may be taken twice by one thread. Results are
// returned by value, so nothing refers to the frames once the locks are gone.
template <typename Result, typename Action>
Result ThreadStackStore::WithFrames(uint32_t threadId, Result otherwise, Action&& action) const {
  const uint32_t id = ResolveThread(threadId);
  std::shared_lock registry(registryMutex_);
  const auto found = threads_.find(id);
  if (found == threads_.end()) return otherwise;
  ThreadFrames& frames = *found->second;
  std::lock_guard hold(frames.mutex);
  return action(frames);
}

template <typename Action>
void ThreadStackStore::WithFrames(uint32_t threadId, Action&& action) const {
  WithFrames(threadId, 0, [&](ThreadFrames& frames) {
    action(frames);
    return 0;
  });
}

void ThreadStackStore::SetSlotCount(int32_t n) {
  std::unique_lock registry(registryMutex_);
  // A negative count becomes 0, and then every registration is dropped, since Register admits no
  // slot below 0.
  slotCount_ = std::max(n, 0);
  std::erase_if(threads_, [&](const auto& entry) { return entry.second->slot >= slotCount_; });
}

int32_t ThreadStackStore::SlotCount() const {
  std::shared_lock registry(registryMutex_);
  return slotCount_;
}

// The caller must hold registryMutex_ exclusively, as entries are erased here. The plotting slot
// is exempt because several threads share it.
void ThreadStackStore::DropSlotHolders(int32_t slot, uint32_t keep) {
  if (slot == kPlottingThreadSlot) return;
  std::erase_if(threads_, [&](const auto& entry) { return entry.second->slot == slot && entry.first != keep; });
}

bool ThreadStackStore::Register(uint32_t threadId, int32_t slot, bool moveExisting) {
  const uint32_t id = ResolveThread(threadId);
  std::unique_lock registry(registryMutex_);
  // The slot is checked before the lookup, so a slot out of range answers false even for a thread
  // that is already registered.
  if (slot < 0 || slot >= slotCount_) return false;
  auto found = threads_.find(id);
  if (found != threads_.end()) {
    // RegisterThread ends here for a known thread: it answers true although the thread may sit in
    // another slot than the one asked for. SetThreadIndex goes on and moves it.
    if (!moveExisting) return true;
    found->second->slot = slot;
  } else {
    auto frames = std::make_unique<ThreadFrames>();
    frames->slot = slot;
    threads_.emplace(id, std::move(frames));
  }
  // Runs after the thread has its slot, and `id` is passed so that the newcomer survives. If
  // thread 7 holds slot 3 and thread 9 registers for it, thread 7 and its frames go.
  DropSlotHolders(slot, id);
  return true;
}

void ThreadStackStore::SyncThreadTable() {
  LockObject& general = GeneralLock();
  // The smaller count keeps the loop inside both tables: with 8 slots there and 6 here, slots 0 to
  // 5 are visited. No registry lock may be held across the loop, because SlotCount and
  // RegisterThread each take it themselves.
  const int32_t slots = std::min(general.SlotCount(), SlotCount());
  for (int32_t slot = 0; slot < slots; ++slot) {
    const uint32_t id = general.GetThreadSlot(slot);
    if (id != 0) RegisterThread(id, slot);
  }
}

bool ThreadStackStore::RegisterThread(uint32_t threadId, int32_t slot) { return Register(threadId, slot, false); }

bool ThreadStackStore::SetThreadIndex(uint32_t threadId, int32_t slot) { return Register(threadId, slot, true); }

void ThreadStackStore::RemoveThread(uint32_t threadId) {
  const uint32_t id = ResolveThread(threadId);
  std::unique_lock registry(registryMutex_);
  threads_.erase(id);
}

// Several threads can share the plotting slot and the map has no fixed order, so the lowest id is
// taken to give a stable answer: of ids 40 and 12 it is 12.
uint32_t ThreadStackStore::FindThreadBySlot(int32_t slot) const {
  std::shared_lock registry(registryMutex_);
  uint32_t lowest = 0;
  for (const auto& [id, frames] : threads_) {
    if (frames->slot == slot && (lowest == 0 || id < lowest)) lowest = id;
  }
  return lowest;
}

int32_t ThreadStackStore::SlotOf(uint32_t threadId) const {
  return WithFrames(threadId, -1, [](ThreadFrames& frames) { return frames.slot; });
}

int32_t ThreadStackStore::Push(int32_t op, uint32_t threadId) {
  return PushCopy(RawStackFrame{op, 0, 0, nullptr, StartNow()}, threadId);
}

FrameStart ThreadStackStore::StartNow() {
  const auto now = std::chrono::steady_clock::now();
  const RunControl* run = InstalledRunControl();
  // Without an installed run control the paused time counts as zero.
  return FrameStart{now, run != nullptr ? run->PausedTime(now) : std::chrono::steady_clock::duration{}};
}

int32_t ThreadStackStore::PushCopy(const RawStackFrame& frame, uint32_t threadId) {
  return WithFrames(threadId, 0, [&](ThreadFrames& frames) {
    frames.PushDisplay(frame);
    return frames.slot;
  });
}

void ThreadStackStore::Pop(uint32_t threadId) {
  WithFrames(threadId, [](ThreadFrames& frames) { frames.PopDisplay(); });
}

int32_t ThreadStackStore::GetDepth(uint32_t threadId) const {
  return WithFrames(threadId, 0, [](ThreadFrames& frames) { return static_cast<int32_t>(frames.display.size()); });
}

int32_t ThreadStackStore::GetFirstOperation(uint32_t threadId) const {
  return WithFrames(threadId, 0,
                    [](ThreadFrames& frames) { return frames.display.empty() ? 0 : frames.display.front().op; });
}

int32_t ThreadStackStore::GetCurrentOperation(uint32_t threadId) const {
  return WithFrames(threadId, 0, [](ThreadFrames& frames) { return frames.currentOp; });
}

void ThreadStackStore::SetFrameProgress(int32_t i, int32_t value, uint32_t threadId) {
  WithFrames(threadId, [&](ThreadFrames& frames) {
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (i >= 0 && static_cast<size_t>(i) < frames.display.size()) frames.display[i].progress = value;
  });
}

void ThreadStackStore::SetFrameTotal(int32_t i, int32_t value, uint32_t threadId) {
  WithFrames(threadId, [&](ThreadFrames& frames) {
    if (i >= 0 && static_cast<size_t>(i) < frames.display.size()) frames.display[i].total = value;
  });
}

void ThreadStackStore::SetFrameText(int32_t i, std::string_view text, uint32_t threadId) {
  WithFrames(threadId, [&](ThreadFrames& frames) {
    if (i >= 0 && static_cast<size_t>(i) < frames.display.size()) frames.display[i].text.assign(text);
  });
}

std::vector<StackFrame> ThreadStackStore::CopyStack(uint32_t threadId) const {
  return WithFrames(threadId, std::vector<StackFrame>(), [](ThreadFrames& frames) { return frames.display; });
}

void ThreadStackStore::PushRaw(int32_t op) {
  // The clock is read only for a thread whose frames are kept.
  WithFrames(0, [&](ThreadFrames& frames) {
    ++frames.rawDepth;
    // Grows only at a new greatest depth. After a push, a pop and another push the array still
    // holds one frame, and the second push reuses it. Invariant: rawDepth never exceeds
    // raw.size().
    if (frames.raw.size() < static_cast<size_t>(frames.rawDepth)) frames.raw.resize(frames.rawDepth);
    frames.raw[frames.rawDepth - 1].op = op;
    frames.raw[frames.rawDepth - 1].start = StartNow();
  });
}

void ThreadStackStore::PopRaw() {
  WithFrames(0, [](ThreadFrames& frames) {
    // At depth 0 nothing happens, which also covers an operation that ends after ResetRawFrames
    // has emptied the stack beneath it.
    if (frames.rawDepth > 0) --frames.rawDepth;
  });
}

void ThreadStackStore::SetRawField(int32_t kind, int32_t value) {
  WithFrames(0, [&](ThreadFrames& frames) {
    if (frames.rawDepth == 0) return;
    RawStackFrame& top = frames.raw[frames.rawDepth - 1];
    if (kind == kFrameProgress) top.progress = value;
    if (kind == kFrameTotal) top.total = value;
  });
}

void ThreadStackStore::SetRawText(const char* text) {
  WithFrames(0, [&](ThreadFrames& frames) {
    if (frames.rawDepth > 0) frames.raw[frames.rawDepth - 1].text = text;
  });
}

int32_t ThreadStackStore::RawDepth(uint32_t threadId) const {
  return WithFrames(threadId, 0, [](ThreadFrames& frames) { return frames.rawDepth; });
}

int32_t ThreadStackStore::RawCapacity(uint32_t threadId) const {
  return WithFrames(threadId, 0, [](ThreadFrames& frames) { return static_cast<int32_t>(frames.raw.size()); });
}

std::vector<RawStackFrame> ThreadStackStore::CopyRawStack(uint32_t threadId) const {
  return WithFrames(threadId, std::vector<RawStackFrame>(), [](ThreadFrames& frames) {
    // Frames past rawDepth are leftovers of finished operations and are not copied. The copies
    // still borrow their stage texts.
    return std::vector<RawStackFrame>(frames.raw.begin(), frames.raw.begin() + frames.rawDepth);
  });
}

void ThreadStackStore::ResetRawFrames() {
  // A shared lock is enough, as no thread is added or removed; each stack is changed under its own
  // mutex. Depth and array are cleared together, so no push or pop sees one without the other.
  std::shared_lock registry(registryMutex_);
  for (const auto& [id, frames] : threads_) {
    std::lock_guard hold(frames->mutex);
    frames->rawDepth = 0;
    frames->raw.clear();
    frames->raw.shrink_to_fit();
  }
}

void ThreadStackStore::MirrorRawFrames() {
  std::shared_lock registry(registryMutex_);
  for (const auto& [id, frames] : threads_) {
    std::lock_guard hold(frames->mutex);
    const size_t raw = static_cast<size_t>(frames->rawDepth);
    const size_t common = std::min(raw, frames->display.size());
    // Frames are matched by depth alone. With 3 raw frames and 1 display frame, frame 0 is
    // refreshed here and frames 1 and 2 are appended next; with 1 raw and 3 display frames, the
    // top two are popped.
    for (size_t j = 0; j < common; ++j) frames->display[j].Assign(frames->raw[j]);
    for (size_t j = frames->display.size(); j < raw; ++j) frames->PushDisplay(frames->raw[j]);
    while (frames->display.size() > raw) frames->PopDisplay();
  }
}

}  // namespace orbenta
