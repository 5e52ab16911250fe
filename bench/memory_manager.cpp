// Allocation and release through the memory manager against plain malloc/free,
// for blocks of 16 bytes to 64 KiB, on one thread and on eight. Each iteration
// takes a batch of blocks and returns them, as a calculation does with the
// digit arrays of its numbers. After the runs the manager's cost is printed as
// a ratio to malloc's.
//
// glibc hands the top of a thread's heap back to the system whenever more than
// its trim threshold (128 KiB) lies free there. A batch just over that size
// then pays for an madvise and a regrowth on every iteration, whichever arm
// runs it, and where the cliff falls depends on the heap's history. The
// threshold is raised for both arms so that the runs compare the allocators.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "platform/thread_id.h"
#include "runtime/alloc_strategy.h"
#include "runtime/memory_manager.h"

namespace {

constexpr int kBatch = 32;

void BM_Malloc(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& block : blocks) {
      block = std::malloc(size);
      benchmark::DoNotOptimize(block);
    }
    for (void* block : blocks) std::free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void RunManager(benchmark::State& state) {
  const auto size = static_cast<uint64_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& block : blocks) {
      block = orbenta::AllocateMemory(size, orbenta::kStrategyOfCaller);
      benchmark::DoNotOptimize(block);
    }
    for (void* block : blocks) orbenta::FreeMemory(block, orbenta::kStrategyOfCaller);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// As after start-up: one strategy, the run-time heap, for every thread.
void BM_ManagerOneStrategy(benchmark::State& state) {
  if (state.thread_index() == 0) {
    orbenta::SetAllocMode(orbenta::AllocRegistry(), orbenta::kAllocModeOneForAll);
    orbenta::PushAllocStrategy(orbenta::AllocRegistry(), 0, orbenta::kStrategyRuntimeHeap);
  }
  RunManager(state);
}

// As while the main window is open: each calculating thread has pushed the
// process heap on its own stack.
void BM_ManagerPerThread(benchmark::State& state) {
  orbenta::SetAllocMode(orbenta::AllocRegistry(), orbenta::kAllocModePerThread);
  orbenta::ScopedAllocStrategy strategy(orbenta::kStrategyProcessHeap);
  RunManager(state);
}

constexpr long kSmallest = 16;
constexpr long kLargest = 64 * 1024;
constexpr int kStep = 4;

// The three arms of one size and thread count run one after the other, so
// that they meet the same load on the machine.
void RegisterAll() {
  for (int threads : {1, 8}) {
    for (long size = kSmallest; size <= kLargest; size *= kStep) {
      benchmark::RegisterBenchmark("BM_Malloc", BM_Malloc)->Arg(size)->Threads(threads);
      benchmark::RegisterBenchmark("BM_ManagerOneStrategy", BM_ManagerOneStrategy)
          ->Arg(size)->Threads(threads);
      benchmark::RegisterBenchmark("BM_ManagerPerThread", BM_ManagerPerThread)
          ->Arg(size)->Threads(threads);
    }
  }
}

void PrintRatios(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nManager time / malloc time (CPU time per batch of %d blocks):\n", kBatch);
  std::printf("%-8s %-8s %14s %14s\n", "bytes", "threads", "one strategy", "per thread");
  for (int threads : {1, 8}) {
    for (long size = kSmallest; size <= kLargest; size *= kStep) {
      const std::string rest = std::to_string(size) + "/threads:" + std::to_string(threads);
      const double mallocTime = reporter.Seconds("BM_Malloc/" + rest);
      if (mallocTime <= 0) continue;
      std::printf("%-8ld %-8d %14.2f %14.2f\n", size, threads,
                  reporter.Seconds("BM_ManagerOneStrategy/" + rest) / mallocTime,
                  reporter.Seconds("BM_ManagerPerThread/" + rest) / mallocTime);
    }
  }
}

// Busy for a moment first: the first run of a program otherwise meets the
// processor at another clock than the runs after it.
void WarmUp() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    void* blocks[kBatch];
    for (void*& block : blocks) {
      block = std::malloc(kSmallest);
      benchmark::DoNotOptimize(block);
    }
    for (void* block : blocks) std::free(block);
  }
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  WarmUp();
  orbenta::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
