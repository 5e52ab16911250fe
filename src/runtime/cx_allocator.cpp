/*
 * Backs the class-level new and delete of the model classes with the memory manager or, through
 * NewRecord, with a record arena, and books allocations and releases on one shared counter that
 * Statistics reads back.
 */
#include "runtime/cx_allocator.h"

#include "runtime/memory_manager.h"
#include "runtime/record_arena.h"

namespace orbenta {
namespace {
constexpr memory_detail::AllocationCounter kModelCounter(memory_detail::kModelChannel);
}  // namespace

void* CXAllocator::operator new(std::size_t size) {
  void* block = AllocateMemory(size, kStrategyOfCaller);
  CountAllocation(1, static_cast<int64_t>(size));
  return block;
}

void* CXAllocator::NewRecord(std::size_t size) {
  void* block = AllocateRecord(size);
  // The fallback counts the block itself, so returning straight away keeps it from being counted
  // twice.
  if (block == nullptr) return operator new(size);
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
  // The size of the block is not known here, so 0 is passed: the release is counted and the byte
  // total stays as it was.
  CountAllocation(0, 0);
}

void CXAllocator::operator delete[](void* block) noexcept {
  FreeMemory(block, kStrategyOfCaller);
  CountAllocation(0, 0);
}

void CXAllocator::CountAllocation(uint8_t isNew, int64_t size) { kModelCounter.Count(isNew, size); }

AllocationStatistics CXAllocator::Statistics() { return kModelCounter.Read(); }

}  // namespace orbenta
