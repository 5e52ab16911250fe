#pragma once

#include <cstdint>

namespace orbenta {

// Every size setting (stacks, memory limits) is an index into this table of 35
// sizes, 512 KiB at 0 up to 64 GiB at 34.
inline constexpr uint32_t kMemorySizeCount = 35;

// The size in bytes for an index, 0 for an index above 34. The index is taken
// as unsigned, so a negative one gives 0 too.
uint64_t MemorySizeByIndex(uint32_t index);

// Asks the system to hold the process's memory to the configured program memory
// size. Linux has no working-set limit to set: with emptyFirst the C heap's free
// pages go back to the system, and the answer is false, "could not be set".
bool TrimWorkingSet(bool emptyFirst);

// Called once per pass of the long calculations' outer loops. Every 1821st call
// (counted over all threads) hands free heap memory back to the system and
// flushes the C streams; the others only count.
void MemoryHousekeeping();
inline constexpr uint32_t kHousekeepingPeriod = 1821;

// The calls counted since the last housekeeping.
uint32_t MemoryHousekeepingCount();

}  // namespace orbenta
