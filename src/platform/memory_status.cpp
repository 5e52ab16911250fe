#include "platform/memory_status.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>

namespace orbenta::platform {
namespace {

// These readers run where allocating is unwelcome (the memory manager's
// failure paths), so the files are read into a buffer on the stack.
constexpr std::size_t kProcTextMax = 16 * 1024;

// The user address space of a 48-bit virtual-address machine.
constexpr uint64_t kDefaultAddressSpace = uint64_t{1} << 47;

constexpr uint64_t kHugePageSize = 2 * 1024 * 1024;

std::size_t ReadProcFile(const char* path, char* buffer, std::size_t capacity) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t used = 0;
  while (used < capacity) {
    const ssize_t got = ::read(fd, buffer + used, capacity - used);
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return used;
}

// The number after "name" on the line that starts with it, times 1024 when the line says "kB".
bool FindField(std::string_view text, std::string_view name, uint64_t& bytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, name.size()) != name) continue;
    std::string_view rest = line.substr(name.size());
    const std::size_t digits = rest.find_first_of("0123456789");
    if (digits == std::string_view::npos) return false;
    rest.remove_prefix(digits);
    uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc()) return false;
    const std::string_view unit = std::string_view(ptr, rest.data() + rest.size() - ptr);
    if (unit.find("kB") != std::string_view::npos) value *= 1024;
    bytes = value;
    return true;
  }
  return false;
}

uint64_t StatusField(std::string_view name) {
  char buffer[kProcTextMax];
  const std::size_t size = ReadProcFile("/proc/self/status", buffer, sizeof buffer);
  return ParseStatusBytes(std::string_view(buffer, size), name);
}

}  // namespace

MemoryStatus ParseMemInfo(std::string_view text) {
  MemoryStatus status;
  uint64_t swapTotal = 0;
  uint64_t swapFree = 0;
  FindField(text, "MemTotal:", status.totalPhysical);
  if (!FindField(text, "MemAvailable:", status.availablePhysical)) {
    // Kernels before 3.14 lack MemAvailable; free memory is the nearest they report.
    FindField(text, "MemFree:", status.availablePhysical);
  }
  FindField(text, "SwapTotal:", swapTotal);
  FindField(text, "SwapFree:", swapFree);
  if (status.availablePhysical > status.totalPhysical) status.availablePhysical = status.totalPhysical;
  status.totalPageFile = status.totalPhysical + swapTotal;
  status.availablePageFile = status.availablePhysical + swapFree;
  if (status.totalPhysical > 0) {
    status.loadPercent = static_cast<uint32_t>(
        (status.totalPhysical - status.availablePhysical) * 100 / status.totalPhysical);
  }
  return status;
}

uint64_t ParseStatusBytes(std::string_view text, std::string_view name) {
  uint64_t bytes = 0;
  return FindField(text, name, bytes) ? bytes : 0;
}

namespace {

MemoryStatus PhysicalMemoryStatus() {
  char buffer[kProcTextMax];
  const std::size_t size = ReadProcFile("/proc/meminfo", buffer, sizeof buffer);
  return ParseMemInfo(std::string_view(buffer, size));
}

}  // namespace

uint64_t AvailablePhysicalMemory() { return PhysicalMemoryStatus().availablePhysical; }

MemoryStatus QueryMemoryStatus() {
  MemoryStatus status = PhysicalMemoryStatus();

  status.totalVirtual = kDefaultAddressSpace;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    status.totalVirtual = limit.rlim_cur;
  }
  const uint64_t used = StatusField("VmSize:");
  status.availableVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
  return status;
}

uint64_t PeakResidentBytes() { return StatusField("VmHWM:"); }

uint64_t ResidentBytes() { return StatusField("VmRSS:"); }

uint64_t PageSize() {
  static const uint64_t size = [] {
    const long value = ::sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<uint64_t>(value) : uint64_t{4096};
  }();
  return size;
}

void* MapPages(uint64_t size) {
  if (size == 0) return nullptr;
  void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  if (size >= kHugePageSize) ::madvise(pages, size, MADV_HUGEPAGE);  // advice only; failure is harmless
  return pages;
}

void UnmapPages(void* pages, uint64_t size) {
  if (pages != nullptr && size != 0) ::munmap(pages, size);
}

bool ReleaseFreeHeapMemory() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers serve every allocation from a heap of their own; the C
  // library's trim would walk arenas that were never set up and crash.
  return false;
#else
  return ::malloc_trim(0) == 1;
#endif
}

}  // namespace orbenta::platform
