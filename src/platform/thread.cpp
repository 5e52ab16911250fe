#include "platform/thread.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/process_end.h"
#include "platform/thread_id.h"

namespace orbenta::platform {
namespace {

size_t PageSize() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

size_t RoundUpToPages(size_t bytes) {
  const size_t page = PageSize();
  if (bytes > SIZE_MAX - page) {
    return SIZE_MAX / page * page;
  }
  return (bytes + page - 1) / page * page;
}

size_t DefaultStackBytes() {
  pthread_attr_t attributes;
  size_t bytes = 8 * 1024 * 1024;
  if (::pthread_attr_init(&attributes) == 0) {
    ::pthread_attr_getstacksize(&attributes, &bytes);
    ::pthread_attr_destroy(&attributes);
  }
  return bytes;
}

// The calling thread's signal mask with the handled signals added: the mask a thread it starts
// begins with.
sigset_t MaskWithHandledSignalsBlocked() {
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  const sigset_t handled = HandledSignals();
  ::sigorset(&mask, &mask, &handled);
  return mask;
}

std::string ErrorText(int code) {
  char buffer[256] = {};
  // GNU strerror_r returns the text, which may or may not be in buffer.
  return ::strerror_r(code, buffer, sizeof(buffer));
}

}  // namespace

// What Start hands the new thread. Both hold it: the new thread reports its
// id through it and may still be notifying when Start has seen the id and
// returned, so the record goes with the last holder.
struct Thread::Launch {
  std::function<void()> body;
  // The new thread's id, 0 until it runs. Id sleeps until it is set: a wait that spins and
  // yields first gives the processor away for whole time slices on a busy machine.
  std::mutex mutex;
  std::condition_variable started;
  uint32_t id = 0;
};

void* Thread::Run(void* argument) {
  std::shared_ptr<Launch> launch;
  {
    std::unique_ptr<std::shared_ptr<Launch>> handed(static_cast<std::shared_ptr<Launch>*>(argument));
    launch = std::move(*handed);
  }
  std::function<void()> body = std::move(launch->body);
  {
    std::lock_guard lock(launch->mutex);
    launch->id = CurrentThreadId();
  }
  launch->started.notify_one();
  launch.reset();
  body();
  return nullptr;
}

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body, size_t stackBytes) {
  if (started_) {
    startError_ = "the thread is already running";
    return false;
  }
  startError_.clear();
  const size_t asked = stackBytes == 0 ? DefaultStackBytes() : stackBytes;
  // A refused size is halved, but never below the default (or the request, when smaller).
  const size_t fallbackFloor = RoundUpToPages(std::max(kMinimumStackBytes, std::min(DefaultStackBytes(), asked)));
  size_t size = RoundUpToPages(std::max(asked, kMinimumStackBytes));

  auto launch = std::make_shared<Launch>();
  launch->body = std::move(body);
  // The new thread is given its mask at its creation: the starter's own mask is not touched.
  const sigset_t startMask = MaskWithHandledSignalsBlocked();
  int result = 0;
  for (;;) {
    pthread_attr_t attributes;
    result = ::pthread_attr_init(&attributes);
    if (result != 0) {
      break;
    }
    result = ::pthread_attr_setstacksize(&attributes, size);
    if (result == 0) result = ::pthread_attr_setsigmask_np(&attributes, &startMask);
    if (result == 0) {
      // The new thread takes over this holder; a thread that never started leaves it here.
      auto handed = std::make_unique<std::shared_ptr<Launch>>(launch);
      result = ::pthread_create(&handle_, &attributes, &Thread::Run, handed.get());
      if (result == 0) handed.release();
    }
    ::pthread_attr_destroy(&attributes);
    const bool sizeRefused = result == EINVAL || result == EAGAIN || result == ENOMEM;
    if (result == 0 || !sizeRefused || size <= fallbackFloor) {
      break;
    }
    size = RoundUpToPages(std::max(size / 2, fallbackFloor));
  }
  if (result != 0) {
    startError_ = "cannot start a thread with a stack of " + std::to_string(size) + " bytes: " + ErrorText(result);
    return false;
  }
  started_ = true;
  stackBytes_ = size;
  id_ = 0;
  // Its id is waited for only when asked: a starter that never asks goes on at once.
  launch_ = std::move(launch);
  return true;
}

uint32_t Thread::Id() const {
  if (id_ == 0 && launch_) {
    std::unique_lock lock(launch_->mutex);
    launch_->started.wait(lock, [&] { return launch_->id != 0; });
    id_ = launch_->id;
    lock.unlock();
    launch_.reset();
  }
  return id_;
}

bool Thread::TryJoin() {
  if (!started_) return true;
  if (::pthread_tryjoin_np(handle_, nullptr) != 0) return false;
  started_ = false;
  KeepId();
  return true;
}

void Thread::Join() {
  if (!started_) {
    return;
  }
  ::pthread_join(handle_, nullptr);
  started_ = false;
  KeepId();
}

void Thread::KeepId() {
  // An ended thread took its id before its body ran.
  if (!launch_) return;
  {
    std::lock_guard lock(launch_->mutex);
    id_ = launch_->id;
  }
  launch_.reset();
}

namespace {

// The positive number in a file of /proc/sys; none when it cannot be read. One read of a few
// bytes: a stream would set up the locales for two numbers at every start.
std::optional<int64_t> SystemNumber(const char* path) {
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  char text[32];
  ssize_t got = -1;
  do {
    got = ::read(descriptor, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  ::close(descriptor);
  if (got <= 0) return std::nullopt;
  const char* begin = text;
  const char* end = text + got;
  while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n')) ++begin;
  int64_t value = 0;
  if (std::from_chars(begin, end, value).ec != std::errc() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

int64_t SystemThreadLimit() {
  int64_t limit = std::numeric_limits<int64_t>::max();
  rlimit processes{};
  if (::getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY) {
    limit = std::min(limit, static_cast<int64_t>(processes.rlim_cur));
  }
  if (const std::optional<int64_t> threads = SystemNumber("/proc/sys/kernel/threads-max")) {
    limit = std::min(limit, *threads);
  }
  if (const std::optional<int64_t> maps = SystemNumber("/proc/sys/vm/max_map_count")) {
    limit = std::min(limit, *maps / 2);
  }
  return limit;
}

}  // namespace orbenta::platform
