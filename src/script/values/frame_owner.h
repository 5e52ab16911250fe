#pragma once

// The run thread owns the variable tables: it reads and changes the numbers
// held in them without the tables' locks, and every other thread that looks
// at a table (a plotting thread reading the globals, a test's reader) first
// shuts the owner's lock-free path for the length of its look, and changes
// nothing it only reads.
//
// The owner opens a short window around each lock-free step: it marks the
// window open and then looks whether another thread asked to look; if one
// did, it closes the window and takes the table's lock instead. Another
// thread counts itself in, makes every thread of the process pass a memory
// barrier (membarrier), and waits until no window is open; from then on the
// owner takes the locks until the count is back at 0. The owner's side costs
// plain loads and stores; the other side a system call per look (per
// session, when it holds one around many looks).
//
// While no thread owns the tables every thread takes the locks.

#include <atomic>
#include <cstdint>

#include "runtime/sleeping_mutex.h"

namespace orbenta {

namespace frame_owner_detail {
inline std::atomic<bool> ownerActive{false};        // a thread owns the tables
inline std::atomic<uint32_t> ownerInStep{0};        // the owner's open windows; written by the owner
inline std::atomic<uint32_t> lookers{0};            // other threads looking now
inline constinit thread_local bool owner = false;   // this thread owns the tables
inline constinit thread_local uint32_t looking = 0;  // this thread's nested looks
}  // namespace frame_owner_detail

// Whether the calling thread owns the variable tables.
inline bool OwnsFrames() noexcept { return frame_owner_detail::owner; }

// Whether the calling thread reads tables that another thread owns (a
// plotting thread while a script runs): what it reads it leaves as it is.
inline bool ReadsOthersFrames() noexcept {
  return !OwnsFrames() && frame_owner_detail::ownerActive.load(std::memory_order_relaxed);
}

// Makes the calling thread the owner of the variable tables for its life,
// when no other thread owns them and the system offers the barrier the
// other threads need (otherwise, and on a thread that owns them already, it
// changes nothing).
class OwnFrames {
 public:
  OwnFrames() noexcept;
  ~OwnFrames();
  OwnFrames(const OwnFrames&) = delete;
  OwnFrames& operator=(const OwnFrames&) = delete;

 private:
  bool claimed_ = false;
};

// The owner's lock-free step on a table. Open() opens a window and tells
// whether the owner may go on without the table's lock (no other thread
// looking); Close(depth) closes the window Open(depth) opened. A step inside
// another (a change that reaches a second table) opens its window only while
// no other thread looks, and closes only its own.
struct OwnerStep {
  [[gnu::always_inline]] static bool Open(uint32_t& depth) noexcept {
    using namespace frame_owner_detail;
    depth = ownerInStep.load(std::memory_order_relaxed);
    ownerInStep.store(depth + 1, std::memory_order_relaxed);
    // The other side's membarrier orders this store before the load below.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (lookers.load(std::memory_order_acquire) == 0) [[likely]] return true;
    ownerInStep.store(depth, std::memory_order_release);
    return false;
  }
  [[gnu::always_inline]] static void Close(uint32_t depth) noexcept {
    frame_owner_detail::ownerInStep.store(depth, std::memory_order_release);
  }
};

// A look at the tables by a thread that does not own them: while it lasts
// the owner takes the tables' locks. Nested looks of one thread count once;
// on the owner's thread it does nothing.
class FrameLook {
 public:
  FrameLook() noexcept : looking_(!OwnsFrames()) {
    if (looking_) Enter();
  }
  ~FrameLook() {
    if (looking_) Leave();
  }
  FrameLook(const FrameLook&) = delete;
  FrameLook& operator=(const FrameLook&) = delete;

  // The same without the object, for a thread that does not own the tables.
  static void Enter() noexcept {
    if (frame_owner_detail::looking++ == 0) Begin();
  }
  static void Leave() noexcept {
    using namespace frame_owner_detail;
    if (--looking == 0) lookers.fetch_sub(1, std::memory_order_release);
  }

 private:
  static void Begin() noexcept;
  bool looking_;
};

// A table's lock as the owner and the other threads take it: the owner
// takes none while no other thread looks; another thread begins its look
// before it takes the lock.
class FrameLock {
 public:
  [[gnu::always_inline]] explicit FrameLock(SleepingMutex& mutex) noexcept {
    if (OwnsFrames()) [[likely]] {
      if (OwnerStep::Open(depth_)) [[likely]] return;
    } else {
      FrameLook::Enter();
      looking_ = true;
    }
    mutex_ = &mutex;
    mutex.lock();
  }
  [[gnu::always_inline]] ~FrameLock() {
    if (mutex_ == nullptr) [[likely]] {
      OwnerStep::Close(depth_);
      return;
    }
    mutex_->unlock();
    if (looking_) FrameLook::Leave();
  }
  FrameLock(const FrameLock&) = delete;
  FrameLock& operator=(const FrameLock&) = delete;

 private:
  SleepingMutex* mutex_ = nullptr;
  uint32_t depth_ = 0;  // for a window
  bool looking_ = false;
};

}  // namespace orbenta
