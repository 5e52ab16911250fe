/*
 * Answers which allocation strategy applies to a thread, from one value for all threads or from a
 * stack per thread, depending on the registry's mode. Pushes and pops in per-thread mode change
 * the stacks under the registry's mutex and mirror the last element in an atomic top. A thread
 * asking about itself normally skips the mutex through a thread-local cache, which holds only
 * while its epoch equals the registry's. Adding or removing a stack therefore starts a new epoch,
 * and removed stacks are kept until the registry is destroyed.
 */
#include "runtime/alloc_strategy.h"

#include <map>
#include <new>
#include <utility>
#include <vector>

#include "platform/thread_id.h"
#include "runtime/alloc_strategy_allocator.h"

namespace orbenta {

// One thread's stack. Its top is read without the registry's mutex by the
// thread's own allocations; everything else is changed under the mutex.
struct AllocStrategyRegistry::ThreadStack {
  std::atomic<AllocStrategy> top{kStrategyOfCaller};  // 0 when the stack is empty
  // Changed only by push and pop, which store the new last element in `top` before they release
  // the mutex.
  std::vector<AllocStrategy, StrategyAllocator<AllocStrategy>> strategies;
};

struct AllocStrategyRegistry::Storage {
  using ThreadMap = std::map<uint32_t, ThreadStack*, std::less<>,
                             StrategyAllocator<std::pair<const uint32_t, ThreadStack*>>>;
  // Holds pointers, so a stack can move to `retired` without changing the address that a thread's
  // cache may hold.
  ThreadMap threads;
  // Stacks that left the map. A thread may still read the top of its cached
  // stack for a moment after it left, so they live as long as the registry.
  std::vector<ThreadStack*, StrategyAllocator<ThreadStack*>> retired;
};

namespace {

// Uses the allocator and placement new because a plain new expression would enter the global
// operator new, which asks for the calling thread's strategy, while the registry's mutex may be
// held.
template <typename T>
T* MakeOnRuntimeHeap() {
  StrategyAllocator<T> allocator;
  T* object = allocator.allocate(1);
  return ::new (object) T();
}

template <typename T>
void DestroyOnRuntimeHeap(T* object) {
  object->~T();
  StrategyAllocator<T>().deallocate(object, 1);
}

// The source of epoch values: unique across every registry ever made, so a
// thread's cache never matches a registry it was not filled from.
constinit std::atomic<uint64_t> gEpochSource{0};

}  // namespace

namespace alloc_detail {
// Constant initialisation makes both variables ready before any static object's constructor runs.
constinit ProcessRegistry gProcessRegistry;
constinit thread_local ThreadCache tThreadCache{nullptr, 0, nullptr};
}  // namespace alloc_detail

using alloc_detail::tThreadCache;

// Takes no mutex, so no other thread may still be using the registry. A cache left pointing here
// cannot match a registry built later at the same address, since epoch values are not reused.
AllocStrategyRegistry::~AllocStrategyRegistry() {
  if (storage_ == nullptr) return;
  for (auto& [id, stack] : storage_->threads) DestroyOnRuntimeHeap(stack);
  for (ThreadStack* stack : storage_->retired) DestroyOnRuntimeHeap(stack);
  DestroyOnRuntimeHeap(storage_);
}

AllocStrategyRegistry::Storage& AllocStrategyRegistry::StorageLocked() {
  if (storage_ == nullptr) storage_ = MakeOnRuntimeHeap<Storage>();
  return *storage_;
}

// The added 1 makes the first epoch 1 and leaves 0 to mean "none yet". With the source at 4, the
// registry gets 5 and caches stamped earlier stop matching.
void AllocStrategyRegistry::NewEpochLocked() {
  epoch_.store(gEpochSource.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

AllocStrategy AllocStrategyRegistry::LookUpLocked(uint32_t threadId) {
  // ForThread refuses a cached epoch of 0, so without this a registry that has had no push would
  // take the mutex on every lookup.
  if (epoch_.load(std::memory_order_relaxed) == 0) NewEpochLocked();
  ThreadStack* stack = nullptr;
  if (storage_ != nullptr) {
    const auto found = storage_->threads.find(threadId);
    if (found != storage_->threads.end()) stack = found->second;
  }
  // The cache belongs to the calling thread, so a lookup for another thread must not fill it.
  if (threadId == platform::CurrentThreadId()) {
    tThreadCache = alloc_detail::ThreadCache{this, epoch_.load(std::memory_order_relaxed),
                                             stack != nullptr ? &stack->top : nullptr};
  }
  // A thread without a stack gets the global value, but one whose stack has been emptied gets
  // kStrategyOfCaller from its top.
  return stack != nullptr ? stack->top.load(std::memory_order_relaxed)
                          : global_.load(std::memory_order_relaxed);
}

// Mode 1 only. callerIsThread: threadId is the calling thread's.
AllocStrategy AllocStrategyRegistry::ForThread(uint32_t threadId, bool callerIsThread) {
  if (threadId == 0) return kStrategyOfCaller;
  const alloc_detail::ThreadCache cache = tThreadCache;
  // The thread id is compared last, and only when the caller has not vouched for it, so
  // ForCallingThread avoids asking the system twice.
  if (cache.registry == this && cache.epoch != 0 &&
      cache.epoch == epoch_.load(std::memory_order_acquire) &&
      (callerIsThread || threadId == platform::CurrentThreadId())) {
    // A null top records that the thread has no stack. The global value itself is not cached, so a
    // change to it shows without a new epoch.
    return cache.top != nullptr ? cache.top->load(std::memory_order_acquire)
                                : global_.load(std::memory_order_acquire);
  }
  std::lock_guard<std::mutex> hold(mutex_);
  return LookUpLocked(threadId);
}

AllocStrategy AllocStrategyRegistry::ForCallingThread() {
  return ForThread(platform::CurrentThreadId(), true);
}

// Changes the mode alone: the global value and the stacks stay, and are found again when their
// mode returns.
void SetAllocMode(AllocStrategyRegistry& registry, AllocRegistryMode mode) {
  registry.mode_.store(mode, std::memory_order_release);
}

AllocRegistryMode GetAllocMode(const AllocStrategyRegistry& registry) {
  return registry.mode_.load(std::memory_order_acquire);
}

void PushAllocStrategy(AllocStrategyRegistry& registry, uint32_t threadId, AllocStrategy strategy) {
  const AllocRegistryMode mode = GetAllocMode(registry);
  // This mode keeps no history: a push overwrites the value, and a pop leaves it as it is.
  if (mode == kAllocModeOneForAll) {
    registry.global_.store(strategy, std::memory_order_release);
    return;
  }
  if (mode != kAllocModePerThread) return;
  std::lock_guard<std::mutex> hold(registry.mutex_);
  auto& threads = registry.StorageLocked().threads;
  auto found = threads.find(threadId);
  if (found == threads.end()) {
    found = threads.emplace(threadId, MakeOnRuntimeHeap<AllocStrategyRegistry::ThreadStack>()).first;
    registry.NewEpochLocked();  // the thread's cached "no stack" is now wrong
  }
  AllocStrategyRegistry::ThreadStack& stack = *found->second;
  stack.strategies.push_back(strategy);
  // A cached pointer to this atomic sees the new value without a new epoch. Pushing A then B gives
  // top B; popping once gives A, and again kStrategyOfCaller.
  stack.top.store(strategy, std::memory_order_release);
}

void PopAllocStrategy(AllocStrategyRegistry& registry, uint32_t threadId) {
  if (GetAllocMode(registry) != kAllocModePerThread) return;
  std::lock_guard<std::mutex> hold(registry.mutex_);
  if (registry.storage_ == nullptr) return;
  const auto found = registry.storage_->threads.find(threadId);
  if (found == registry.storage_->threads.end()) return;
  AllocStrategyRegistry::ThreadStack& stack = *found->second;
  // A pop beyond the pushes changes nothing. The emptied stack stays in the map, so no new epoch
  // is needed.
  if (stack.strategies.empty()) return;
  stack.strategies.pop_back();
  stack.top.store(stack.strategies.empty() ? kStrategyOfCaller : stack.strategies.back(),
                  std::memory_order_release);
}

AllocStrategy GetAllocStrategy(AllocStrategyRegistry& registry, uint32_t threadId) {
  const AllocRegistryMode mode = GetAllocMode(registry);
  if (mode == kAllocModeOneForAll) return registry.global_.load(std::memory_order_acquire);
  if (mode != kAllocModePerThread) return kStrategyOfCaller;
  // The id may be another thread's, so false makes ForThread compare it before trusting the cache.
  return registry.ForThread(threadId, false);
}

void RemoveAllocThread(AllocStrategyRegistry& registry, uint32_t threadId) {
  if (GetAllocMode(registry) != kAllocModePerThread) return;
  std::lock_guard<std::mutex> hold(registry.mutex_);
  if (registry.storage_ == nullptr) return;
  auto& storage = *registry.storage_;
  const auto found = storage.threads.find(threadId);
  if (found == storage.threads.end()) return;
  // Retired before it is erased, since erasing ends the iterator that leads to the stack. The new
  // epoch then sends the owner's next lookup to the map.
  storage.retired.push_back(found->second);
  storage.threads.erase(found);
  registry.NewEpochLocked();
}

// Works in every mode, unlike RemoveAllocThread, and leaves the global value alone.
void ClearAllocRegistry(AllocStrategyRegistry& registry) {
  std::lock_guard<std::mutex> hold(registry.mutex_);
  if (registry.storage_ == nullptr) return;
  auto& storage = *registry.storage_;
  for (auto& [id, stack] : storage.threads) storage.retired.push_back(stack);
  storage.threads.clear();
  registry.NewEpochLocked();
}

void ScopedAllocStrategy::Push(AllocStrategy strategy) {
  // The id is kept so that Pop reaches the stack this push went to.
  threadId_ = platform::CurrentThreadId();
  PushAllocStrategy(AllocRegistry(), threadId_, strategy);
}

void ScopedAllocStrategy::Pop() noexcept {
  if (threadId_ == 0) threadId_ = platform::CurrentThreadId();
  PopAllocStrategy(AllocRegistry(), threadId_);
}

}  // namespace orbenta
