#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orbenta {

// Which allocator serves a block. Any non-zero value outside 1..6 acts as the run-time heap.
using AllocStrategy = int32_t;
inline constexpr AllocStrategy kStrategyOfCaller = 0;  // the calling thread's strategy
inline constexpr AllocStrategy kStrategyRuntimeHeap = 1;
inline constexpr AllocStrategy kStrategyProcessHeap = 2;
inline constexpr AllocStrategy kStrategyPrivateHeap = 3;
inline constexpr AllocStrategy kStrategyLocalMemory = 4;
inline constexpr AllocStrategy kStrategyGlobalMemory = 5;
inline constexpr AllocStrategy kStrategyVirtualMemory = 6;
inline constexpr int kStrategyCount = 6;

// How the registry hands out strategies.
using AllocRegistryMode = int32_t;
inline constexpr AllocRegistryMode kAllocModeNone = 0;       // no thread has a strategy
inline constexpr AllocRegistryMode kAllocModePerThread = 1;  // each thread has its own stack
inline constexpr AllocRegistryMode kAllocModeOneForAll = 2;  // one strategy for every thread

// The strategies of the threads: one for all, or a stack per thread.
//
// The allocator asks it on every allocation, so the calling thread's answer is
// served without the registry's mutex: each thread caches its own stack, whose
// top is an atomic, and the cache is trusted only while the registry's epoch is
// the one the cache was filled under. The registry allocates its own storage
// from the run-time heap directly, never through global new, and it is usable
// before any dynamic initialisation has run.
class AllocStrategyRegistry {
 public:
  constexpr AllocStrategyRegistry() noexcept {}
  ~AllocStrategyRegistry();
  AllocStrategyRegistry(const AllocStrategyRegistry&) = delete;
  AllocStrategyRegistry& operator=(const AllocStrategyRegistry&) = delete;

  struct ThreadStack;
  struct Storage;

 private:
  friend void SetAllocMode(AllocStrategyRegistry&, AllocRegistryMode);
  friend AllocRegistryMode GetAllocMode(const AllocStrategyRegistry&);
  friend void PushAllocStrategy(AllocStrategyRegistry&, uint32_t, AllocStrategy);
  friend void PopAllocStrategy(AllocStrategyRegistry&, uint32_t);
  friend AllocStrategy GetAllocStrategy(AllocStrategyRegistry&, uint32_t);
  friend void RemoveAllocThread(AllocStrategyRegistry&, uint32_t);
  friend void ClearAllocRegistry(AllocStrategyRegistry&);
  friend AllocStrategy CurrentAllocStrategy();
  friend class ScopedAllocStrategy;

  AllocStrategy ForThread(uint32_t threadId, bool callerIsThread);
  AllocStrategy ForCallingThread();
  AllocStrategy LookUpLocked(uint32_t threadId);
  void NewEpochLocked();
  Storage& StorageLocked();

  std::mutex mutex_;
  std::atomic<AllocRegistryMode> mode_{kAllocModeNone};
  std::atomic<AllocStrategy> global_{kStrategyOfCaller};
  // Changes whenever a thread's cached stack may have become wrong (a stack
  // created or removed); values are unique across all registries, 0 = none yet.
  std::atomic<uint64_t> epoch_{0};
  Storage* storage_ = nullptr;  // guarded by mutex_
};

namespace alloc_detail {
// The process's registry, in storage that is never destroyed (the union's
// destructor leaves its member alone), so allocations made by other objects'
// destructors at exit still find it.
union ProcessRegistry {
  constexpr ProcessRegistry() : registry() {}
  ~ProcessRegistry() {}
  AllocStrategyRegistry registry;
};
extern constinit ProcessRegistry gProcessRegistry;
}  // namespace alloc_detail

inline AllocStrategyRegistry& AllocRegistry() { return alloc_detail::gProcessRegistry.registry; }

namespace alloc_detail {
// The calling thread's view of one registry: the top of its stack there (null
// when it has none) as of the registry's epoch.
struct ThreadCache {
  const AllocStrategyRegistry* registry;
  uint64_t epoch;
  const std::atomic<AllocStrategy>* top;
};
extern constinit thread_local ThreadCache tThreadCache;
}  // namespace alloc_detail

void SetAllocMode(AllocStrategyRegistry& registry, AllocRegistryMode mode);
AllocRegistryMode GetAllocMode(const AllocStrategyRegistry& registry);

// Mode 1: pushes on the thread's stack (created on its first push). Mode 2: sets
// the strategy of all threads. Mode 0: nothing.
void PushAllocStrategy(AllocStrategyRegistry& registry, uint32_t threadId, AllocStrategy strategy);

// Mode 1: pops the thread's stack when it has one that is not empty. Otherwise nothing.
void PopAllocStrategy(AllocStrategyRegistry& registry, uint32_t threadId);

// Mode 2: the one strategy. Mode 1: the top of the thread's stack (0 when it is
// empty), or the global strategy for a thread that never pushed. Mode 0, or
// thread id 0 in mode 1: 0.
AllocStrategy GetAllocStrategy(AllocStrategyRegistry& registry, uint32_t threadId);

// Mode 1: forgets the thread's stack. Any mode: forgets every thread's stack.
void RemoveAllocThread(AllocStrategyRegistry& registry, uint32_t threadId);
void ClearAllocRegistry(AllocStrategyRegistry& registry);

// GetAllocStrategy(AllocRegistry(), calling thread), the allocator's fast path.
inline AllocStrategy CurrentAllocStrategy() {
  AllocStrategyRegistry& registry = AllocRegistry();
  const AllocRegistryMode mode = registry.mode_.load(std::memory_order_acquire);
  if (mode == kAllocModeOneForAll) return registry.global_.load(std::memory_order_acquire);
  if (mode != kAllocModePerThread) return kStrategyOfCaller;
  // The cache is the calling thread's own, so a hit needs no thread id.
  const alloc_detail::ThreadCache& cache = alloc_detail::tThreadCache;
  // A filled cache never holds epoch 0, so matching the registry and its epoch suffices.
  if (cache.registry == &registry &&
      cache.epoch == registry.epoch_.load(std::memory_order_acquire)) {
    return cache.top != nullptr ? cache.top->load(std::memory_order_acquire)
                                : registry.global_.load(std::memory_order_acquire);
  }
  return registry.ForCallingThread();
}

// Pushes a strategy for the calling thread on the process's registry and pops
// it again when the scope ends (in mode 2 the pop does nothing, as Pop says).
// Inline, with the thread's id asked for only where each thread has a stack
// of its own: every guarded call of a function takes one.
class ScopedAllocStrategy {
 public:
  explicit ScopedAllocStrategy(AllocStrategy strategy) {
    AllocStrategyRegistry& registry = AllocRegistry();
    const AllocRegistryMode mode = registry.mode_.load(std::memory_order_acquire);
    if (mode == kAllocModeOneForAll) {
      registry.global_.store(strategy, std::memory_order_release);
    } else if (mode == kAllocModePerThread) {
      Push(strategy);
    }
  }
  ~ScopedAllocStrategy() {
    if (AllocRegistry().mode_.load(std::memory_order_acquire) == kAllocModePerThread) Pop();
  }
  ScopedAllocStrategy(const ScopedAllocStrategy&) = delete;
  ScopedAllocStrategy& operator=(const ScopedAllocStrategy&) = delete;

 private:
  void Push(AllocStrategy strategy);
  void Pop() noexcept;

  uint32_t threadId_ = 0;  // asked for by Push or Pop; never 0 once asked
};

}  // namespace orbenta
