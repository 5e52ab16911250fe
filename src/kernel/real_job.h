#pragma once

// A real-function request and its answer as bytes, so that the call can run
// in another process of ours (the kernel process, which a stop can end and a
// pause can halt): the request with the base its digits are wanted in, and
// the cut value's digits in that base. Both sides are the same build on the
// same machine; what is read is still checked, and a malformed block throws
// std::invalid_argument.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kernel/real_functions.h"

namespace orbenta::kernel {

struct RealJob {
  RealRequest request;
  uint64_t digitBase = 10;  // the base of the answer's digits
};

enum class RealJobStatus : uint32_t { kValue = 0, kDomain = 1, kSize = 2, kFailed = 3 };

// The answer: the value's digits in the job's digit base, most significant
// first, without leading zeros (none for zero), or why there is none.
struct RealJobAnswer {
  RealJobStatus status = RealJobStatus::kFailed;
  bool negative = false;
  bool exact = false;
  std::vector<uint32_t> digits;
  std::string failure;  // for kFailed
};

// The shared block between the caller and the kernel process: this header,
// the job's bytes at kJobOffset, and, once the process has answered (and
// grown the block), the answer's bytes where the header says. `task` says
// what the job is: 0 a real function, others a task of the library's long
// operations; the process counts the task's steps done in `steps` while it
// works (read by the caller as they change).
struct KernelBlockHeader {
  uint64_t magic = 0;
  uint64_t jobBytes = 0;
  uint64_t answerOffset = 0;
  uint64_t answerBytes = 0;
  uint32_t task = 0;
  int32_t steps = 0;
};
inline constexpr uint32_t kRealFunctionTask = 0;
inline constexpr uint64_t kKernelBlockMagic = 0x314b4c42424b524f;  // "ORKBBLK1"
inline constexpr uint64_t kJobOffset = 64;
static_assert(sizeof(KernelBlockHeader) <= kJobOffset);
inline constexpr uint64_t kStepsOffset = offsetof(KernelBlockHeader, steps);

std::vector<std::byte> EncodeRealJob(const RealJob& job);
RealJob DecodeRealJob(std::span<const std::byte> bytes);

std::vector<std::byte> EncodeRealJobAnswer(const RealJobAnswer& answer);
RealJobAnswer DecodeRealJobAnswer(std::span<const std::byte> bytes);

// What the kernel process does with a job: evaluates it and makes its
// digits; a domain or size refusal and any other failure become the
// answer's status.
RealJobAnswer AnswerRealJob(const RealJob& job);

}  // namespace orbenta::kernel
