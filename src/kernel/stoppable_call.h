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

using StopRequested = std::function<bool()>;

// Runs work(abandon) on a helper thread and waits for it; false when a stop
// was asked first (the work is then abandoned). Exceptions of the work reach
// the caller. When no thread can be started the work runs on the caller.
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
size_t RunningHelperCalls();

// Waits until every helper call has ended, at most `timeout`; whether they
// all did. The program calls it before it ends, so no helper still computes
// while the process tears down.
bool WaitForHelperCalls(std::chrono::milliseconds timeout);

}  // namespace orbenta::kernel
