// orbenta-kernel: answers the jobs of the program that started it (a real
// function, or a task of the library's long operations), in a process that a
// stop can end and a pause can halt. It stays between jobs, with its heap,
// so that a job after the first pays no start and no fresh pages. The job
// lies in the shared block on descriptor 3 (kernel/real_job.h); the answer is
// added to the same block, and a task counts its steps in the block's header
// meanwhile. Descriptor 4 is the channel to the parent: a message there says
// that a job is in the block, and the answer goes back the same way; when
// the parent closes it (or ends) the process ends, even in the middle of a
// job. The only argument is the parent's process id.

#include <mpfr.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

#include "funclib/kernel_process.h"
#include "funclib/kernel_tasks.h"
#include "kernel/real_job.h"
#include "platform/child_process.h"

namespace {

constexpr int kBlockDescriptor = 3;
constexpr int kChannelDescriptor = 4;

// The heap stays with the process up to this size: the pages of one job are
// there for the next. Above it the free top of the heap goes back.
constexpr std::size_t kKeptHeapBytes = std::size_t{256} << 20;

// 0 once the answer is in the block; else the process's exit status.
int AnswerJob(orbenta::platform::SharedMemory& block) {
  using namespace orbenta;
  block.Remap();
  kernel::KernelBlockHeader header;
  if (block.Bytes().size() < kernel::kJobOffset) return 3;
  std::memcpy(&header, block.Bytes().data(), sizeof header);
  if (header.magic != kernel::kKernelBlockMagic || header.jobBytes > block.Bytes().size() - kernel::kJobOffset) {
    return 3;
  }
  const std::span<const std::byte> job = block.Bytes().subspan(kernel::kJobOffset, header.jobBytes);
  std::vector<std::byte> answer;
  if (header.task == kernel::kRealFunctionTask) {
    answer = kernel::EncodeRealJobAnswer(kernel::AnswerRealJob(kernel::DecodeRealJob(job)));
  } else if (header.task == funclib_detail::kLibraryTask) {
    auto* steps = reinterpret_cast<std::atomic<int32_t>*>(block.Bytes().data() + kernel::kStepsOffset);
    answer = funclib_detail::AnswerKernelTaskBlock(job, *steps);
  } else {
    return 3;
  }
  header.answerOffset = (kernel::kJobOffset + header.jobBytes + 63) / 64 * 64;
  header.answerBytes = answer.size();
  if (block.Bytes().size() < header.answerOffset + header.answerBytes) {
    block.Resize(header.answerOffset + header.answerBytes);
  }
  std::memcpy(block.Bytes().data() + header.answerOffset, answer.data(), answer.size());
  std::memcpy(block.Bytes().data(), &header, sizeof header);
  mpfr_free_cache();
  return 0;
}

int AnswerJobs() {
  using namespace orbenta;
  platform::SharedMemory block = platform::SharedMemory::Adopt(kBlockDescriptor);
  platform::ChannelEnd channel = platform::ChannelEnd::Adopt(kChannelDescriptor);
  // The parent gone, nothing of its jobs is wanted (a copy of the end, which
  // outlives this function).
  std::thread([watched = channel.Duplicate()] {
    watched.WaitUntilClosed();
    std::_Exit(0);
  }).detach();
  for (;;) {
    uint8_t message = 0;
    if (channel.Receive(message, platform::ChannelEnd::kForever) != platform::ChannelEnd::Heard::kMessage) return 0;
    if (message != funclib_detail::kKernelJobMessage) return 3;
    if (const int status = AnswerJob(block); status != 0) return status;
    if (!channel.Send(funclib_detail::kKernelAnswerMessage)) return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("orbenta-kernel is started by Orbenta, not by hand\n", stderr);
    return 2;
  }
  const std::string_view text(argv[1]);
  long parent = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), parent).ec != std::errc()) return 2;
  if (orbenta::platform::ParentProcessId() != static_cast<pid_t>(parent)) return 2;
  orbenta::platform::KeepFreedMemory(kKeptHeapBytes);
  try {
    return AnswerJobs();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orbenta-kernel: %s\n", error.what());
    return 3;
  }
}
