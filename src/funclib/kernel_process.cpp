#include "funclib/kernel_process.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/child_process.h"
#include "platform/folders.h"

namespace orbenta::funclib_detail {

namespace {

constexpr std::chrono::milliseconds kKernelProcessLook{10};

std::atomic<int> gRunning{0};
std::atomic<int64_t> gStarted{0};
std::atomic<bool> gAllowed{true};

class CountedRunning {
 public:
  CountedRunning() { gRunning.fetch_add(1); }
  ~CountedRunning() { gRunning.fetch_sub(1); }
  CountedRunning(const CountedRunning&) = delete;
  CountedRunning& operator=(const CountedRunning&) = delete;
};

const std::filesystem::path& KernelProgram() {
  static const std::filesystem::path program = platform::ProgramFolder() / kKernelProgramName;
  return program;
}

std::vector<std::byte> ReadAnswer(platform::SharedMemory& block) {
  block.Remap();
  const std::span<const std::byte> bytes = std::as_const(block).Bytes();
  kernel::KernelBlockHeader header;
  if (bytes.size() < sizeof header) throw std::runtime_error("The number kernel's process gave no answer");
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != kernel::kKernelBlockMagic || header.answerOffset > bytes.size() ||
      header.answerBytes > bytes.size() - header.answerOffset || header.answerBytes == 0) {
    throw std::runtime_error("The number kernel's process gave no answer");
  }
  const std::span<const std::byte> answer = bytes.subspan(header.answerOffset, header.answerBytes);
  return {answer.begin(), answer.end()};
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

}  // namespace

KernelProcessBytes RunInKernelProcess(uint32_t task, std::span<const std::byte> job,
                                      const KernelProcessWatch& watch) {
  KernelProcessBytes call;
  std::error_code missing;
  if (!KernelProcessAllowed() || !std::filesystem::is_regular_file(KernelProgram(), missing)) return call;
  if (watch.stopRequested && watch.stopRequested()) {
    call.end = KernelProcessEnd::kStopped;
    return call;
  }
  platform::SharedMemory block;
  platform::ChildProcess child;
  try {
    block = platform::SharedMemory::Create("orbenta-kernel-job", kernel::kJobOffset + job.size());
    kernel::KernelBlockHeader header;
    header.magic = kernel::kKernelBlockMagic;
    header.jobBytes = job.size();
    header.task = task;
    std::memcpy(block.Bytes().data(), &header, sizeof header);
    if (!job.empty()) std::memcpy(block.Bytes().data() + kernel::kJobOffset, job.data(), job.size());
    child = platform::ChildProcess::Start(KernelProgram(), {std::to_string(platform::ProcessId())},
                                          block.Descriptor(), {KernelTunables()});
  } catch (const std::system_error&) {
    return call;
  }
  // The process counts its steps in the block's header, which this mapping
  // keeps in sight while the process works.
  const auto* steps = reinterpret_cast<const std::atomic<int32_t>*>(block.Bytes().data() + kernel::kStepsOffset);
  CountedRunning running;
  gStarted.fetch_add(1);
  while (!child.WaitFor(kKernelProcessLook)) {
    if (watch.steps != nullptr) watch.steps->store(steps->load(std::memory_order_relaxed), std::memory_order_relaxed);
    const bool paused = watch.pauseRequested && watch.pauseRequested();
    if (paused) child.Halt();
    const bool stop = watch.stopRequested && watch.stopRequested();
    if (stop) {
      child.Kill();
      call.end = KernelProcessEnd::kStopped;
      return call;
    }
    if (paused) child.Continue();
  }
  if (child.EndSignal() != 0) {
    throw std::runtime_error("The number kernel's process ended on signal " + std::to_string(child.EndSignal()));
  }
  // No status when someone else reaped it: the block tells whether it answered.
  if (child.ExitStatus().value_or(0) != 0) {
    throw std::runtime_error("The number kernel's process ended without an answer");
  }
  call.answer = ReadAnswer(block);
  call.end = KernelProcessEnd::kAnswered;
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
    throw std::runtime_error("The number kernel's process gave a damaged answer");
  }
  return call;
}

int RunningKernelProcesses() { return gRunning.load(); }

int64_t StartedKernelProcesses() { return gStarted.load(); }

bool KernelProcessAllowed() noexcept { return gAllowed.load(); }

ScopedKernelProcess::ScopedKernelProcess(bool allowed) noexcept : previous_(gAllowed.exchange(allowed)) {}

ScopedKernelProcess::~ScopedKernelProcess() { gAllowed.store(previous_); }

}  // namespace orbenta::funclib_detail
