/*
 * Starts and controls child processes, gives parent and child a memory block and a one-byte
 * message channel to share, and measures the processor time they use. A descriptor passed to
 * ChildProcess::Start appears in the child from number 3 upward, where Adopt can wrap it again as
 * a SharedMemory or a ChannelEnd. The classes own their descriptors: moving hands them over,
 * destruction closes them, and destroying a ChildProcess kills and reaps the child. System calls
 * that set these up report failure by throwing std::system_error, while messages, waits and
 * signals answer by return value or not at all.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace orbenta::platform {

namespace {

// The error comes in as a value, so a caller can save errno before cleanup calls overwrite it.
[[noreturn]] void ThrowSystemError(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// The first descriptor the child finds what was passed on.
constexpr int kPassedDescriptor = 3;

// A pid descriptor becomes readable when the process ends, which lets WaitFor sleep in poll. The
// answer -1 is no failure of the start: WaitFor then looks at short intervals instead.
int OpenPidDescriptor(pid_t pid) noexcept {
#ifdef SYS_pidfd_open
  const long descriptor = syscall(SYS_pidfd_open, pid, 0);
  if (descriptor >= 0) {
    fcntl(static_cast<int>(descriptor), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(descriptor);
  }
#else
  (void)pid;
#endif
  return -1;
}

}  // namespace

// ---- SharedMemory ----------------------------------------------------------------------------------

SharedMemory::~SharedMemory() {
  Unmap();
  if (descriptor_ >= 0) close(descriptor_);
}

// The source is left with -1, null and 0, so its destructor neither unmaps nor closes what moved
// here.
SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      address_(std::exchange(other.address_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    Unmap();
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    address_ = std::exchange(other.address_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SharedMemory SharedMemory::Create(const char* name, std::size_t bytes) {
  SharedMemory block;
  block.descriptor_ = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (block.descriptor_ < 0) ThrowSystemError(errno, "memfd_create");
  // The size has to be set before the seals below. Growing stays possible afterwards, since no
  // seal against growth is added.
  block.Resize(bytes);
  // A page of a mapping beyond the block's end would be a signal on touch:
  // nobody may shrink the block (another process of the user reaches it
  // through /proc), nor seal it further.
  if (fcntl(block.descriptor_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) ThrowSystemError(errno, "F_ADD_SEALS");
  return block;
}

// Takes ownership of the descriptor at once: if the mapping throws, the block's destructor closes
// it. The size comes from the descriptor itself, so the other side need not send it.
SharedMemory SharedMemory::Adopt(int descriptor) {
  SharedMemory block;
  block.descriptor_ = descriptor;
  block.Remap();
  return block;
}

// Pointers into the old mapping are invalid afterwards, even when the size is the same. If a step
// fails the block stays unmapped with size 0. On a block from Create, a smaller size is refused by
// the shrink seal; DropPagesBeyond gives memory back there. Another process sees the growth only
// after its own Remap.
void SharedMemory::Resize(std::size_t bytes) {
  Unmap();
  if (ftruncate(descriptor_, static_cast<off_t>(bytes)) != 0) ThrowSystemError(errno, "ftruncate");
  Map(bytes);
}

void SharedMemory::DropPagesBeyond(std::size_t bytes) {
  if (bytes >= size_) return;
  const off_t from = static_cast<off_t>(bytes);
  // Punching a hole frees the memory but keeps size and mapping, so touching the range later reads
  // zeros instead of raising a signal. With size_ 12288 and bytes 4096, the 8192 bytes from offset
  // 4096 are dropped, for every process that shares the block.
  if (fallocate(descriptor_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, static_cast<off_t>(size_) - from) != 0) {
    ThrowSystemError(errno, "fallocate");
  }
}

void SharedMemory::Remap() {
  struct stat status {};
  if (fstat(descriptor_, &status) != 0) ThrowSystemError(errno, "fstat");
  const auto bytes = static_cast<std::size_t>(status.st_size);
  // An unchanged size keeps the mapping, and with it the pointers callers hold into it.
  if (address_ != nullptr && bytes == size_) return;
  Unmap();
  Map(bytes);
}

void SharedMemory::Unmap() noexcept {
  if (address_ != nullptr) munmap(address_, size_);
  address_ = nullptr;
  size_ = 0;
}

void SharedMemory::Map(std::size_t bytes) {
  // mmap refuses a length of 0, so an empty block is simply left unmapped, with a null address.
  if (bytes == 0) return;
  void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
  if (address == MAP_FAILED) ThrowSystemError(errno, "mmap");
  address_ = address;
  size_ = bytes;
}

// ---- ChildProcess ----------------------------------------------------------------------------------

ChildProcess::~ChildProcess() { Kill(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidDescriptor_(std::exchange(other.pidDescriptor_, -1)),
      exitStatus_(other.exitStatus_),
      endSignal_(other.endSignal_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far must be ended and reaped before its pid is overwritten; after that
    // nothing here could reach it.
    Kill();
    pid_ = std::exchange(other.pid_, -1);
    pidDescriptor_ = std::exchange(other.pidDescriptor_, -1);
    exitStatus_ = other.exitStatus_;
    endSignal_ = other.endSignal_;
  }
  return *this;
}

ChildProcess ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 int passed, const std::vector<std::string>& environment) {
  return Start(program, arguments, std::vector<int>{passed}, environment);
}

ChildProcess ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 const std::vector<int>& passed, const std::vector<std::string>& environment) {
  // Copies above the child's numbers first: a descriptor already at its
  // number would keep its close-on-exec flag through dup2, and one at
  // another's number would be overwritten before it is moved.
  const int firstFree = kPassedDescriptor + static_cast<int>(passed.size());
  std::vector<int> copies;
  const auto closeCopies = [&copies] {
    for (const int copy : copies) close(copy);
  };
  for (const int descriptor : passed) {
    // F_DUPFD_CLOEXEC gives the lowest free number from firstFree up. Passing {4, 3} makes
    // firstFree 5 and the copies, say, 5 and 6, which become 3 and 4 in the child; moving 4 to 3
    // directly would have overwritten the second one.
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, firstFree);
    if (copy < 0) {
      const int error = errno;
      closeCopies();
      ThrowSystemError(error, "fcntl");
    }
    copies.push_back(copy);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // dup2 clears close-on-exec on the new number, so 3 and up survive the exec while the copies
    // themselves do not.
    posix_spawn_file_actions_adddup2(&actions, copies[i], kPassedDescriptor + static_cast<int>(i));
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Also closes inherited descriptors that were opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, firstFree);
#endif
  // Its own process group; no signal blocked; default actions for the
  // signals a parent may catch or ignore.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Caught signals fall back to their default at exec by themselves, but ignored ones stay ignored
  // unless they are listed here.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, signal);
  // Group 0 means a new group numbered as the child's pid, so a Ctrl-C at the terminal does not
  // reach the child along with the parent's group.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The attributes set above count only when their flags are given.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program.string());
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `texts`, which must not grow or move from here until
  // the spawn; the same holds for `variables` below.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables = environment;
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited(*entry);
    const std::string_view name = inherited.substr(0, inherited.find('='));
    // A variable given by the caller replaces the inherited one of the same name. The '=' must
    // follow the name directly: for the inherited "PATH=/bin", "PATH=/opt" replaces it, but
    // "PATHS=x" has 'S' at index 4 and does not.
    const bool replaced = std::any_of(variables.begin(), variables.end(), [name](const std::string& variable) {
      return variable.size() > name.size() && variable.compare(0, name.size(), name) == 0 &&
             variable[name.size()] == '=';
    });
    if (!replaced) envp.push_back(*entry);
  }
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, and takes the program as a
  // path, without a search through PATH.
  const int error = posix_spawn(&pid, texts.front().c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  closeCopies();
  if (error != 0) ThrowSystemError(error, "posix_spawn");
  ChildProcess child;
  child.pid_ = pid;
  child.pidDescriptor_ = OpenPidDescriptor(pid);
  return child;
}

// Once a child is reaped the system may give its pid to another process, so the number is
// forgotten here and no later signal can hit a stranger.
void ChildProcess::Reaped(int status) noexcept {
  if (WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) endSignal_ = WTERMSIG(status);
  pid_ = -1;
  if (pidDescriptor_ >= 0) close(pidDescriptor_);
  pidDescriptor_ = -1;
}

// Looks at least once, so a wait of zero is a plain check whether the child has ended. The first
// look that finds it ended also reaps it and records its status.
bool ChildProcess::WaitFor(std::chrono::milliseconds most) {
  if (Ended()) return true;
  const auto deadline = std::chrono::steady_clock::now() + most;
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) {
      Reaped(status);
      return true;
    }
    if (reaped < 0 && errno != EINTR) {
      // Reaped elsewhere (SIGCHLD ignored): it has ended, how is not known.
      Reaped(0);
      // Reaped(0) has just recorded an exit with code 0, which nobody observed.
      exitStatus_.reset();
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // The cast rounds down, so with 0.4 ms left the wait would be 0 and the loop would spin; one
    // more makes it 1 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    if (pidDescriptor_ >= 0) {
      pollfd wait{pidDescriptor_, POLLIN, 0};
      // The result is not needed: whatever ended the wait, waitpid decides in the next round.
      poll(&wait, 1, static_cast<int>(left));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 1)));
    }
  }
}

bool ChildProcess::Halted() const {
  if (Ended()) return false;
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // "pid (name) state ...": the name may hold blanks and brackets.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  // In "42 (a) b) T 1" the last bracket closes the name, and two places on stands the state T. 'T'
  // is stopped by a signal, 't' stopped by a tracer.
  const char state = text[close + 2];
  return state == 'T' || state == 't';
}

void ChildProcess::Halt() noexcept {
  if (!Ended()) kill(pid_, SIGSTOP);
}

void ChildProcess::Continue() noexcept {
  if (!Ended()) kill(pid_, SIGCONT);
}

// SIGKILL ends a halted child too, so no Continue is needed first. The wait blocks until the child
// is reaped, so that no zombie remains.
void ChildProcess::Kill() noexcept {
  if (Ended()) return;
  kill(pid_, SIGKILL);
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  Reaped(reaped == pid_ ? status : 0);
}

// ---- ChannelEnd ------------------------------------------------------------------------------------

ChannelEnd::~ChannelEnd() {
  if (descriptor_ >= 0) close(descriptor_);
}

ChannelEnd::ChannelEnd(ChannelEnd&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ChannelEnd& ChannelEnd::operator=(ChannelEnd&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

// Both ends are close-on-exec, so a child gets one only by Start. The parent should then drop its
// own copy of that end: a hang-up is seen only when every descriptor of the other end is closed,
// duplicates included.
std::pair<ChannelEnd, ChannelEnd> ChannelEnd::Pair() {
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) ThrowSystemError(errno, "socketpair");
  return {Adopt(ends[0]), Adopt(ends[1])};
}

ChannelEnd ChannelEnd::Adopt(int descriptor) noexcept {
  ChannelEnd end;
  end.descriptor_ = descriptor;
  return end;
}

ChannelEnd ChannelEnd::Duplicate() const {
  const int copy = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) ThrowSystemError(errno, "fcntl");
  return Adopt(copy);
}

bool ChannelEnd::Send(uint8_t message) noexcept {
  for (;;) {
    // MSG_NOSIGNAL turns a closed other end into a false answer; otherwise SIGPIPE could end this
    // process.
    const ssize_t sent = send(descriptor_, &message, 1, MSG_NOSIGNAL);
    if (sent == 1) return true;
    if (sent < 0 && errno == EINTR) continue;
    return false;
  }
}

// A negative `most` waits without limit. Otherwise the deadline is fixed once, so interrupted
// waits do not add up to a longer one.
ChannelEnd::Heard ChannelEnd::Receive(uint8_t& message, std::chrono::milliseconds most) noexcept {
  const bool forever = most < std::chrono::milliseconds::zero();
  const auto deadline = std::chrono::steady_clock::now() + (forever ? std::chrono::milliseconds::zero() : most);
  for (;;) {
    int timeout = -1;
    if (!forever) {
      // Rounded up, so that 0.3 ms left waits 1 ms instead of giving up early; a deadline already
      // past gives 0, a single look.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd wait{descriptor_, POLLIN, 0};
    const int ready = poll(&wait, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Heard::kClosed;
    if (ready == 0) return Heard::kNothing;
    const ssize_t got = recv(descriptor_, &message, 1, 0);
    if (got == 1) return Heard::kMessage;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A read of 0 bytes is the other end's close. Messages sent before the close are still
    // delivered first.
    return Heard::kClosed;
  }
}

// Messages that arrive meanwhile do not end the wait and stay queued for Receive.
void ChannelEnd::WaitUntilClosed() const noexcept {
  // No events asked for: only the hang-up (or an error) wakes it.
  pollfd wait{descriptor_, 0, 0};
  for (;;) {
    const int ready = poll(&wait, 1, -1);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return;
  }
}

// ---- This process ----------------------------------------------------------------------------------

pid_t ProcessId() noexcept { return getpid(); }

pid_t ParentProcessId() noexcept { return getppid(); }

void KeepFreedMemory(std::size_t trimAbove) noexcept {
  // Without mmap, large blocks come from the heap too, so freeing one does not hand its pages
  // straight back to the system.
  mallopt(M_MMAP_MAX, 0);
  // The heap's free top is returned only once it exceeds this size; mallopt takes an int, hence
  // the cap.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(trimAbove, INT_MAX)));
}

namespace {

uint64_t Nanoseconds(const timeval& time) {
  return static_cast<uint64_t>(time.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(time.tv_usec) * 1000u;
}

// utime + stime of a running process, in nanoseconds; 0 when it is gone.
uint64_t RunningProcessNanoseconds(std::string_view pid) {
  std::ifstream file("/proc/" + std::string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Skips the bracket and the blank, so the first field read is the state.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  uint64_t ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index >= 14) {
      uint64_t value = 0;
      std::from_chars(field.data(), field.data() + field.size(), value);
      ticks += value;
    }
  }
  const long perSecond = sysconf(_SC_CLK_TCK);
  // At 100 ticks per second a tick is 10,000,000 ns, so 250 ticks give 2.5 s.
  return perSecond > 0 ? ticks * (1'000'000'000u / static_cast<uint64_t>(perSecond)) : 0;
}

}  // namespace

// Adds three parts: this process, the children already waited for, and its direct children still
// running. The system counts a child in RUSAGE_CHILDREN only after it is reaped, so the running
// ones are read from /proc.
uint64_t ProcessTreeProcessorNanoseconds() {
  uint64_t total = 0;
  timespec own{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own) == 0) {
    total += static_cast<uint64_t>(own.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(own.tv_nsec);
  }
  rusage children{};
  if (getrusage(RUSAGE_CHILDREN, &children) == 0) total += Nanoseconds(children.ru_utime) + Nanoseconds(children.ru_stime);
  std::error_code error;
  // The kernel lists children under the thread that started them, so every thread's list is read.
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream list(task.path() / "children");
    std::string pid;
    while (list >> pid) total += RunningProcessNanoseconds(pid);
  }
  return total;
}

}  // namespace orbenta::platform
