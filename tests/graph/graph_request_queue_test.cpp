/*
 * Checks the queue that hands graph requests to a serving thread: which requests merge while
 * waiting, what a merged one carries, and how the server blocks and is released. Requests enter
 * through Queue or QueuePoint and leave through TakeNext, with Finished called after each is
 * served. The ready and stop flags belong to the caller, not the queue, so the threaded tests call
 * Wake after changing one. The single-threaded tests set ready beforehand, so that TakeNext has no
 * reason to wait.
 */
#include "graph/graph_request_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "support/thread_waits.h"

namespace orbenta::graph {
namespace {

using namespace std::chrono_literals;

TEST(GraphRequestQueue, ARequestLikeTheLastWaitingOneIsNotQueuedAgain) {
  struct Case {
    std::vector<int32_t> queued;
    std::vector<int32_t> waiting;
  };
  // Only neighbours merge: in {1, 3, 1} the last waiting code is 3 when the second 1 arrives, so
  // both stay, while {2, 2, 1, 1, 3} loses one 2 and one 1.
  const Case cases[] = {
      {{1, 1}, {1}},
      {{1, 3, 1}, {1, 3, 1}},
      {{1, 4, 1}, {1, 4, 1}},
      {{4, 4, 4}, {4}},
      {{2, 2, 1, 1, 3}, {2, 1, 3}},
      {{3, 1, 1, 2, 2, 4}, {3, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    GraphRequestQueue queue;
    for (const int32_t code : c.queued) queue.Queue(GraphRequest{code});
    EXPECT_EQ(queue.Codes(), c.waiting);
  }
}

TEST(GraphRequestQueue, AMergedDeleteRequestCoversTheGraphsOfBoth) {
  GraphRequestQueue queue;
  queue.Queue(GraphRequest{kGraphDeleteScriptGraphs, 3});
  queue.Queue(GraphRequest{kGraphDeleteScriptGraphs, 5});
  const std::atomic<bool> stop{false};
  const std::atomic<bool> ready{true};
  const std::optional<GraphRequest> request = queue.TakeNext(stop, ready);
  ASSERT_TRUE(request);
  // The 5 comes from the second request, so merging must not simply drop the newcomer.
  EXPECT_EQ(request->lastAdded, 5u);
}

TEST(GraphRequestQueue, TwoPointsBeforeServingPlotOnlyTheSecond) {
  GraphRequestQueue queue;
  queue.QueuePoint(10.0, 20.0, 0xFF);
  queue.QueuePoint(30.0, 40.0, 0xFF00);
  EXPECT_EQ(queue.Codes(), std::vector<int32_t>{kGraphPlotPoint});
  const std::atomic<bool> stop{false};
  const std::atomic<bool> ready{true};
  const std::optional<GraphRequest> request = queue.TakeNext(stop, ready);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->plotX, 30.0);
  EXPECT_EQ(request->plotY, 40.0);
  EXPECT_EQ(request->plotColour, 0xFF00u);
}

TEST(GraphRequestQueue, ARequestAskedForWhileTheSameIsServedIsKept) {
  // The view may have changed since the drawing in progress began.
  GraphRequestQueue queue;
  queue.Queue(GraphRequest{kGraphDrawAll});
  const std::atomic<bool> stop{false};
  const std::atomic<bool> ready{true};
  // Finished is not called, so this request still counts as being served when its twin arrives;
  // merging looks only at what waits.
  ASSERT_TRUE(queue.TakeNext(stop, ready));
  queue.Queue(GraphRequest{kGraphDrawAll});
  EXPECT_EQ(queue.Codes(), std::vector<int32_t>{kGraphDrawAll});
}

TEST(GraphRequestQueue, RequestsWaitForReadyAndComeOutInOrder) {
  GraphRequestQueue queue;
  std::atomic<bool> stop{false};
  std::atomic<bool> ready{false};
  // No two neighbours are equal, so all four stay queued.
  for (const int32_t code : {3, 4, 2, 1}) queue.Queue(GraphRequest{code});
  std::vector<int32_t> served;
  std::atomic<bool> taking{true};
  std::promise<uint32_t> serverStarted;
  std::thread server([&] {
    serverStarted.set_value(platform::CurrentThreadId());
    while (const std::optional<GraphRequest> request = queue.TakeNext(stop, ready)) {
      served.push_back(request->code);
      queue.Finished();
    }
    taking.store(false);
  });
  // A sleeping server has reached its wait in TakeNext, so the checks below don't pass merely
  // because the thread has yet to start.
  EXPECT_TRUE(orbenta::test::WaitUntilThreadSleeps(serverStarted.get_future().get()));
  EXPECT_TRUE(queue.WaitUntilIdle(ready, 0ms)) << "nothing can be served while not ready";
  EXPECT_EQ(queue.Size(), 4u);
  ready.store(true);
  queue.Wake();
  EXPECT_TRUE(queue.WaitUntilIdle(ready, 10s));
  stop.store(true);
  queue.Wake();
  // The join must precede reading served, a plain vector that the server thread writes.
  server.join();
  EXPECT_EQ(served, (std::vector<int32_t>{3, 4, 2, 1}));
}

TEST(GraphRequestQueue, AStopEndsTheWaitAndPurgeDropsWhatWaits) {
  GraphRequestQueue queue;
  std::atomic<bool> stop{false};
  const std::atomic<bool> ready{false};
  // With a request waiting but ready false throughout, only the stop can end TakeNext, and it must
  // return empty.
  queue.Queue(GraphRequest{kGraphDrawAll});
  bool gotNothing = false;
  std::promise<uint32_t> serverStarted;
  std::thread server([&] {
    serverStarted.set_value(platform::CurrentThreadId());
    gotNothing = !queue.TakeNext(stop, ready);
  });
  EXPECT_TRUE(orbenta::test::WaitUntilThreadSleeps(serverStarted.get_future().get()));
  stop.store(true);
  queue.Wake();
  server.join();
  EXPECT_TRUE(gotNothing);
  queue.Purge();
  EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
}  // namespace orbenta::graph
