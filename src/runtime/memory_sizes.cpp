/*
 * Looks up sizes in a fixed table and, through one counter shared by all threads, picks the call
 * that flushes the C streams and then releases free heap memory.
 */
#include "runtime/memory_sizes.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "platform/memory_status.h"

namespace orbenta {
namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr uint64_t kGiB = 1024 * kMiB;

// In 3 * kGiB / 2 the product comes first, giving 1.5 GiB; 3 / 2 alone would truncate to 1.
constexpr std::array<uint64_t, kMemorySizeCount> kMemorySizes = {
    512 * kKiB, 1 * kMiB,   2 * kMiB,   4 * kMiB,   8 * kMiB,   16 * kMiB,  32 * kMiB,
    48 * kMiB,  64 * kMiB,  92 * kMiB,  128 * kMiB, 192 * kMiB, 256 * kMiB, 384 * kMiB,
    512 * kMiB, 768 * kMiB, 1 * kGiB,   3 * kGiB / 2, 2 * kGiB, 3 * kGiB,   4 * kGiB,
    6 * kGiB,   8 * kGiB,   10 * kGiB,  12 * kGiB,  14 * kGiB,  16 * kGiB,  20 * kGiB,
    24 * kGiB,  28 * kGiB,  32 * kGiB,  40 * kGiB,  48 * kGiB,  56 * kGiB,  64 * kGiB,
};

constinit std::atomic<uint32_t> gHousekeepingCalls{0};

}  // namespace

uint64_t MemorySizeByIndex(uint32_t index) {
  return index < kMemorySizes.size() ? kMemorySizes[index] : 0;
}

bool TrimWorkingSet(bool emptyFirst) {
  if (emptyFirst) platform::ReleaseFreeHeapMemory();
  return false;
}

void MemoryHousekeeping() {
  // The thread whose call makes the count reach the period does the work and
  // starts the count again; calls of other threads meanwhile count on.
  if (gHousekeepingCalls.fetch_add(1, std::memory_order_relaxed) + 1 != kHousekeepingPeriod) return;
  // Null flushes every open output stream.
  std::fflush(nullptr);
  TrimWorkingSet(true);
  // Subtracting rather than storing 0 keeps calls counted during the work: with 5 of them, 1826
  // becomes 5.
  gHousekeepingCalls.fetch_sub(kHousekeepingPeriod, std::memory_order_relaxed);
}

// Can read 1821 or more while that work is still running.
uint32_t MemoryHousekeepingCount() { return gHousekeepingCalls.load(std::memory_order_relaxed); }

}  // namespace orbenta
