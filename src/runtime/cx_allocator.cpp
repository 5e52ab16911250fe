#include "runtime/cx_allocator.h"

#include "runtime/memory_manager.h"

namespace orbenta {
namespace {
constinit memory_detail::AllocationCounter gModelCounter;
}  // namespace

void* CXAllocator::operator new(std::size_t size) {
  void* block = AllocateMemory(size, kStrategyOfCaller);
  CountAllocation(1, static_cast<int64_t>(size));
  return block;
}

void* CXAllocator::operator new[](std::size_t size) {
  void* block = AllocateMemory(size, kStrategyOfCaller);
  CountAllocation(1, static_cast<int64_t>(size));
  return block;
}

void CXAllocator::operator delete(void* block) noexcept {
  FreeMemory(block, kStrategyOfCaller);
  CountAllocation(0, 0);
}

void CXAllocator::operator delete[](void* block) noexcept {
  FreeMemory(block, kStrategyOfCaller);
  CountAllocation(0, 0);
}

void CXAllocator::CountAllocation(uint8_t isNew, int64_t size) { gModelCounter.Count(isNew, size); }

AllocationStatistics CXAllocator::Statistics() { return gModelCounter.Read(); }

}  // namespace orbenta
