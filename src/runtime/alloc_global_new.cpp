// The program's global allocation functions: every form of operator new and
// delete goes through the memory manager with the calling thread's strategy and
// is counted. This file is compiled into each program that links the engine
// (see src/CMakeLists.txt), not archived, so no program can miss it.

#include <cstddef>
#include <new>

#include "runtime/alloc_statistics.h"
#include "runtime/memory_manager.h"

namespace {

// The count follows the allocation, so when AllocateMemory throws, neither a call nor bytes are
// added. A successful request for 100 bytes adds 1 allocation and 100 bytes.
void* Allocate(std::size_t size) {
  void* block = orbenta::AllocateMemory(size, orbenta::kStrategyOfCaller);
  orbenta::CountGlobalAllocation(1, static_cast<int64_t>(size));
  return block;
}

// Counts the requested size without the alignment: 48 bytes aligned to 64 add 48.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  void* block = orbenta::AllocateAlignedMemory(size, static_cast<std::size_t>(alignment),
                                               orbenta::kStrategyOfCaller);
  orbenta::CountGlobalAllocation(1, static_cast<int64_t>(size));
  return block;
}

// No size is known here, so 0 goes to the byte count, which stays the total ever requested and
// does not drop on a release.
void Release(void* block) noexcept {
  orbenta::FreeMemory(block, orbenta::kStrategyOfCaller);
  orbenta::CountGlobalAllocation(0, 0);
}

}  // namespace

// The throwing forms let std::bad_alloc from Allocate pass to the caller. Single and array forms
// share one path and one count.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}

// Only std::bad_alloc becomes null; another exception would meet noexcept and end the program.
// Allocate does the counting, so nothing is counted again here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {  // exhausted: the nothrow form answers null
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// Goes through AllocateAligned directly, so the alignment is kept and the request is counted once.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Every delete form ends in Release, which passes on no size or alignment. FreeMemory must
// therefore take blocks from both AllocateMemory and AllocateAlignedMemory.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
// The language calls the nothrow forms when a constructor throws inside a `new (std::nothrow)`
// expression, so that block is given back and counted as released.
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
