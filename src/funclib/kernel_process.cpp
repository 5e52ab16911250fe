#include "funclib/kernel_process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "funclib/calculation_refused.h"
#include "platform/child_process.h"
#include "platform/folders.h"

namespace orbenta::funclib_detail {

namespace {

constexpr std::chrono::milliseconds kKernelProcessLook{10};
// How long a process whose channel closed may take to be reaped.
constexpr std::chrono::seconds kEndingPatience{5};

// How often a working process's state is read, to see it halted by another.
constexpr std::chrono::milliseconds kHaltedLook{100};

// Idle processes kept for the next calls; more are ended.
constexpr std::size_t kMostIdle = 2;
// A process's block starts at this size and grows with the jobs and answers;
// when it has grown past kKeptBlockBytes its pages beyond the first size go
// back to the system (its size stays: nobody can shrink a block).
constexpr std::size_t kFirstBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kKeptBlockBytes = std::size_t{64} << 20;

std::atomic<int> gRunning{0};
std::atomic<int> gIdleCount{0};
std::atomic<int64_t> gStarted{0};
std::atomic<int64_t> gCalls{0};
std::atomic<bool> gAllowed{true};
std::atomic<int64_t> gHaltedPatienceMs{10'000};

class CountedRunning {
 public:
  CountedRunning() { gRunning.fetch_add(1); }
  ~CountedRunning() { gRunning.fetch_sub(1); }
  CountedRunning(const CountedRunning&) = delete;
  CountedRunning& operator=(const CountedRunning&) = delete;
};

// A kernel process with its block and its channel.
struct KernelProcess {
  platform::SharedMemory block;
  platform::ChannelEnd channel;
  platform::ChildProcess child;
};

// The idle processes. Never destroyed: at the program's end their channels
// close, and they end by themselves.
struct IdleProcesses {
  std::mutex mutex;
  std::vector<std::unique_ptr<KernelProcess>> processes;
};
IdleProcesses& Idle() {
  static auto* idle = new IdleProcesses;
  return *idle;
}

const std::filesystem::path& KernelProgram() {
  static const std::filesystem::path program = platform::ProgramFolder() / kKernelProgramName;
  return program;
}

// The answer's bytes where they lie in the block.
std::span<const std::byte> AnswerBytes(platform::SharedMemory& block) {
  block.Remap();  // grown for the answer
  const std::span<const std::byte> bytes = std::as_const(block).Bytes();
  kernel::KernelBlockHeader header;
  if (bytes.size() < sizeof header) throw CalculationFailed("The number kernel's process gave no answer");
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != kernel::kKernelBlockMagic || header.answerOffset > bytes.size() ||
      header.answerBytes > bytes.size() - header.answerOffset || header.answerBytes == 0) {
    throw CalculationFailed("The number kernel's process gave no answer");
  }
  return bytes.subspan(header.answerOffset, header.answerBytes);
}

// A new process touches every page of its numbers for the first time: its
// heap in huge pages takes a fraction of the page faults, which cost the
// most of a long product in a fresh process.
std::string KernelTunables() {
  std::string tunables = "GLIBC_TUNABLES=";
  if (const char* given = std::getenv("GLIBC_TUNABLES"); given != nullptr && *given != '\0') {
    tunables += given;
    tunables += ':';
  }
  return tunables + "glibc.malloc.hugetlb=1";
}

// An idle process still there, or none.
std::unique_ptr<KernelProcess> TakeIdle() {
  IdleProcesses& idle = Idle();
  const std::lock_guard lock(idle.mutex);
  while (!idle.processes.empty()) {
    std::unique_ptr<KernelProcess> process = std::move(idle.processes.back());
    idle.processes.pop_back();
    gIdleCount.store(static_cast<int>(idle.processes.size()));
    // An idle process says nothing: a message or a closed channel means it
    // is gone or going.
    uint8_t message = 0;
    if (!process->child.WaitFor(std::chrono::milliseconds::zero()) &&
        process->channel.Receive(message, std::chrono::milliseconds::zero()) == platform::ChannelEnd::Heard::kNothing) {
      return process;
    }
  }
  return nullptr;
}

void GiveBack(std::unique_ptr<KernelProcess> process) {
  if (process->block.Bytes().size() > kKeptBlockBytes) {
    try {
      process->block.DropPagesBeyond(kFirstBlockBytes);
    } catch (const std::system_error&) {
      return;  // the process ends with its block
    }
  }
  IdleProcesses& idle = Idle();
  std::unique_ptr<KernelProcess> ended;  // ended outside the lock
  const std::lock_guard lock(idle.mutex);
  if (idle.processes.size() < kMostIdle) {
    idle.processes.push_back(std::move(process));
  } else {
    ended = std::move(process);
  }
  gIdleCount.store(static_cast<int>(idle.processes.size()));
}

std::unique_ptr<KernelProcess> StartKernelProcess() {
  auto process = std::make_unique<KernelProcess>();
  process->block = platform::SharedMemory::Create("orbenta-kernel-job", kFirstBlockBytes);
  auto [ours, theirs] = platform::ChannelEnd::Pair();
  process->channel = std::move(ours);
  process->child = platform::ChildProcess::Start(KernelProgram(), {std::to_string(platform::ProcessId())},
                                                 {process->block.Descriptor(), theirs.Descriptor()},
                                                 {KernelTunables()});
  gStarted.fetch_add(1);
  return process;
}

// Writes the job into the process's block, growing it where the job needs
// more; false when the run was stopped meanwhile.
bool PutJob(KernelProcess& process, uint32_t task, const KernelProcessJob& job) {
  platform::SharedMemory& block = process.block;
  const std::size_t needed = kernel::kJobOffset + job.jobBytes;
  if (block.Bytes().size() < needed) block.Resize(std::max(needed, block.Bytes().size() * 3 / 2));
  kernel::KernelBlockHeader header;
  header.magic = kernel::kKernelBlockMagic;
  header.jobBytes = job.jobBytes;
  header.task = task;
  std::memcpy(block.Bytes().data(), &header, sizeof header);
  return job.write(block.Bytes().subspan(kernel::kJobOffset, job.jobBytes));
}

// Watches a working process for a halt that is not the run's pause (a
// debugger, a SIGSTOP of the same user): one that stays halted without a
// step for the patience is given up.
class HaltWatch {
 public:
  explicit HaltWatch(const std::atomic<int32_t>* steps) : steps_(steps) {}

  // Looks at the process now and then; throws once it has been halted too
  // long. `paused`: the run's own pause halts it meanwhile.
  void Look(platform::ChildProcess& child, bool paused) {
    const auto now = std::chrono::steady_clock::now();
    if (paused) {
      halted_ = false;
      return;
    }
    if (now < nextLook_) return;
    nextLook_ = now + kHaltedLook;
    if (!child.Halted()) {
      halted_ = false;
      return;
    }
    const int32_t steps = steps_->load(std::memory_order_relaxed);
    if (!halted_ || steps != stepsThen_) {
      halted_ = true;
      haltedSince_ = now;
      stepsThen_ = steps;
      return;
    }
    const std::chrono::milliseconds patience{gHaltedPatienceMs.load(std::memory_order_relaxed)};
    if (now - haltedSince_ < patience) return;
    const auto id = child.Id();
    child.Kill();
    throw std::runtime_error("The number kernel's process " + std::to_string(id) +
                             " was halted from outside (a debugger or a stop signal) and made no progress for " +
                             (patience.count() % 1000 == 0 ? std::to_string(patience.count() / 1000) + " s"
                                                           : std::to_string(patience.count()) + " ms") +
                             "; the operation is given up");
  }

 private:
  const std::atomic<int32_t>* steps_;
  bool halted_ = false;  // seen halted, at haltedSince_ with stepsThen_ steps
  std::chrono::steady_clock::time_point haltedSince_{};
  std::chrono::steady_clock::time_point nextLook_{};
  int32_t stepsThen_ = 0;
};

// Why a process that closed its channel gave no answer.
[[noreturn]] void ThrowEnded(platform::ChildProcess& child) {
  if (!child.WaitFor(kEndingPatience)) child.Kill();
  if (child.EndSignal() != 0) {
    throw CalculationFailed("The number kernel's process ended on signal " + std::to_string(child.EndSignal()));
  }
  throw CalculationFailed("The number kernel's process ended without an answer");
}

}  // namespace

KernelProcessEnd RunInKernelProcess(uint32_t task, const KernelProcessJob& job, const KernelProcessWatch& watch) {
  std::error_code missing;
  if (!KernelProcessAllowed() || !std::filesystem::is_regular_file(KernelProgram(), missing)) {
    return KernelProcessEnd::kUnavailable;
  }
  if (watch.stopRequested && watch.stopRequested()) return KernelProcessEnd::kStopped;
  std::unique_ptr<KernelProcess> process;
  try {
    process = TakeIdle();
    if (process == nullptr) process = StartKernelProcess();
    // A job left half written stays in the block of an idle process, which
    // the next job overwrites.
    if (!PutJob(*process, task, job)) {
      GiveBack(std::move(process));
      return KernelProcessEnd::kStopped;
    }
  } catch (const std::system_error&) {
    return KernelProcessEnd::kUnavailable;
  }
  CountedRunning running;
  gCalls.fetch_add(1);
  // The process counts its steps in the block's header, which this mapping
  // keeps in sight while the process works.
  const auto* steps =
      reinterpret_cast<const std::atomic<int32_t>*>(process->block.Bytes().data() + kernel::kStepsOffset);
  if (!process->channel.Send(kKernelJobMessage)) ThrowEnded(process->child);
  HaltWatch halt(steps);
  for (;;) {
    uint8_t message = 0;
    const platform::ChannelEnd::Heard heard = process->channel.Receive(message, kKernelProcessLook);
    if (heard == platform::ChannelEnd::Heard::kMessage && message == kKernelAnswerMessage) break;
    if (heard != platform::ChannelEnd::Heard::kNothing) {
      if (heard == platform::ChannelEnd::Heard::kMessage) process->child.Kill();
      ThrowEnded(process->child);
    }
    if (watch.steps != nullptr) watch.steps->store(steps->load(std::memory_order_relaxed), std::memory_order_relaxed);
    const bool paused = watch.pauseRequested && watch.pauseRequested();
    halt.Look(process->child, paused);
    bool stop = false;
    if (paused) {
      // Halted before the question that parks until the run goes on.
      process->child.Halt();
      stop = watch.stopRequested && watch.stopRequested();
      if (!stop) process->child.Continue();
    } else {
      // A pause that comes now is seen at the next look.
      stop = watch.stopSeen && watch.stopSeen();
    }
    if (stop) {
      process->child.Kill();
      return KernelProcessEnd::kStopped;
    }
  }
  if (watch.steps != nullptr) watch.steps->store(steps->load(std::memory_order_relaxed), std::memory_order_relaxed);
  const std::span<const std::byte> answer = AnswerBytes(process->block);
  bool read = false;
  try {
    read = job.read(answer);
  } catch (...) {
    // A failure the answer reports: the process answered and serves on.
    GiveBack(std::move(process));
    throw;
  }
  GiveBack(std::move(process));
  return read ? KernelProcessEnd::kAnswered : KernelProcessEnd::kStopped;
}

KernelProcessBytes RunInKernelProcess(uint32_t task, std::span<const std::byte> job,
                                      const KernelProcessWatch& watch) {
  KernelProcessBytes call;
  KernelProcessJob written;
  written.jobBytes = job.size();
  written.write = [job](std::span<std::byte> out) {
    if (!job.empty()) std::memcpy(out.data(), job.data(), job.size());
    return true;
  };
  written.read = [&call](std::span<const std::byte> answer) {
    call.answer.assign(answer.begin(), answer.end());
    return true;
  };
  call.end = RunInKernelProcess(task, written, watch);
  return call;
}

KernelProcessCall AnswerInKernelProcess(const kernel::RealJob& job, const KernelProcessWatch& watch) {
  KernelProcessCall call;
  const KernelProcessBytes done = RunInKernelProcess(kernel::kRealFunctionTask, kernel::EncodeRealJob(job), watch);
  call.end = done.end;
  if (done.end != KernelProcessEnd::kAnswered) return call;
  try {
    call.answer = kernel::DecodeRealJobAnswer(done.answer);
  } catch (const std::invalid_argument&) {
    throw CalculationFailed("The number kernel's process gave a damaged answer");
  }
  return call;
}

int RunningKernelProcesses() { return gRunning.load(); }

int IdleKernelProcesses() { return gIdleCount.load(); }

int64_t StartedKernelProcesses() { return gStarted.load(); }

int64_t KernelProcessCalls() { return gCalls.load(); }

void EndIdleKernelProcesses() {
  std::vector<std::unique_ptr<KernelProcess>> ended;
  IdleProcesses& idle = Idle();
  const std::lock_guard lock(idle.mutex);
  ended.swap(idle.processes);
  gIdleCount.store(0);
}

std::chrono::milliseconds KernelProcessHaltedPatience() noexcept {
  return std::chrono::milliseconds(gHaltedPatienceMs.load());
}

ScopedKernelProcessHaltedPatience::ScopedKernelProcessHaltedPatience(std::chrono::milliseconds patience) noexcept
    : previous_(gHaltedPatienceMs.exchange(patience.count())) {}

ScopedKernelProcessHaltedPatience::~ScopedKernelProcessHaltedPatience() { gHaltedPatienceMs.store(previous_); }

bool KernelProcessAllowed() noexcept { return gAllowed.load(); }

ScopedKernelProcess::ScopedKernelProcess(bool allowed) noexcept : previous_(gAllowed.exchange(allowed)) {}

ScopedKernelProcess::~ScopedKernelProcess() { gAllowed.store(previous_); }

}  // namespace orbenta::funclib_detail
