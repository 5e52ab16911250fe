#include "support/thread_waits.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace orbenta::test {
namespace {

// The whole of a small /proc file, or "" when it cannot be read (the thread has ended).
std::string ReadProcFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[1024];
  ssize_t size = 0;
  while ((size = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(size));
  ::close(fd);
  return text;
}

struct Sleep {
  std::string call;   // the system call it sleeps in and its first argument
  long sleeps = 0;    // how often it has gone to sleep so far
};

// How the thread sleeps now: nothing when it is not asleep in a wait.
std::optional<Sleep> FutexSleep(const std::string& task, const std::string& stat) {
  const size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) return std::nullopt;
  const char state = stat[nameEnd + 2];
  if (state != 'S' && state != 'D') return std::nullopt;
  // "NUMBER ARG1 ARG2 ...": the system call it sleeps in and its arguments.
  const std::string call = ReadProcFile(task + "/syscall");
  char* end = nullptr;
  const long number = std::strtol(call.c_str(), &end, 10);
  if (end == call.c_str() || (number != SYS_futex && number != SYS_clock_nanosleep && number != SYS_nanosleep)) {
    return std::nullopt;
  }
  const size_t first = call.find(' ');
  if (first == std::string::npos) return std::nullopt;
  Sleep sleep;
  sleep.call = call.substr(0, call.find(' ', first + 1));
  const std::string status = ReadProcFile(task + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  const size_t at = status.find("\n" + key);
  if (at != std::string::npos) sleep.sleeps = std::strtol(status.c_str() + at + 1 + key.size(), nullptr, 10);
  return sleep;
}

}  // namespace

bool WaitUntilThreadSleeps(uint32_t threadId, int rounds, std::chrono::milliseconds patience) {
  const std::string task = "/proc/self/task/" + std::to_string(threadId);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::optional<long> firstSleeps;
  std::optional<Sleep> before;
  for (;;) {
    const std::string stat = ReadProcFile(task + "/stat");
    if (stat.empty()) return false;  // the thread has ended
    const std::optional<Sleep> now = FutexSleep(task, stat);
    if (now && !firstSleeps) firstSleeps = now->sleeps;
    // Asleep in the same wait at two looks a little apart, not in a short wait on its way.
    if (now && before && now->call == before->call && now->sleeps == before->sleeps &&
        now->sleeps >= *firstSleeps + rounds) {
      return true;
    }
    before = now;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace orbenta::test
