#include "runtime/memory_realloc.h"

#include <algorithm>
#include <cstring>

#include "runtime/memory_block.h"
#include "runtime/memory_manager.h"

namespace orbenta {
namespace {

using memory_detail::Allocator;

// The chain, in the order a buffer moves along it.
constexpr Allocator kChain[] = {
    Allocator::kRuntimeHeap, Allocator::kProcessHeap,  Allocator::kGrowthHeap,
    Allocator::kLocalMemory, Allocator::kGlobalMemory, Allocator::kVirtualMemory,
};
constexpr int kChainLength = sizeof kChain / sizeof kChain[0];
constexpr int kVirtualLevel = kChainLength - 1;

// Bounds of the retries on the process heap and on virtual memory. A retry
// follows only when the heap gave memory back, since nothing else has changed.
constexpr int kProcessHeapResizeAttempts = 40;
constexpr int kProcessHeapMoveAttempts = 2500;
constexpr int kVirtualMemoryAttempts = 3;

int LevelOf(const void* block) {
  const int allocator = memory_detail::AllocatorOf(block);
  for (int level = 0; level < kChainLength; ++level) {
    if (static_cast<int>(kChain[level]) == allocator) return level;
  }
  return 0;  // a block from the private heap enters the chain at its start
}

// A new block on the level's allocator holding the old contents, zero after
// them; the old block is released.
void* MoveInto(Allocator allocator, void* block, uint64_t newSize) {
  void* moved = memory_detail::AllocateFrom(allocator, newSize, memory_detail::kDefaultAlignment);
  if (moved == nullptr) return nullptr;
  const uint64_t kept = block != nullptr ? std::min(memory_detail::UsableSize(block), newSize) : 0;
  if (kept > 0) std::memcpy(moved, block, kept);
  std::memset(static_cast<char*>(moved) + kept, 0, memory_detail::UsableSize(moved) - kept);
  if (block != nullptr) memory_detail::Release(block);
  return moved;
}

template <typename Attempt>
void* WithRetries(int attempts, Attempt attempt) {
  for (int i = 0; i < attempts; ++i) {
    if (void* result = attempt()) return result;
    if (!GrowWorkingSet()) break;
  }
  return nullptr;
}

void* TryLevel(int level, void* block, uint64_t newSize) {
  const Allocator allocator = kChain[level];
  const bool held = block != nullptr && memory_detail::AllocatorOf(block) == static_cast<int>(allocator);
  auto resize = [&] { return memory_detail::ResizeWithin(block, newSize); };
  auto move = [&] { return MoveInto(allocator, block, newSize); };
  if (level == kVirtualLevel) return WithRetries(kVirtualMemoryAttempts, move);
  if (allocator == Allocator::kProcessHeap) {
    return held ? WithRetries(kProcessHeapResizeAttempts, resize)
                : WithRetries(kProcessHeapMoveAttempts, move);
  }
  if (held) {
    if (void* result = resize()) return result;
    return nullptr;
  }
  return move();
}

}  // namespace

void* ReallocWithFallback(void* block, uint64_t newSize) {
  if (block != nullptr && memory_detail::AllocatorOf(block) == 0) return nullptr;
  for (int level = block != nullptr ? LevelOf(block) : 0; level < kChainLength; ++level) {
    if (void* result = TryLevel(level, block, newSize)) return result;
  }
  NewHandler(newSize);
  return nullptr;
}

}  // namespace orbenta
