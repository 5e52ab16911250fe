#pragma once

// The long kernel work of the library's operations (products, quotients,
// integer powers, gcds, radix digits, factorials and the counts of
// combinatorics) as tasks: a task names its work and carries what it reads,
// so that it runs on the caller's thread, on a helper thread, or, when it is
// long, in the kernel process (funclib/kernel_process.h), which Stop ends and
// Pause halts. Each place runs the same code (DoKernelTask).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "extnum/ext_number.h"
#include "funclib/kernel_work.h"
#include "kernel/natural.h"

namespace orbenta::funclib_detail {

enum class KernelTaskKind : uint32_t {
  // digits: x's integer and fraction digits, then y's (none: x squared);
  // answer: the product's digits.
  kProduct = 1,
  // digits: the dividend's integer and fraction digits, the divisor's;
  // numbers: the divide mode, the working digits; answer: the digits of the
  // integer quotient, of the fraction and of the remainder, and numbers: the
  // fraction's digit count (DivideWholeDigits).
  kQuotient,
  // naturals: the base's digits as one natural; numbers: the exponent.
  kPower,
  // digits: p and q; numbers of the answer: 0 when the gcd is p, 1 when q,
  // else 2 and its digits.
  kGcd,
  // digits: n and the radix; answer: n's digits in the radix, least
  // significant first, each as digits.
  kRadixDigits,
  // The whole tasks: a natural (its digits in the task's base when
  // `digitsOut` is set).
  kFactorial,               // numbers: n
  kFactorialQuotient,       // numbers: n, c: n! / c!
  kMultiFactorial,          // numbers: t, s: t (t − s) (t − 2s) …
  kSuperFactorialQuotient,  // numbers: n, c: sf(n) / sf(c)
  kMultinomial,             // numbers: the parts
  kBinomial,                // naturals: n; numbers: k
  kFallingFactorial,        // naturals: n; numbers: k
  kLeastCommonMultiple,     // naturals: the items
  kNaturalOfDigits,         // digits: an integer's
};

struct KernelTask {
  KernelTaskKind kind = KernelTaskKind::kFactorial;
  int32_t baseCode = kDigitCapacity10;  // the base of the digits in and out
  bool digitsOut = false;
  std::vector<uint64_t> numbers;
  std::vector<kernel::Natural> naturals;
  std::vector<DigitArray> digits;
  // Digit arrays the caller lends, read after `digits` (as digits, at the
  // places after theirs): a task for the kernel process is written into its
  // block straight from them, and RunKernelTask copies them for a helper
  // thread, which owns what it reads.
  std::vector<std::span<const ExtDigit>> lent;
};

struct KernelTaskAnswer {
  std::vector<int64_t> numbers;
  std::vector<kernel::Natural> naturals;
  std::vector<DigitArray> digits;
};

// Does the task; `steps` counts its steps (products, quotients and powers
// count theirs as their frames show them).
KernelTaskAnswer DoKernelTask(const KernelTask& task, KernelSteps& steps);

// The task in the kernel process's block and back; a malformed block throws
// std::invalid_argument.
std::vector<std::byte> EncodeKernelTask(const KernelTask& task);
KernelTask DecodeKernelTask(std::span<const std::byte> bytes);
// The task's bytes written into `out`, which holds KernelTaskBytes(task)
// bytes; `stopped` is asked between chunks of the digits, and a true answer
// leaves the rest unwritten (false).
using KernelTaskStop = std::function<bool()>;
std::size_t KernelTaskBytes(const KernelTask& task);
bool WriteKernelTask(const KernelTask& task, std::span<std::byte> out, const KernelTaskStop& stopped);

// What the kernel process answers to a task's block: the answer's bytes, or
// the failure that the caller raises again (a refusal, a domain or size
// error, no memory).
std::vector<std::byte> AnswerKernelTaskBlock(std::span<const std::byte> job, std::atomic<int32_t>& steps);
// The answer in the caller: its failure is raised here. Nothing when
// `stopped` (asked between chunks of the digits) says so first.
KernelTaskAnswer DecodeKernelTaskAnswer(std::span<const std::byte> bytes);
std::optional<KernelTaskAnswer> DecodeKernelTaskAnswer(std::span<const std::byte> bytes, const KernelTaskStop& stopped);

// Tasks that touch this many digits or more run in the kernel process: below
// it a task takes some 15 ms (a product) to 50 ms (a quotient) at most, which
// a stopped run may compute on for on a helper thread. The process is kept
// warm between tasks, so that from here on the copies to and from it add a
// few tenths at most, and less the longer the task.
inline constexpr uint64_t kKernelProcessMinDigits = 1'000'000;
uint64_t KernelProcessMinDigits() noexcept;
// The size for a scope (the tests send small tasks to the process).
class ScopedKernelProcessMinDigits {
 public:
  explicit ScopedKernelProcessMinDigits(uint64_t digits) noexcept;
  ~ScopedKernelProcessMinDigits();
  ScopedKernelProcessMinDigits(const ScopedKernelProcessMinDigits&) = delete;
  ScopedKernelProcessMinDigits& operator=(const ScopedKernelProcessMinDigits&) = delete;

 private:
  uint64_t previous_;
};

// Runs `task` as RunKernelWork runs work of `digits` digits, in the kernel
// process from KernelProcessMinDigits() on (and where it can be started):
// nothing when the run was stopped first. Failures of the task reach the
// caller.
std::optional<KernelTaskAnswer> RunKernelTask(XFuncLib* library, uint64_t digits, KernelTask task);

// The library's task code in the kernel process's block header.
inline constexpr uint32_t kLibraryTask = 1;

// The least common multiple of the magnitudes of whole numbers (refused when
// it would not fit in memory as digits in the base of `baseCode`).
kernel::Natural LeastCommonMultiple(const std::vector<kernel::Natural>& items, int32_t baseCode);

// The natural of the number's integer digits: its kept form, or made from
// its digits, by a task where they are long, so that a stop is answered
// while they are converted (and the form kept). Nothing when the run was
// stopped first.
std::optional<kernel::Natural> IntegerNaturalOnKernels(const ExtNumber& number);

}  // namespace orbenta::funclib_detail
