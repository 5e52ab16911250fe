#include "runtime/alloc_statistics.h"

#include <mutex>

#include "platform/thread_end.h"

namespace orbenta {
namespace memory_detail {

constinit thread_local ThreadAllocationCounts tAllocationCounts;

namespace {

// The threads that count, and the counts of threads that have ended. Nothing
// here allocates through global new: the list is made of the threads' own
// records, and the allocation functions call in here.
constinit std::mutex gListMutex;
constinit ThreadAllocationCounts* gListHead = nullptr;  // guarded by gListMutex
constinit bool gKeyMade = false;                        // guarded by gListMutex
platform::ThreadEndCall gEnd;                           // made once under gListMutex

struct EndedTotals {
  std::atomic<int64_t> allocations{0};
  std::atomic<int64_t> releases{0};
  std::atomic<int64_t> bytes{0};
};
constinit EndedTotals gEnded[kCounterChannels];

void AddToEnded(CounterChannel channel, int64_t allocations, int64_t releases, int64_t bytes) {
  gEnded[channel].allocations.fetch_add(allocations, std::memory_order_relaxed);
  gEnded[channel].releases.fetch_add(releases, std::memory_order_relaxed);
  gEnded[channel].bytes.fetch_add(bytes, std::memory_order_relaxed);
}

// Runs when a listed thread ends: its counts join the totals of ended threads
// and it leaves the list, so no reader touches its record afterwards.
void RetireThreadCounts(void* record) {
  auto* counts = static_cast<ThreadAllocationCounts*>(record);
  const std::lock_guard<std::mutex> hold(gListMutex);
  for (int channel = 0; channel < kCounterChannels; ++channel) {
    const ThreadAllocationCounts::Channel& own = counts->channels[channel];
    AddToEnded(static_cast<CounterChannel>(channel), own.allocations.load(std::memory_order_relaxed),
               own.releases.load(std::memory_order_relaxed), own.bytes.load(std::memory_order_relaxed));
  }
  if (counts->previous != nullptr) counts->previous->next = counts->next;
  if (counts->next != nullptr) counts->next->previous = counts->previous;
  if (gListHead == counts) gListHead = counts->next;
  counts->previous = counts->next = nullptr;
  counts->state.store(kCountsRetired, std::memory_order_relaxed);
}

// Lists the calling thread's counts; false when the system cannot tell us
// when the thread ends (its counts then go to the totals of ended threads).
bool ListCallingThread() {
  ThreadAllocationCounts& own = tAllocationCounts;
  const std::lock_guard<std::mutex> hold(gListMutex);
  if (!gKeyMade) {
    if (!gEnd.Create(&RetireThreadCounts)) return false;
    gKeyMade = true;
  }
  if (!gEnd.Arm(&own)) return false;
  own.next = gListHead;
  if (gListHead != nullptr) gListHead->previous = &own;
  gListHead = &own;
  own.state.store(kCountsListed, std::memory_order_relaxed);
  return true;
}

}  // namespace

void CountUnlisted(CounterChannel channel, uint8_t isNew, int64_t size) {
  ThreadAllocationCounts& own = tAllocationCounts;
  if (own.state.load(std::memory_order_relaxed) == kCountsUnlisted && !ListCallingThread()) {
    own.state.store(kCountsRetired, std::memory_order_relaxed);
  }
  if (own.state.load(std::memory_order_relaxed) == kCountsListed) {
    AllocationCounter(channel).Count(isNew, size);
    return;
  }
  AddToEnded(channel, isNew == 1 ? 1 : 0, isNew == 0 ? 1 : 0, size);
}

AllocationStatistics AllocationCounter::Read() const {
  AllocationStatistics sum;
  const std::lock_guard<std::mutex> hold(gListMutex);
  sum.allocations = gEnded[channel_].allocations.load(std::memory_order_relaxed);
  sum.releases = gEnded[channel_].releases.load(std::memory_order_relaxed);
  sum.bytes = gEnded[channel_].bytes.load(std::memory_order_relaxed);
  for (const ThreadAllocationCounts* counts = gListHead; counts != nullptr; counts = counts->next) {
    const ThreadAllocationCounts::Channel& own = counts->channels[channel_];
    sum.allocations += own.allocations.load(std::memory_order_relaxed);
    sum.releases += own.releases.load(std::memory_order_relaxed);
    sum.bytes += own.bytes.load(std::memory_order_relaxed);
  }
  sum.live = sum.allocations - sum.releases;
  return sum;
}

}  // namespace memory_detail

AllocationStatistics GlobalAllocationStatistics() {
  return memory_detail::AllocationCounter(memory_detail::kGlobalChannel).Read();
}

}  // namespace orbenta
