/*
 * Checks how a wait takes over Ctrl+C, that is SIGINT, from the process's handler. While an
 * InterruptWait lives, the signal is blocked in its thread, so one that arrives stays pending
 * until the wait takes it or the release lets it through. The fixture installs a counting handler,
 * which tells these two outcomes apart, and puts the earlier handler back afterwards.
 */
#include "platform/process_end.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>

#include "platform/thread.h"

namespace orbenta::platform {
namespace {

std::atomic<int> handled{0};
// A signal handler may do very little; adding to a lock-free atomic is among the things allowed.
extern "C" void CountInterrupt(int) { handled.fetch_add(1); }

bool InterruptHeldBackHere() {
  sigset_t mask;
  sigemptyset(&mask);
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGINT) == 1;
}

// The process's interrupt handler is a counter for the test's time.
class InterruptWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sigaction(SIGINT, nullptr, &before_), 0);
    Count();
    // The tests need an unblocked SIGINT to start from, or the checks after the wait would say
    // nothing.
    ASSERT_FALSE(InterruptHeldBackHere());
  }
  void TearDown() override { sigaction(SIGINT, &before_, nullptr); }

  // The handler counts from 0.
  static void Count() {
    handled = 0;
    struct sigaction counting {};
    counting.sa_handler = CountInterrupt;
    sigemptyset(&counting.sa_mask);
    sigaction(SIGINT, &counting, nullptr);
  }

  static bool HandlerIsTheSystems() {
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler == SIG_DFL;
  }

 private:
  struct sigaction before_ {};
};

TEST_F(InterruptWaits, AnInterruptIsTakenByTheWaitWhetherItCameBeforeOrDuringItAndNeverByTheHandler) {
  for (const bool during : {false, true}) {
    SCOPED_TRACE(during ? "during the wait" : "before the wait");
    // Needed in each pass: a taken interrupt leaves the system's default action in place, so the
    // first pass has removed the counter.
    Count();
    {
      InterruptWait wait;
      EXPECT_TRUE(InterruptHeldBackHere());
      const pthread_t self = ::pthread_self();
      Thread sender;
      if (during) {
        ASSERT_TRUE(sender.Start([self] { ::pthread_kill(self, SIGINT); }, 0));
      } else {
        ::pthread_kill(self, SIGINT);
      }
      // The long limit is only a ceiling, as the wait ends once the signal comes. Whether it was
      // already pending or arrives later, the outcome must be the same.
      EXPECT_EQ(wait.Wait(10'000), InterruptWait::Outcome::kInterrupted);
      sender.Join();
      EXPECT_TRUE(HandlerIsTheSystems()) << "the next interrupt is not the system's";
      // A limit of 0 only looks whether something is pending.
      EXPECT_EQ(wait.Wait(0), InterruptWait::Outcome::kTimedOut) << "the interrupt was taken twice";
    }
    EXPECT_FALSE(InterruptHeldBackHere());
    EXPECT_EQ(handled.load(), 0);
  }
}

TEST_F(InterruptWaits, AWakeFromAnotherThreadEndsTheWaitAndAnInterruptNotTakenGoesToTheHandlerAtTheRelease) {
  InterruptWait wait;
  EXPECT_EQ(wait.Wait(0), InterruptWait::Outcome::kTimedOut);
  Thread waker;
  ASSERT_TRUE(waker.Start([&wait] { wait.Wake(); }, 0));
  // The wake may come before this wait begins and must still end it.
  EXPECT_EQ(wait.Wait(10'000), InterruptWait::Outcome::kWoken);
  waker.Join();
  ::pthread_kill(::pthread_self(), SIGINT);
  // The signal is blocked in this thread, so it is pending and the handler has not run.
  EXPECT_EQ(handled.load(), 0);
  wait.Release();
  // Unblocking delivers the pending signal before the call returns, so the count can be read at
  // once.
  EXPECT_EQ(handled.load(), 1);
  EXPECT_FALSE(InterruptHeldBackHere());
  EXPECT_FALSE(HandlerIsTheSystems());
}

TEST_F(InterruptWaits, AWaitMadeWhereInterruptsAreHeldBackLeavesThemHeldBack) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
  {
    InterruptWait wait;
    wait.Release();
    EXPECT_TRUE(InterruptHeldBackHere());
  }
  // Neither the release nor the destructor may unblock a signal that was blocked before the wait
  // was made.
  EXPECT_TRUE(InterruptHeldBackHere());
  ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

}  // namespace
}  // namespace orbenta::platform
