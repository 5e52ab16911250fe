#include "runtime/memory_manager.h"


#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/memory_status.h"
#include "platform/process_end.h"
#include "runtime/memory_block.h"
#include "runtime/memory_pointer.h"

namespace orbenta {
namespace memory_detail {
namespace {

// The growth heap of the buffer-growing routine has a fixed size.
constexpr uint64_t kGrowthHeapLimit = 209'715'200;  // 200 MiB

constinit std::atomic<AllocAttemptFilter> gAttemptFilter{nullptr};
constinit std::atomic<uint64_t> gPrivateHeapBytes{0};
constinit std::atomic<uint64_t> gVirtualBytes{0};
constinit std::atomic<uint64_t> gGrowthHeapBytes{0};

bool Refused(Allocator allocator, uint64_t size) {
  const AllocAttemptFilter filter = gAttemptFilter.load(std::memory_order_acquire);
  return filter != nullptr && filter(static_cast<int>(allocator), size);
}

uint64_t RoundUpToPage(uint64_t size) {
  const uint64_t page = platform::PageSize();
  return (size + page - 1) / page * page;
}

// Takes bytes from a budget that may not pass its limit.
bool Reserve(std::atomic<uint64_t>& used, uint64_t bytes, uint64_t limit) {
  uint64_t now = used.load(std::memory_order_relaxed);
  do {
    if (bytes > limit || now > limit - bytes) return false;
  } while (!used.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

void* PlaceBlock(void* raw, uint64_t rawSize, std::size_t alignment, Allocator allocator) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t block = (start + sizeof(BlockHeader) + alignment - 1) & ~(uintptr_t{alignment} - 1);
  BlockHeader* header = reinterpret_cast<BlockHeader*>(block) - 1;
  header->tag = kBlockTag | static_cast<uint32_t>(allocator);
  header->offset = static_cast<uint32_t>(block - start);
  header->rawSize = rawSize;
  return reinterpret_cast<void*>(block);
}

}  // namespace

int AllocatorOf(const void* block) {
  if (!IsValidPointer(block)) return 0;
  const uint32_t tag = HeaderOf(block)->tag;
  if ((tag & kTagMask) != kBlockTag) return 0;
  const int allocator = static_cast<int>(tag & ~kTagMask);
  return allocator >= 1 && allocator <= static_cast<int>(Allocator::kRecordArena) ? allocator : 0;
}

uint64_t UsableSize(const void* block) {
  const BlockHeader* header = HeaderOf(block);
  return header->rawSize - header->offset;
}

void* AllocateFrom(Allocator allocator, uint64_t size, std::size_t alignment) {
  if (Refused(allocator, size)) return nullptr;
  if (alignment < kDefaultAlignment) alignment = kDefaultAlignment;
  // The block and its header, plus room to move the block up to its alignment.
  const uint64_t extra = sizeof(BlockHeader) + (alignment > kDefaultAlignment ? alignment : 0);
  if (alignment > (uint64_t{1} << 30) || size > std::numeric_limits<uint64_t>::max() / 2 - extra) {
    return nullptr;
  }
  uint64_t rawSize = size + extra;
  void* raw = nullptr;
  switch (allocator) {
    case Allocator::kRuntimeHeap:
    case Allocator::kProcessHeap:
    case Allocator::kGlobalMemory:
      raw = std::malloc(rawSize);
      break;
    case Allocator::kPrivateHeap:  // the private heap hands out zero-filled blocks
    case Allocator::kLocalMemory:
      raw = std::calloc(1, rawSize);
      if (raw != nullptr && allocator == Allocator::kPrivateHeap) {
        gPrivateHeapBytes.fetch_add(rawSize, std::memory_order_relaxed);
      }
      break;
    case Allocator::kVirtualMemory:
      rawSize = RoundUpToPage(rawSize);
      raw = platform::MapPages(rawSize);
      if (raw != nullptr) gVirtualBytes.fetch_add(rawSize, std::memory_order_relaxed);
      break;
    case Allocator::kGrowthHeap:
      if (!Reserve(gGrowthHeapBytes, rawSize, kGrowthHeapLimit)) return nullptr;
      raw = std::malloc(rawSize);
      if (raw == nullptr) gGrowthHeapBytes.fetch_sub(rawSize, std::memory_order_relaxed);
      break;
    case Allocator::kRecordArena:  // records are cut by their arena (record_arena.h), never here
      return nullptr;
  }
  if (raw == nullptr) return nullptr;
  return PlaceBlock(raw, rawSize, alignment, allocator);
}

void* ResizeWithin(void* block, uint64_t newSize) {
  BlockHeader* header = HeaderOf(block);
  const auto allocator = static_cast<Allocator>(header->tag & ~kTagMask);
  if (header->offset != sizeof(BlockHeader) || allocator == Allocator::kVirtualMemory ||
      allocator == Allocator::kPrivateHeap || allocator == Allocator::kRecordArena) {
    return nullptr;
  }
  if (Refused(allocator, newSize)) return nullptr;
  if (newSize > std::numeric_limits<uint64_t>::max() / 2) return nullptr;
  const uint64_t oldRaw = header->rawSize;
  const uint64_t newRaw = newSize + sizeof(BlockHeader);
  if (allocator == Allocator::kGrowthHeap && newRaw > oldRaw &&
      !Reserve(gGrowthHeapBytes, newRaw - oldRaw, kGrowthHeapLimit)) {
    return nullptr;
  }
  void* raw = std::realloc(header, newRaw);
  if (raw == nullptr) {
    if (allocator == Allocator::kGrowthHeap && newRaw > oldRaw) {
      gGrowthHeapBytes.fetch_sub(newRaw - oldRaw, std::memory_order_relaxed);
    }
    return nullptr;
  }
  if (allocator == Allocator::kGrowthHeap && newRaw < oldRaw) {
    gGrowthHeapBytes.fetch_sub(oldRaw - newRaw, std::memory_order_relaxed);
  }
  auto* moved = static_cast<BlockHeader*>(raw);
  moved->rawSize = newRaw;
  return moved + 1;
}

void Release(void* block) {
  BlockHeader* header = HeaderOf(block);
  const auto allocator = static_cast<Allocator>(header->tag & ~kTagMask);
  const uint64_t rawSize = header->rawSize;
  void* raw = static_cast<char*>(block) - header->offset;
  header->tag = 0;  // a stale pointer to it no longer passes for a block
  switch (allocator) {
    case Allocator::kVirtualMemory:
      platform::UnmapPages(raw, rawSize);
      gVirtualBytes.fetch_sub(rawSize, std::memory_order_relaxed);
      return;
    case Allocator::kPrivateHeap:
      gPrivateHeapBytes.fetch_sub(rawSize, std::memory_order_relaxed);
      break;
    case Allocator::kGrowthHeap:
      gGrowthHeapBytes.fetch_sub(rawSize, std::memory_order_relaxed);
      break;
    case Allocator::kRecordArena:
      ReleaseRecord(raw);
      return;
    default:
      break;
  }
  std::free(raw);
}

bool AttemptFilterInstalled() { return gAttemptFilter.load(std::memory_order_acquire) != nullptr; }

}  // namespace memory_detail

namespace {

using memory_detail::Allocator;

// How often an attempt at the process heap is repeated while the fallback level is 1.
constexpr int kMaxRepeats = 20;

// 0 for strategy 1 up to kStrategyCount past the last one.
constinit std::atomic<int> gFallbackLevel{0};

void ResetFallbackLevel() {
  // Read first: a plain load keeps the shared line clean on the common path.
  if (gFallbackLevel.load(std::memory_order_relaxed) != 0) {
    gFallbackLevel.store(0, std::memory_order_relaxed);
  }
}

[[noreturn]] void ThrowBadMemory() { throw badmemory_alloc(); }

void ReportAllocationFailure(std::size_t size) {
  char text[96];
  const int length =
      std::snprintf(text, sizeof text, "Allocation false. Bad alloc size: %zu\n", size);
  if (length > 0) {
    platform::WriteStandardError(text, std::min<std::size_t>(length, sizeof text - 1));
  }
}

// The C++ new-handler is not told the size; the exception reports the failure.
void FailingNewHandler() { throw badmemory_alloc(); }

}  // namespace

const char* badmemory_alloc::what() const noexcept { return "Unknown exception"; }

namespace {

// The allocator index (0 for strategy 1) at which an allocation starts, for a
// strategy already resolved from the registry (0: none).
int FirstIndex(AllocStrategy strategy) {
  if (strategy == kStrategyOfCaller) {
    // Start where the last failures left off. After a complete failure the level
    // stands past the last strategy; the next call starts over at the first.
    const int level = gFallbackLevel.load(std::memory_order_relaxed);
    return level < kStrategyCount ? level : 0;
  }
  return strategy >= 1 && strategy <= kStrategyCount ? strategy - 1 : 0;
}

// The common case without the walk below: the C heap, nothing refused.
inline void* FromTheCHeap(uint64_t size, int index) {
  if (index > 1 || size >= std::numeric_limits<uint64_t>::max() / 2 ||
      memory_detail::gAttemptFilter.load(std::memory_order_relaxed) != nullptr) {
    return nullptr;
  }
  auto* header = static_cast<memory_detail::BlockHeader*>(
      std::malloc(size + sizeof(memory_detail::BlockHeader)));
  if (header == nullptr) return nullptr;
  header->tag = memory_detail::kBlockTag | static_cast<uint32_t>(index + 1);
  header->offset = sizeof(memory_detail::BlockHeader);
  header->rawSize = size + sizeof(memory_detail::BlockHeader);
  ResetFallbackLevel();
  return header + 1;
}

// Walks the strategies from index on, as the fallback rules say.
void* WalkStrategies(uint64_t size, std::size_t alignment, int index, bool withoutStrategy) {
  int repeats = 0;
  int tried = 0;
  for (;;) {
    void* block = memory_detail::AllocateFrom(static_cast<Allocator>(index + 1), size, alignment);
    if (block != nullptr) {
      if (IsValidPointer(block)) {
        ResetFallbackLevel();
        return block;
      }
      memory_detail::Release(block);
    }
    if (index + 1 == kStrategyProcessHeap || index + 1 == kStrategyVirtualMemory) GrowWorkingSet();
    if (gFallbackLevel.load(std::memory_order_relaxed) == 1 && repeats < kMaxRepeats) {
      ++repeats;
      continue;
    }
    ++tried;
    if (withoutStrategy) {
      gFallbackLevel.store(std::min(index + 1, kStrategyCount), std::memory_order_relaxed);
      // A call without a strategy tries every strategy once, wrapping round
      // to those below its starting level, so a raised level never makes it
      // skip an allocator that would serve it.
      if (tried == kStrategyCount) break;
      index = (index + 1) % kStrategyCount;
    } else {
      if (index == kStrategyCount - 1) break;
      ++index;
    }
  }
  ThrowBadMemory();
}

}  // namespace

void* AllocateMemory(uint64_t size, AllocStrategy strategy) {
  if (strategy == kStrategyOfCaller) strategy = CurrentAllocStrategy();
  const int index = FirstIndex(strategy);
  if (void* block = FromTheCHeap(size, index)) return block;
  return WalkStrategies(size, memory_detail::kDefaultAlignment, index, strategy == kStrategyOfCaller);
}

void* AllocateAlignedMemory(uint64_t size, std::size_t alignment, AllocStrategy strategy) {
  if (strategy == kStrategyOfCaller) strategy = CurrentAllocStrategy();
  const int index = FirstIndex(strategy);
  if (alignment <= memory_detail::kDefaultAlignment) {
    if (void* block = FromTheCHeap(size, index)) return block;
  }
  return WalkStrategies(size, alignment, index, strategy == kStrategyOfCaller);
}

bool FreeMemory(void* block, AllocStrategy /*strategy*/) {
  // The block's header names the allocator that served it; the strategy the
  // caller holds now may be another one.
  if (!IsValidPointer(block)) return true;
  memory_detail::BlockHeader* header = memory_detail::HeaderOf(block);
  const uint32_t tag = header->tag;
  static_assert(kStrategyProcessHeap == kStrategyRuntimeHeap + 1);
  if (tag - (memory_detail::kBlockTag | kStrategyRuntimeHeap) < 2) {  // the C heap's strategies
    header->tag = 0;
    std::free(reinterpret_cast<char*>(block) - header->offset);
    return true;
  }
  if (memory_detail::AllocatorOf(block) != 0) memory_detail::Release(block);
  return true;
}

int GetAllocFallbackLevel() { return gFallbackLevel.load(std::memory_order_relaxed); }

bool GrowWorkingSet() { return platform::ReleaseFreeHeapMemory(); }

int AllocatedBlockStrategy(const void* block) { return memory_detail::AllocatorOf(block); }

uint64_t AllocatedBlockSize(const void* block) {
  return memory_detail::AllocatorOf(block) != 0 ? memory_detail::UsableSize(block) : 0;
}

uint64_t PrivateHeapBytes() {
  return memory_detail::gPrivateHeapBytes.load(std::memory_order_relaxed);
}
uint64_t VirtualMemoryBytes() { return memory_detail::gVirtualBytes.load(std::memory_order_relaxed); }
uint64_t GrowthHeapBytes() {
  return memory_detail::gGrowthHeapBytes.load(std::memory_order_relaxed);
}

bool MemoryAvailableFor(uint64_t bytes) {
  const AllocAttemptFilter filter = memory_detail::gAttemptFilter.load(std::memory_order_acquire);
  if (filter != nullptr && filter(0, bytes)) return false;
  if (bytes < kLargeBlockBytes) return true;
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  // A figure that could not be read limits nothing.
  if (status.availablePageFile != 0 && bytes > status.availablePageFile) return false;
  if (status.availableVirtual != 0 && bytes > status.availableVirtual) return false;
  return true;
}

void SetAllocAttemptFilter(AllocAttemptFilter filter) {
  memory_detail::gAttemptFilter.store(filter, std::memory_order_release);
}

int NewHandler(std::size_t size) {
  ReportAllocationFailure(size);
  return 0;
}

void InstallNewHandler() { std::set_new_handler(&FailingNewHandler); }

}  // namespace orbenta
