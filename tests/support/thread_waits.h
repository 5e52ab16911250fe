#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/thread_id.h"
#include "support/patience.h"

namespace orbenta::test {

// Waits until the thread with kernel id `threadId` (platform::CurrentThreadId() on that thread)
// sleeps in the kernel in a wait (a lock, a condition variable, a semaphore: a futex; or a sleep of
// its own), and stays there. A thread asleep there goes on only when it is woken or its wait's own
// clock runs out, so a check that it has not got in, or not answered, made after this wait holds
// without any guess of how long the thread needs to get there. With `rounds`, the thread must also
// have woken and gone to sleep again that often first: a wait that rechecks its condition on a
// clock has then been round its recheck. False when the patience runs out first or the thread has
// ended.
bool WaitUntilThreadSleeps(uint32_t threadId, int rounds = 0,
                           std::chrono::milliseconds patience = Patience(std::chrono::milliseconds(std::chrono::seconds(10))));

// A thread started by StartThread: its kernel id at once, its answer when it ends.
template <typename T>
struct StartedThread {
  uint32_t id;
  std::future<T> answer;
};

// Runs `work` on a thread of its own.
template <typename Work>
StartedThread<std::invoke_result_t<Work>> StartThread(Work work) {
  auto started = std::make_shared<std::promise<uint32_t>>();
  std::future<uint32_t> id = started->get_future();
  auto answer = std::async(std::launch::async, [started, work = std::move(work)]() mutable {
    started->set_value(platform::CurrentThreadId());
    return work();
  });
  return {id.get(), std::move(answer)};
}

}  // namespace orbenta::test
