#include "runtime/alloc_statistics.h"

#include "platform/thread_id.h"

namespace orbenta {
namespace memory_detail {

void AllocationCounter::Count(uint8_t isNew, int64_t size) {
  Shard& shard = shards_[platform::CurrentThreadId() % kShards];
  if (isNew == 1) {
    shard.allocations.fetch_add(1, std::memory_order_relaxed);
  } else if (isNew == 0) {
    shard.releases.fetch_add(1, std::memory_order_relaxed);
  }
  if (size != 0) shard.bytes.fetch_add(size, std::memory_order_relaxed);
}

AllocationStatistics AllocationCounter::Read() const {
  AllocationStatistics sum;
  for (const Shard& shard : shards_) {
    sum.allocations += shard.allocations.load(std::memory_order_relaxed);
    sum.releases += shard.releases.load(std::memory_order_relaxed);
    sum.bytes += shard.bytes.load(std::memory_order_relaxed);
  }
  sum.live = sum.allocations - sum.releases;
  return sum;
}

}  // namespace memory_detail

namespace {
constinit memory_detail::AllocationCounter gGlobalCounter;
}  // namespace

void CountGlobalAllocation(uint8_t isNew, int64_t size) { gGlobalCounter.Count(isNew, size); }

AllocationStatistics GlobalAllocationStatistics() { return gGlobalCounter.Read(); }

}  // namespace orbenta
