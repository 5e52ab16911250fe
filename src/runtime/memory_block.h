#pragma once

// The block layout and the allocators behind the memory manager, shared by the
// manager and the buffer-growing routine. Not for use elsewhere.

#include <cstddef>
#include <cstdint>

namespace orbenta::memory_detail {

// The allocators a block can come from: the six strategies and the growth heap.
enum class Allocator : uint8_t {
  kRuntimeHeap = 1,
  kProcessHeap = 2,
  kPrivateHeap = 3,
  kLocalMemory = 4,
  kGlobalMemory = 5,
  kVirtualMemory = 6,
  kGrowthHeap = 7,
  kRecordArena = 8,  // a record of a ScopedRecordArena (record_arena.h)
};

// Sits right before every block the manager hands out. 16 bytes keep the block
// aligned as malloc's own blocks are.
struct BlockHeader {
  uint32_t tag;       // kBlockTag | allocator while the block is live
  uint32_t offset;    // from the start of the raw allocation to the block
  uint64_t rawSize;   // bytes of the raw allocation
};
static_assert(sizeof(BlockHeader) == 16);

inline constexpr uint32_t kBlockTag = 0x4F524200u;  // "ORB" in the upper three bytes
inline constexpr uint32_t kTagMask = 0xFFFFFF00u;
inline constexpr std::size_t kDefaultAlignment = 16;

inline BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
inline const BlockHeader* HeaderOf(const void* block) {
  return static_cast<const BlockHeader*>(block) - 1;
}

// The allocator of a live block of ours, or 0.
int AllocatorOf(const void* block);

// The bytes the block can hold.
uint64_t UsableSize(const void* block);

// One attempt at one allocator: a block with its header, or null. The attempt
// filter can refuse it.
void* AllocateFrom(Allocator allocator, uint64_t size, std::size_t alignment);

// Resizes a live block within its own allocator (the malloc family and the growth
// heap; default alignment only). Null on failure, the block then unchanged.
void* ResizeWithin(void* block, uint64_t newSize);

// Returns a live block to its allocator.
void Release(void* block);

// Whether an attempt filter is installed (SetAllocAttemptFilter).
bool AttemptFilterInstalled();

// Drops a record of the arena block that starts at `block` (record_arena.cpp).
void ReleaseRecord(void* block);

}  // namespace orbenta::memory_detail
