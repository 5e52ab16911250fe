#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "runtime/memory_manager.h"

namespace orbenta {

// Container allocator that takes its blocks from the run-time heap through the
// memory manager (strategy 1), never through global new: the memory manager's
// own tables use it.
template <typename T>
class StrategyAllocator {
 public:
  using value_type = T;

  constexpr StrategyAllocator() noexcept = default;
  template <typename U>
  constexpr StrategyAllocator(const StrategyAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<uint64_t>::max() / sizeof(T)) throw badmemory_alloc();
    return static_cast<T*>(AllocateMemory(count * sizeof(T), kStrategyRuntimeHeap));
  }
  void deallocate(T* block, std::size_t) noexcept { FreeMemory(block, kStrategyRuntimeHeap); }

  template <typename U>
  constexpr bool operator==(const StrategyAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace orbenta
