#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orbenta::platform {

struct ProcessorTopology {
  int32_t packages = 1;
  int32_t cores = 1;
  int32_t logical = 1;
};

// The logical processors online, as the system counts them from its list of
// online processors (one file); at least 1. Where the kernel's CPU folder is
// shown it is the logical count of ReadProcessorTopology, which opens three
// files a processor.
int32_t OnlineProcessorCount();

// Counts packages (distinct physical_package_id), cores (distinct package and
// core_id pairs) and logical processors from the kernel's CPU folder. Each
// count is at least 1: where the folder is hidden (containers), the online
// processor count stands in.
ProcessorTopology ReadProcessorTopology(const std::filesystem::path& cpuFolder = "/sys/devices/system/cpu");

// The processor clock in MHz: the first "cpu MHz" line of /proc/cpuinfo, else
// the highest cpufreq frequency, else kFallbackClockMhz. Never 0.
inline constexpr uint32_t kFallbackClockMhz = 1000;
uint32_t ProcessorClockMhz();

// The "cpu MHz" value of a /proc/cpuinfo text, rounded; nullopt when absent.
std::optional<uint32_t> ParseCpuInfoMhz(std::string_view cpuinfo);

// User time of the own process in seconds; 0 when it cannot be read.
double ProcessUserCpuSeconds();

// Number of threads of a process (entries of /proc/<pid>/task); 0 when the
// process cannot be read.
int32_t CountThreadsOfProcess(uint32_t processId);

uint32_t CurrentProcessId();

// Processor time of the whole system since boot, from /proc/stat, in clock ticks.
struct SystemCpuTimes {
  uint64_t idle = 0;
  uint64_t total = 0;
};
std::optional<SystemCpuTimes> ReadSystemCpuTimes();

// The aggregate "cpu" line of a /proc/stat text.
std::optional<SystemCpuTimes> ParseProcStat(std::string_view stat);

}  // namespace orbenta::platform
