#pragma once

// Helpers for tests of threads: every wait is bounded, so a fault shows as a
// failed expectation instead of a hung test run.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "support/waits.h"

namespace orbenta::test {

inline constexpr std::chrono::seconds kThreadPatience{10};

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
