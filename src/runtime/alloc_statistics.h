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

namespace memory_detail {

// The kinds of allocation that are counted apart.
enum CounterChannel : int { kGlobalChannel = 0, kModelChannel = 1, kCounterChannels = 2 };

// One thread's counts. Only the thread itself writes them, with plain loads
// and stores (no locked instruction on the allocation path); a reading sums
// the counts of every thread. Atomics, so that the reading thread's loads are
// no data race.
struct ThreadAllocationCounts {
  struct Channel {
    std::atomic<int64_t> allocations{0};
    std::atomic<int64_t> releases{0};
    std::atomic<int64_t> bytes{0};
  };
  Channel channels[kCounterChannels];
  ThreadAllocationCounts* previous = nullptr;  // the list of counting threads, guarded by its mutex
  ThreadAllocationCounts* next = nullptr;
  std::atomic<uint8_t> state{0};  // ThreadCountsState
};

enum ThreadCountsState : uint8_t { kCountsUnlisted = 0, kCountsListed = 1, kCountsRetired = 2 };

extern constinit thread_local ThreadAllocationCounts tAllocationCounts;

// Puts the calling thread's counts on the list (first count of a thread), or,
// once the thread is ending and its counts have been folded into the totals
// of ended threads, counts straight into those totals.
void CountUnlisted(CounterChannel channel, uint8_t isNew, int64_t size);

inline void Add(std::atomic<int64_t>& counter, int64_t amount) {
  counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// The counts of one channel: per thread while the thread runs, summed when read.
class AllocationCounter {
 public:
  constexpr explicit AllocationCounter(CounterChannel channel) : channel_(channel) {}

  void Count(uint8_t isNew, int64_t size) const {
    ThreadAllocationCounts& own = tAllocationCounts;
    if (own.state.load(std::memory_order_relaxed) != kCountsListed) {
      CountUnlisted(channel_, isNew, size);
      return;
    }
    ThreadAllocationCounts::Channel& counts = own.channels[channel_];
    if (isNew == 1) {
      Add(counts.allocations, 1);
    } else if (isNew == 0) {
      Add(counts.releases, 1);
    }
    if (size != 0) Add(counts.bytes, size);
  }

  AllocationStatistics Read() const;

 private:
  CounterChannel channel_;
};

}  // namespace memory_detail

// Counts one call of the global allocation functions: isNew 1 an allocation,
// 0 a release, any other value neither; size is added to the bytes in every case.
inline void CountGlobalAllocation(uint8_t isNew, int64_t size) {
  memory_detail::AllocationCounter(memory_detail::kGlobalChannel).Count(isNew, size);
}
AllocationStatistics GlobalAllocationStatistics();

}  // namespace orbenta
