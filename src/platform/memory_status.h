#pragma once

#include <cstdint>
#include <string_view>

namespace orbenta::platform {

// What the machine and this process have in memory, in bytes.
struct MemoryStatus {
  uint32_t loadPercent = 0;          // share of physical memory in use
  uint64_t totalPhysical = 0;        // MemTotal
  uint64_t availablePhysical = 0;    // MemAvailable: what can be had without swapping
  uint64_t totalPageFile = 0;        // physical memory plus swap
  uint64_t availablePageFile = 0;    // available physical memory plus free swap
  uint64_t totalVirtual = 0;         // the process's address space (its limit, if one is set)
  uint64_t availableVirtual = 0;     // address space this process has not taken yet
};

// Reads /proc/meminfo and the process's own size. Fields that cannot be read stay 0.
MemoryStatus QueryMemoryStatus();

// Only the physical memory available (MemAvailable), from /proc/meminfo alone; 0 when it cannot
// be read.
uint64_t AvailablePhysicalMemory();

// The physical and swap fields from the text of /proc/meminfo ("MemTotal:  16318412 kB" lines).
MemoryStatus ParseMemInfo(std::string_view text);

// A "Name:   1234 kB" field of /proc/self/status-like text, in bytes; 0 when absent.
uint64_t ParseStatusBytes(std::string_view text, std::string_view name);

// The peak resident size of this process (VmHWM), and the current one (VmRSS).
uint64_t PeakResidentBytes();
uint64_t ResidentBytes();

// The size of a memory page.
uint64_t PageSize();

// Fresh zero-filled read-write pages of at least size bytes straight from the kernel, or nullptr.
// Sizes of a huge page and more are offered to transparent huge pages.
void* MapPages(uint64_t size);
void UnmapPages(void* pages, uint64_t size);

// Hands the C heap's free memory back to the system; true when some was released.
bool ReleaseFreeHeapMemory();

}  // namespace orbenta::platform
