#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "runtime/alloc_strategy.h"

namespace orbenta {

// Thrown when every allocation strategy has failed. It is a std::bad_alloc, so
// standard-library and Qt code that expects allocation failure catches it too.
class badmemory_alloc : public std::bad_alloc {
 public:
  const char* what() const noexcept override;  // "Unknown exception"
};

// Memory ran out inside one operation of a calculation: what() names the
// operation and the script line ("out of memory in a power, line 3"). It
// passes every layer as the bad_alloc it is, so the run ends with it.
class OperationOutOfMemory : public badmemory_alloc {
 public:
  explicit OperationOutOfMemory(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// A block of at least size bytes, aligned for any object, never null. A strategy
// of 0 takes the calling thread's strategy from the process's registry; a call
// that ends up without one starts at the fallback level. A failed attempt falls
// back to the following strategies in the order 1..6; when all have failed the
// call throws badmemory_alloc.
//
// Every block records the allocator that really served it, so FreeMemory returns
// it there whatever strategy the caller names.
void* AllocateMemory(uint64_t size, AllocStrategy strategy = kStrategyOfCaller);

// As AllocateMemory, for alignments above the default (a power of two).
void* AllocateAlignedMemory(uint64_t size, std::size_t alignment,
                            AllocStrategy strategy = kStrategyOfCaller);

// Returns a block from AllocateMemory, AllocateAlignedMemory or ReallocWithFallback
// to the allocator that served it. Null and pointers that fail IsValidPointer are
// ignored, and so is a pointer whose header lacks the manager's tag (the header
// is read, so only pointers to memory of the process may be passed). Always true.
bool FreeMemory(void* block, AllocStrategy strategy = kStrategyOfCaller);

// The index (0 for strategy 1 .. 6 past strategy 6) at which allocations without
// a strategy start. It rises with their failures and drops to 0 on any success.
int GetAllocFallbackLevel();

// Called after a failed attempt at the process heap or at virtual memory. A
// process's working set cannot be raised on Linux; the nearest help is giving the
// C heap's free pages back to the system so that fresh mappings can succeed.
// True when some memory was released.
bool GrowWorkingSet();

// The allocator that served a block: the strategy 1..6, 7 for the growth heap of
// ReallocWithFallback, 8 for a record arena (record_arena.h); 0 for null or a
// pointer that is not such a block.
int AllocatedBlockStrategy(const void* block);

// The bytes a block can hold (at least what was asked); 0 when it is not a block.
uint64_t AllocatedBlockSize(const void* block);

// Bytes held from the private heap (strategy 3), from virtual memory (6) and from
// the growth heap (7), for watching that fallback blocks go back where they came from.
uint64_t PrivateHeapBytes();
uint64_t VirtualMemoryBytes();
uint64_t GrowthHeapBytes();

// Whether a block of `bytes` may be asked for now. Blocks of kLargeBlockBytes
// and more must fit the memory the machine has available (physical memory not
// in use and free swap, within the process's address-space limit): the system
// grants far more than it has and ends the process once the block is filled,
// so a request beyond what is there is refused before it is made.
inline constexpr uint64_t kLargeBlockBytes = 64ull << 20;
bool MemoryAvailableFor(uint64_t bytes);

// Tests simulate exhausted allocators with a filter that can refuse an attempt:
// it receives the allocator (1..7 as above; 0 for the question of
// MemoryAvailableFor) and the requested size and returns true to make the
// attempt fail. Null removes it.
using AllocAttemptFilter = bool (*)(int allocator, uint64_t size);
void SetAllocAttemptFilter(AllocAttemptFilter filter);

// Reports a failed allocation of size bytes ("Allocation false. Bad alloc size: N")
// on standard error and answers 0: the allocation is not retried.
int NewHandler(std::size_t size);

// Makes the C++ new-handler throw badmemory_alloc, so that the standard operator
// new (in builds without the replacement) fails the same way and never retries
// without end.
void InstallNewHandler();

}  // namespace orbenta
