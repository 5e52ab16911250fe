/*
 * Checks both ways out of a sleep on an atomic word: the word already differs from the expected
 * value, or it is changed and a sleeper woken.
 */
#include "platform/word_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "support/thread_waits.h"

namespace orbenta::platform {
namespace {

TEST(WordWait, ASleeperOfAChangedWordReturnsAtOnce) {
  std::atomic<uint32_t> word{1};
  SleepWhileWordIs(word, 2);  // would sleep for good if it slept
  EXPECT_EQ(word.load(), 1u);
  WakeOneWordSleeper(word);  // nobody asleep: nothing happens
}

TEST(WordWait, ASleeperWakesWhenWokenAfterTheWordChanged) {
  std::atomic<uint32_t> word{0};
  auto sleeper = test::StartThread([&] {
    int sleeps = 0;
    while (word.load() == 0) {
      SleepWhileWordIs(word, 0);
      ++sleeps;
    }
    return sleeps;
  });
  ASSERT_TRUE(test::WaitUntilThreadSleeps(sleeper.id));
  // The store must come before the wake: a sleeper woken while the word is still 0 would loop and
  // sleep again.
  word.store(1);
  WakeOneWordSleeper(word);
  EXPECT_GE(sleeper.answer.get(), 1);
}

}  // namespace
}  // namespace orbenta::platform
