#pragma once

// Kernel calls whose caller must answer a stop request at any size. One GMP or
// MPFR call cannot be interrupted, and at a hundred thousand digits it runs
// for seconds; so a long call runs on a helper thread while its caller waits,
// looking at its stop request every kStopPollInterval. On a stop the caller
// returns at once with nothing; the helper, told through its abandon flag,
// gives up at its next step and frees what it holds by itself.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "kernel/abandon.h"

namespace orbenta::kernel {

inline constexpr std::chrono::milliseconds kStopPollInterval{10};

// An abandoned call keeps its thread and its numbers until its current GMP or
// MPFR call returns, which at a million digits takes seconds. While this many
// still compute, a new helper call waits (answering its own stop) until the
// oldest of them has ended, so repeated stops cannot pile up threads and memory.
inline constexpr std::size_t kMaxAbandonedHelperCalls = 4;

using StopRequested = std::function<bool()>;

// Runs work(abandon) on a helper thread and waits for it; false when a stop
// was asked first (the work is then abandoned, or never started). Exceptions
// of the work reach the caller. When no thread can be started the work runs
// on the caller. `stopRequested` is called on the calling thread, with no
// lock of the helpers held.
bool RunOnHelper(std::function<void(const AbandonFlag&)> work, const StopRequested& stopRequested);

template <typename Result>
std::optional<Result> RunStoppable(std::function<Result(const AbandonFlag&)> work, const StopRequested& stopRequested) {
  auto result = std::make_shared<std::optional<Result>>();
  const bool finished = RunOnHelper(
      [work = std::move(work), result](const AbandonFlag& abandon) { result->emplace(work(abandon)); },
      stopRequested);
  if (!finished) return std::nullopt;
  return std::move(*result);
}

// Helper calls still running, abandoned ones included.
std::size_t RunningHelperCalls();
// Helper calls whose caller stopped waiting and that still compute.
std::size_t AbandonedHelperCalls();

// Waits until every helper call has ended, at most `timeout`; whether they
// all did. A helper still computing when the process ends is harmless: what
// it touches after its work (its count, its call record) is never destroyed
// under it.
bool WaitForHelperCalls(std::chrono::milliseconds timeout);

}  // namespace orbenta::kernel
