// orbenta-kernel: answers one job of the program that started it (a real
// function, or a task of the library's long operations), in a process that a
// stop can end and a pause can halt. The job lies in the shared block on
// descriptor 3 (kernel/real_job.h); the answer is added to the same block,
// and a task counts its steps in the block's header meanwhile. The only
// argument is the parent's process id.

#include <mpfr.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "funclib/kernel_tasks.h"
#include "kernel/real_job.h"
#include "platform/child_process.h"

namespace {

constexpr int kPassedDescriptor = 3;

int AnswerJob() {
  using namespace orbenta;
  platform::SharedMemory block = platform::SharedMemory::Adopt(kPassedDescriptor);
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
  block.Resize(header.answerOffset + header.answerBytes);
  std::memcpy(block.Bytes().data() + header.answerOffset, answer.data(), answer.size());
  std::memcpy(block.Bytes().data(), &header, sizeof header);
  mpfr_free_cache();
  return 0;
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
  orbenta::platform::EndWithParent(static_cast<pid_t>(parent));
  try {
    return AnswerJob();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orbenta-kernel: %s\n", error.what());
    return 3;
  }
}
