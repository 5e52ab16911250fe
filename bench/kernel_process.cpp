// What a real-function call costs in the kernel process (orbenta-kernel,
// which Stop ends and Pause halts) beside the same call on the caller's
// thread and on a helper thread (the one a stop abandons): ln 2 and sin 1
// from 1 000 to 100 000 digits, the answer's digits made in each. Where the
// process's start is small beside the call, calls go to the process
// (kernel::kKernelProcessMinBits); the digits of the three are checked equal
// before the runs. The same for the tasks of the library's long operations
// (a product and a quotient of decimal digit strings, 100 000 to 3 000 000
// digits), which go to the process from funclib_detail::kKernelProcessMinDigits
// on: the task on this thread beside the task in the kernel process.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <optional>

#include "funclib/kernel_process.h"
#include "funclib/kernel_tasks.h"
#include "kernel/digit_conversion.h"
#include "kernel/real_job.h"
#include "kernel/stoppable_call.h"

namespace {

namespace kernel = orbenta::kernel;
namespace funclib_detail = orbenta::funclib_detail;

constexpr long kDigits[] = {1000, 3000, 10000, 30000, 100000};

kernel::RealJob JobOf(int function, long digits) {
  kernel::RealJob job;
  job.request.x.magnitude = kernel::Natural(function == 0 ? 2 : 1);
  job.request.kind = function == 0 ? kernel::RealKind::kLn : kernel::RealKind::kTrig;
  job.request.trig = kernel::TrigFunction::kSin;
  job.request.fractionDigits = digits;
  return job;
}

kernel::RealJobAnswer InProcess(const kernel::RealJob& job) { return kernel::AnswerRealJob(job); }

kernel::RealJobAnswer OnHelperThread(const kernel::RealJob& job) {
  return *kernel::RunStoppable<kernel::RealJobAnswer>(
      [job](const kernel::AbandonFlag&) { return kernel::AnswerRealJob(job); }, [] { return false; });
}

kernel::RealJobAnswer InKernelProcess(const kernel::RealJob& job) {
  funclib_detail::KernelProcessCall call = funclib_detail::AnswerInKernelProcess(job, {});
  if (call.end != funclib_detail::KernelProcessEnd::kAnswered) {
    std::fprintf(stderr, "kernel_process: no kernel process beside the benchmark\n");
    std::exit(1);
  }
  return std::move(call.answer);
}

void Check() {
  for (int function = 0; function < 2; ++function) {
    for (long digits : kDigits) {
      const kernel::RealJob job = JobOf(function, digits);
      const kernel::RealJobAnswer here = InProcess(job);
      if (OnHelperThread(job).digits != here.digits || InKernelProcess(job).digits != here.digits) {
        std::fprintf(stderr, "kernel_process: the three places disagree at %ld digits\n", digits);
        std::exit(1);
      }
    }
  }
}

template <kernel::RealJobAnswer (*Run)(const kernel::RealJob&)>
void BM_Place(benchmark::State& state) {
  const kernel::RealJob job = JobOf(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(Run(job));
  state.SetLabel(state.range(0) == 0 ? "ln(2)" : "sin(1)");
}

void Arguments(benchmark::internal::Benchmark* b) {
  for (int function = 0; function < 2; ++function) {
    for (long digits : kDigits) b->Args({function, digits});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Place<InProcess>)->Name("InProcess")->Apply(Arguments);
BENCHMARK(BM_Place<OnHelperThread>)->Name("HelperThread")->Apply(Arguments);
BENCHMARK(BM_Place<InKernelProcess>)->Name("KernelProcess")->Apply(Arguments);

// The bare cost of a kernel process: a job of one digit.
void BM_KernelProcessStart(benchmark::State& state) {
  const kernel::RealJob job = JobOf(0, 1);
  for (auto _ : state) benchmark::DoNotOptimize(InKernelProcess(job));
  state.SetLabel("ln(2), 1 digit");
}
BENCHMARK(BM_KernelProcessStart)->Unit(benchmark::kMicrosecond);

constexpr long kTaskDigits[] = {100000, 300000, 500000, 1000000, 2000000, 3000000};

orbenta::DigitArray TaskDigits(long count, int seed) {
  orbenta::DigitArray digits(static_cast<std::size_t>(count));
  uint64_t state = 88172645463325252ull + static_cast<uint64_t>(seed);
  for (auto& digit : digits) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    digit = orbenta::ExtDigit(static_cast<int64_t>(state % 10));
  }
  digits[0] = orbenta::ExtDigit(int64_t{7});
  return digits;
}

// A product of two numbers of `digits` digits, or the quotient of one of
// 2 × `digits` digits by one of `digits`.
funclib_detail::KernelTask TaskOf(int quotient, long digits) {
  funclib_detail::KernelTask task;
  task.baseCode = orbenta::kDigitCapacity10;
  if (quotient == 0) {
    task.kind = funclib_detail::KernelTaskKind::kProduct;
    task.digits = {TaskDigits(digits, 1), {}, TaskDigits(digits, 2), {}};
  } else {
    task.kind = funclib_detail::KernelTaskKind::kQuotient;
    task.digits = {TaskDigits(2 * digits, 3), {}, TaskDigits(digits, 4)};
    task.numbers = {static_cast<uint64_t>(orbenta::kDivideIntegerQuotient), 0};
  }
  return task;
}

funclib_detail::KernelTaskAnswer TaskInProcess(const funclib_detail::KernelTask& task) {
  std::atomic<int32_t> done{0};
  funclib_detail::KernelSteps steps(done, nullptr);
  return funclib_detail::DoKernelTask(task, steps);
}

funclib_detail::KernelTaskAnswer TaskInKernelProcess(const funclib_detail::KernelTask& task) {
  const funclib_detail::ScopedKernelProcessMinDigits all(0);
  const int64_t started = funclib_detail::KernelProcessCalls();
  std::optional<funclib_detail::KernelTaskAnswer> answer = funclib_detail::RunKernelTask(nullptr, UINT64_MAX, task);
  if (!answer || funclib_detail::KernelProcessCalls() == started) {
    std::fprintf(stderr, "kernel_process: no kernel process beside the benchmark\n");
    std::exit(1);
  }
  return std::move(*answer);
}

void CheckTasks() {
  for (int quotient = 0; quotient < 2; ++quotient) {
    const funclib_detail::KernelTask task = TaskOf(quotient, kTaskDigits[0]);
    if (TaskInProcess(task).digits != TaskInKernelProcess(task).digits) {
      std::fprintf(stderr, "kernel_process: the task places disagree\n");
      std::exit(1);
    }
  }
}

template <funclib_detail::KernelTaskAnswer (*Run)(const funclib_detail::KernelTask&)>
void BM_TaskPlace(benchmark::State& state) {
  const funclib_detail::KernelTask task = TaskOf(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(Run(task));
  state.SetLabel(state.range(0) == 0 ? "product" : "quotient");
}

void TaskArguments(benchmark::internal::Benchmark* b) {
  for (int quotient = 0; quotient < 2; ++quotient) {
    for (long digits : kTaskDigits) b->Args({quotient, digits});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TaskPlace<TaskInProcess>)->Name("TaskInProcess")->Apply(TaskArguments);
BENCHMARK(BM_TaskPlace<TaskInKernelProcess>)->Name("TaskInKernelProcess")->Apply(TaskArguments);

}  // namespace

int main(int argc, char** argv) {
  Check();
  CheckTasks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
