/*
 * Reads processor facts from /proc, /sys and system calls: topology, clock, processor times and
 * thread counts. Small helpers turn a file into text or a number and give nullopt for what cannot
 * be opened or parsed; the public readers then substitute a default or pass the nullopt on. The
 * two text parsers are apart from the file reading and work on text handed to them. No result is
 * cached: each call asks the system again.
 */
#include "platform/processor.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace orbenta::platform {
namespace {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first `most` bytes of a file, in one read: the system writes no more of
// a generated file (/proc/cpuinfo describes every processor) than is asked.
std::optional<std::string> ReadFileStart(const char* path, size_t most) {
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::nullopt;
  }
  std::string text(most, '\0');
  ssize_t got = -1;
  do {
    got = ::read(descriptor, text.data(), most);
  } while (got < 0 && errno == EINTR);
  ::close(descriptor);
  if (got < 0) {
    return std::nullopt;
  }
  text.resize(static_cast<size_t>(got));
  return text;
}

// Takes the leading number and ignores what follows, so the newline that ends such a file does no
// harm: "3\n" gives 3. Text without a number, or one too large for long long, gives nullopt.
std::optional<long long> ReadNumberFile(const std::filesystem::path& path) {
  std::optional<std::string> text = ReadSmallFile(path);
  if (!text) {
    return std::nullopt;
  }
  long long value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  while (begin < end && (*begin == ' ' || *begin == '\n')) {
    ++begin;
  }
  if (std::from_chars(begin, end, value).ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

// Accepts "cpu" followed by digits alone: "cpu12" passes, while "cpufreq" and "cpuidle", which
// stand in the same folder, do not.
bool IsCpuFolderName(const std::string& name) {
  if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) {
    return false;
  }
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

int32_t OnlineProcessorCount() {
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure; 1 then keeps the promised lower bound.
  return online > 0 ? static_cast<int32_t>(online) : 1;
}

ProcessorTopology ReadProcessorTopology(const std::filesystem::path& cpuFolder) {
  std::set<long long> packages;
  // A core_id is unique only within its package, so the pair is the key: two packages with cores 0
  // and 1 each give 4 cores, not 2.
  std::set<std::pair<long long, long long>> cores;
  int32_t logical = 0;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the fallback for a count of 0 takes over.
  for (const auto& entry : std::filesystem::directory_iterator(cpuFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!IsCpuFolderName(name)) {
      continue;
    }
    // An offline processor has "online" = 0; cpu0 often has no such file.
    if (std::optional<long long> online = ReadNumberFile(entry.path() / "online"); online && *online == 0) {
      continue;
    }
    const std::optional<long long> package = ReadNumberFile(entry.path() / "topology" / "physical_package_id");
    const std::optional<long long> core = ReadNumberFile(entry.path() / "topology" / "core_id");
    ++logical;
    const long long packageId = package.value_or(0);
    packages.insert(packageId);
    // Without a core_id the running count stands in. It was raised for this processor just before,
    // so processors that all lack the file count as one core each.
    cores.insert({packageId, core.value_or(logical)});
  }
  ProcessorTopology topology;
  if (logical == 0) {
    topology.logical = OnlineProcessorCount();
    topology.cores = topology.logical;
    topology.packages = 1;
    return topology;
  }
  topology.logical = logical;
  topology.cores = static_cast<int32_t>(cores.size());
  topology.packages = static_cast<int32_t>(packages.size());
  return topology;
}

std::optional<uint32_t> ParseCpuInfoMhz(std::string_view cpuinfo) {
  size_t start = 0;
  while (start < cpuinfo.size()) {
    size_t end = cpuinfo.find('\n', start);
    if (end == std::string_view::npos) {
      end = cpuinfo.size();
    }
    std::string_view line = cpuinfo.substr(start, end - start);
    // Moves on before the checks, so that each `continue` below goes to the next line.
    start = end + 1;
    if (line.compare(0, 7, "cpu MHz") != 0) {
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    double mhz = 0;
    // The range is checked before rounding: 0.5 is the least value that rounds up to 1, so 0 is
    // never returned, and the upper bound keeps the result within uint32_t. "2893.437" gives 2893;
    // a value out of range lets the search go on with the next line.
    if (std::from_chars(value.data(), value.data() + value.size(), mhz).ec == std::errc() && mhz >= 0.5 &&
        mhz < 1e7) {
      return static_cast<uint32_t>(std::lround(mhz));
    }
  }
  return std::nullopt;
}

uint32_t ProcessorClockMhz() {
  // The first processor's lines are enough: its "cpu MHz" line comes within its first few hundred
  // bytes, and the system formats as many processors' records as the read asks for, tens of
  // microseconds each.
  constexpr size_t kFirstProcessorBytes = 1024;
  if (std::optional<std::string> cpuinfo = ReadFileStart("/proc/cpuinfo", kFirstProcessorBytes)) {
    if (std::optional<uint32_t> mhz = ParseCpuInfoMhz(*cpuinfo)) {
      return *mhz;
    }
  }
  // cpufreq gives kHz.
  if (std::optional<long long> khz = ReadNumberFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
      khz && *khz >= 1000) {
    // At least 1000 kHz was required above, so the division cannot give 0; 3600000 becomes 3600.
    return static_cast<uint32_t>(*khz / 1000);
  }
  return kFallbackClockMhz;
}

double ProcessUserCpuSeconds() {
  struct rusage usage {};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) {
    return 0.0;
  }
  return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
}

int32_t CountThreadsOfProcess(uint32_t processId) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(processId) + "/task", error);
  if (error) {
    return 0;
  }
  int32_t count = 0;
  // Threads may end while they are being listed. This increment reports trouble through the error
  // code instead of throwing, and the count reached so far is returned.
  for (auto it = tasks; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) {
      break;
    }
    ++count;
  }
  return count;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

std::optional<SystemCpuTimes> ParseProcStat(std::string_view stat) {
  // The space tells the aggregate line from those of single processors, such as "cpu0".
  if (stat.compare(0, 4, "cpu ") != 0) {
    return std::nullopt;
  }
  // Without a newline find gives npos, and substr then stops at the end of the text.
  std::string_view line = stat.substr(4, stat.find('\n') - 4);
  // user nice system idle iowait irq softirq steal (guest times are inside user and nice)
  uint64_t fields[8] = {};
  int read = 0;
  const char* cursor = line.data();
  const char* end = line.data() + line.size();
  while (read < 8) {
    while (cursor < end && *cursor == ' ') {
      ++cursor;
    }
    auto [next, ec] = std::from_chars(cursor, end, fields[read]);
    if (ec != std::errc()) {
      break;
    }
    cursor = next;
    ++read;
  }
  // Four fields reach as far as idle, the least that is needed; fields absent after it stay 0 and
  // add nothing.
  if (read < 4) {
    return std::nullopt;
  }
  SystemCpuTimes times;
  // Waiting for input and output counts as idle. "cpu  100 0 50 800 50" gives idle 850 and total
  // 1000.
  times.idle = fields[3] + fields[4];
  for (int i = 0; i < read; ++i) {
    times.total += fields[i];
  }
  return times;
}

std::optional<SystemCpuTimes> ReadSystemCpuTimes() {
  std::optional<std::string> stat = ReadSmallFile("/proc/stat");
  if (!stat) {
    return std::nullopt;
  }
  return ParseProcStat(*stat);
}

}  // namespace orbenta::platform
