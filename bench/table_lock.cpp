// The lock of a variable table: the script thread takes it for every read and
// store of a variable, while a plotting thread takes it now and then to copy
// a whole value out (a long text, a number of many digits). Three locks side
// by side: LightMutex (an atomic flag; a waiter spins, then yields its time
// slice), std::mutex (a waiter sleeps in the kernel until it is woken) and
// SleepingMutex (inline atomic exchanges while free; a waiter sleeps as
// std::mutex's does).
//
// - Alone: the script thread's lock and unlock around one step, nobody else
//   taking the lock, in a process that has started other threads.
// - BesideCopies/N: the same steps while another thread copies a value of N
//   bytes under the lock, again and again. Wall time and the script thread's
//   own processor time per step are shown (cpu/step: what the waiting costs
//   the processor), and how many copies the other thread made per second.
//
// Each run checks that every step was counted once.

#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/light_mutex.h"
#include "runtime/sleeping_mutex.h"

namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Mutex>
void CheckCount(benchmark::State& state, int64_t steps) {
  if (steps != state.iterations()) state.SkipWithError("a step was lost under the lock");
}

template <typename Mutex>
void BM_Alone(benchmark::State& state) {
  // A script runs in a process of several threads: the C library takes its
  // locks without locked instructions while a process has only one.
  static const bool startedAThread = [] {
    std::thread([] {}).join();
    return true;
  }();
  benchmark::DoNotOptimize(startedAThread);
  Mutex mutex;
  int64_t steps = 0;
  for (auto _ : state) {
    std::lock_guard lock(mutex);
    ++steps;
    benchmark::DoNotOptimize(steps);
  }
  CheckCount<Mutex>(state, steps);
  state.SetItemsProcessed(state.iterations());
}

template <typename Mutex>
void BM_BesideCopies(benchmark::State& state) {
  Mutex mutex;
  const std::string value(static_cast<size_t>(state.range(0)), 'x');
  std::atomic<bool> done{false};
  std::atomic<int64_t> copies{0};
  int64_t steps = 0;
  std::thread copier([&] {
    while (!done.load(std::memory_order_relaxed)) {
      std::string copy;
      {
        std::lock_guard lock(mutex);
        copy = value;
      }
      benchmark::DoNotOptimize(copy.data());
      copies.fetch_add(1, std::memory_order_relaxed);
    }
  });
  while (copies.load() == 0) std::this_thread::yield();
  const int64_t copiesBefore = copies.load();
  const double cpuBefore = ThreadSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::lock_guard lock(mutex);
    ++steps;
    benchmark::DoNotOptimize(steps);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ThreadSeconds() - cpuBefore;
  const int64_t copied = copies.load() - copiesBefore;
  done = true;
  copier.join();
  CheckCount<Mutex>(state, steps);
  state.counters["cpu/step"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()) * 1e9);
  state.counters["copies/s"] = benchmark::Counter(static_cast<double>(copied) / seconds);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_Alone, orbenta::LightMutex);
BENCHMARK_TEMPLATE(BM_Alone, std::mutex);
BENCHMARK_TEMPLATE(BM_Alone, orbenta::SleepingMutex);
BENCHMARK_TEMPLATE(BM_BesideCopies, orbenta::LightMutex)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime();
BENCHMARK_TEMPLATE(BM_BesideCopies, std::mutex)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime();
BENCHMARK_TEMPLATE(BM_BesideCopies, orbenta::SleepingMutex)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
