#pragma once

#include <atomic>
#include <cstdint>

namespace orbenta {

// Counts of allocation and release calls and the bytes asked for, since the start.
struct AllocationStatistics {
  int64_t allocations = 0;
  int64_t releases = 0;
  int64_t live = 0;   // allocations - releases
  int64_t bytes = 0;  // total of the requested sizes
};

// Counts one call of the global allocation functions: isNew 1 an allocation,
// 0 a release, any other value neither; size is added to the bytes in every case.
void CountGlobalAllocation(uint8_t isNew, int64_t size);
AllocationStatistics GlobalAllocationStatistics();

namespace memory_detail {

// Process-wide counters that every thread bumps on every allocation. Each thread
// counts into one of several cache-line-sized shards, so the threads do not fight
// over one line; a reading sums them.
class AllocationCounter {
 public:
  void Count(uint8_t isNew, int64_t size);
  AllocationStatistics Read() const;

 private:
  struct alignas(64) Shard {
    std::atomic<int64_t> allocations{0};
    std::atomic<int64_t> releases{0};
    std::atomic<int64_t> bytes{0};
  };
  static constexpr int kShards = 32;
  Shard shards_[kShards];
};

}  // namespace memory_detail
}  // namespace orbenta
