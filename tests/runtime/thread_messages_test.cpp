/*
 * Tests a table that keeps messages posted to threads and records which thread holds which slot.
 * The first test posts, takes and removes on one thread, the second uses made-up thread ids for
 * the slots, and the third posts from several threads at once.
 */
#include "runtime/thread_messages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/thread_id.h"

namespace orbenta {
namespace {

TEST(ThreadMessages, MessagesArePostedTakenAndRemoved) {
  // TakeThrMessage gets no thread id, yet must find the entries posted to self, so the test uses
  // the real id of its own thread.
  ThreadMessageTable table(platform::CurrentThreadId());
  const uint64_t self = platform::CurrentThreadId();
  EXPECT_EQ(table.RemoveThrMessages(self, 1), -1);  // empty
  EXPECT_EQ(table.RemoveThrMessageAt(0), -1);
  EXPECT_EQ(table.PostThrMessage(self + 1, 5, 100), 1);
  EXPECT_EQ(table.PostThrMessage(self, 5, 200), 1);
  EXPECT_EQ(table.PostThrMessage(self, 6, 300), 1);
  intptr_t value = 0;
  EXPECT_EQ(table.TakeThrMessage(5, value), 1);  // the entry for another thread is passed over
  EXPECT_EQ(value, 200);
  EXPECT_EQ(table.TakeThrMessage(5, value), -1);
  EXPECT_EQ(table.MessageCount(), 2u);
  EXPECT_EQ(table.PostThrMessage(self + 1, 5, 101), 1);
  // Removes both entries for self + 1, values 100 and 101, so the 1 returned means success and is
  // no count.
  EXPECT_EQ(table.RemoveThrMessages(self + 1, 5), 1);
  EXPECT_EQ(table.MessageCount(), 1u);
  EXPECT_EQ(table.RemoveThrMessageAt(5), -1);
  EXPECT_EQ(table.RemoveThrMessageAt(0), 1);
  EXPECT_EQ(table.MessageCount(), 0u);
}

TEST(ThreadMessages, SlotsRecordTheirHolders) {
  ThreadMessageTable table(10);
  EXPECT_EQ(table.AcquireThrSlot(10, 1, 1), 1);
  EXPECT_EQ(table.Slot(0).threadId, 10u);
  // The answer depends on who asks: the holder itself gets 0 below.
  EXPECT_EQ(table.IsThrSlotBusy(20, 1), 1u);  // the main thread holds kind 1
  EXPECT_EQ(table.IsThrSlotBusy(10, 1), 0u);
  EXPECT_EQ(table.ReleaseThrSlot(10, 1), 1);
  EXPECT_EQ(table.IsThrSlotBusy(20, 1), 0u);
  EXPECT_EQ(table.ReleaseThrSlot(99, 1), 0);
  EXPECT_EQ(table.AcquireThrSlot(20, 2, 1), 1);
  // Slot 0 was released above, yet thread 20 is found in slot 1.
  EXPECT_EQ(table.Slot(1).threadId, 20u);
  EXPECT_EQ(table.ClearThrSlot(1), 1);
  EXPECT_EQ(table.Slot(1).busy, 0u);
}

TEST(ThreadMessages, ConcurrentPostersLoseNothing) {
  ThreadMessageTable table(platform::CurrentThreadId());
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&table, t] {
      for (int i = 0; i < 500; ++i) {
        table.PostThrMessage(static_cast<uint64_t>(t), i, i);
      }
    });
  }
  for (int i = 0; i < 500; ++i) {
    table.PostThrMessage(99, i, i);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Six threads and this one post 500 messages each, 7 * 500.
  EXPECT_EQ(table.MessageCount(), 3500u);
}

}  // namespace
}  // namespace orbenta
