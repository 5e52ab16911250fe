#pragma once

// Helpers for tests of threads: every wait is bounded, so a fault shows as a
// failed expectation instead of a hung test run.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace orbenta::test {

inline constexpr std::chrono::seconds kThreadPatience{10};

// Polls until the condition holds; false when the patience runs out first.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds patience = kThreadPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs `work` on its own thread and answers whether it ended within the
// patience. A thread that does not end is left behind (the test has failed).
inline bool FinishesWithin(std::function<void()> work, std::chrono::milliseconds patience = kThreadPatience) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread runner([work = std::move(work), done] {
    work();
    done->set_value();
  });
  if (finished.wait_for(patience) != std::future_status::ready) {
    runner.detach();
    return false;
  }
  runner.join();
  return true;
}

}  // namespace orbenta::test
