#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/alloc_statistics.h"

namespace orbenta {

// The empty base of the model classes (numbers, digit arrays, script values,
// expression and interpreter records). Their objects and arrays are allocated
// through the memory manager with the calling thread's strategy and counted
// apart from the global allocations. No data, no virtual functions.
class CXAllocator {
 public:
  CXAllocator() = default;

  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  // operator new of the classes whose objects live as long as a script's
  // statements: from the calling thread's record arena while one is in place
  // (runtime/record_arena.h), else as operator new.
  static void* NewRecord(std::size_t size);
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;

  // Class-level new hides the global placement forms; these bring them back.
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void* operator new[](std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
  static void operator delete[](void*, void*) noexcept {}

  // isNew 1 counts an allocation, 0 a release, any other value neither; size is
  // added to the bytes in every case.
  static void CountAllocation(uint8_t isNew, int64_t size);
  static AllocationStatistics Statistics();
};

}  // namespace orbenta
