#pragma once

#include <cstdint>

namespace orbenta {

// Grows (or shrinks) a buffer like realloc, moving it along a chain of
// allocators when the one that holds it cannot serve the new size: the run-time
// heap, the process heap, the growth heap (200 MiB), local memory, global
// memory, virtual memory. A buffer never moves back down the chain. A moved
// buffer starts with the old contents and is zero after them.
//
// block is null (a new buffer) or a block of the memory manager; the state
// travels with each buffer, so buffers grow independently of each other. Every
// retry is bounded. When no allocator can serve, the new-handler reports the
// size and the answer is null; the old buffer is then untouched and still the
// caller's. The buffers are released with FreeMemory.
void* ReallocWithFallback(void* block, uint64_t newSize);

}  // namespace orbenta
