#include "funclib/kernel_process.h"

#include <atomic>
#include <chrono>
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

kernel::RealJobAnswer ReadAnswer(platform::SharedMemory& block) {
  block.Remap();
  const std::span<const std::byte> bytes = std::as_const(block).Bytes();
  kernel::KernelBlockHeader header;
  if (bytes.size() < sizeof header) throw std::runtime_error("The number kernel's process gave no answer");
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != kernel::kKernelBlockMagic || header.answerOffset > bytes.size() ||
      header.answerBytes > bytes.size() - header.answerOffset || header.answerBytes == 0) {
    throw std::runtime_error("The number kernel's process gave no answer");
  }
  try {
    return kernel::DecodeRealJobAnswer(bytes.subspan(header.answerOffset, header.answerBytes));
  } catch (const std::invalid_argument&) {
    throw std::runtime_error("The number kernel's process gave a damaged answer");
  }
}

}  // namespace

KernelProcessCall AnswerInKernelProcess(const kernel::RealJob& job, const KernelProcessWatch& watch) {
  KernelProcessCall call;
  std::error_code missing;
  if (!KernelProcessAllowed() || !std::filesystem::is_regular_file(KernelProgram(), missing)) return call;
  if (watch.stopRequested && watch.stopRequested()) {
    call.end = KernelProcessEnd::kStopped;
    return call;
  }
  const std::vector<std::byte> bytes = kernel::EncodeRealJob(job);
  platform::SharedMemory block;
  platform::ChildProcess child;
  try {
    block = platform::SharedMemory::Create("orbenta-kernel-job", kernel::kJobOffset + bytes.size());
    kernel::KernelBlockHeader header;
    header.magic = kernel::kKernelBlockMagic;
    header.jobBytes = bytes.size();
    std::memcpy(block.Bytes().data(), &header, sizeof header);
    std::memcpy(block.Bytes().data() + kernel::kJobOffset, bytes.data(), bytes.size());
    child = platform::ChildProcess::Start(KernelProgram(), {std::to_string(platform::ProcessId())},
                                          block.Descriptor());
  } catch (const std::system_error&) {
    return call;
  }
  CountedRunning running;
  while (!child.WaitFor(kKernelProcessLook)) {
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

int RunningKernelProcesses() { return gRunning.load(); }

bool KernelProcessAllowed() noexcept { return gAllowed.load(); }

ScopedKernelProcess::ScopedKernelProcess(bool allowed) noexcept : previous_(gAllowed.exchange(allowed)) {}

ScopedKernelProcess::~ScopedKernelProcess() { gAllowed.store(previous_); }

}  // namespace orbenta::funclib_detail
