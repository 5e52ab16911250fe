/*
 * Hands drawing requests from the threads that queue them to the one that serves them, under one
 * mutex and one condition variable. TakeNext blocks until there is work or a stop, and each
 * request it returns counts as being served until Finished is called, which WaitUntilIdle relies
 * on.
 */
#include "graph/graph_request_queue.h"

#include <algorithm>

namespace orbenta::graph {

void GraphRequestQueue::Queue(const GraphRequest& request) {
  {
    std::lock_guard lock(mutex_);
    // Only neighbours merge, so order is kept: codes 1, 1, 2, 1 become 1, 2, 1.
    if (!requests_.empty() && requests_.back().code == request.code) {
      // A burst of the same request is one request.
      GraphRequest& last = requests_.back();
      last.lastAdded = std::max(last.lastAdded, request.lastAdded);
      return;
    }
    requests_.push_back(request);
  }
  changed_.notify_all();
}

void GraphRequestQueue::QueuePoint(double x, double y, uint32_t colour) {
  {
    std::lock_guard lock(mutex_);
    pointX_ = x;
    pointY_ = y;
    pointColour_ = colour;
  }
  // Queue takes the same mutex, so the block above must have released it.
  Queue(GraphRequest{kGraphPlotPoint});
}

std::optional<GraphRequest> GraphRequestQueue::TakeNext(const std::atomic<bool>& stop,
                                                        const std::atomic<bool>& ready) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop.load() || (ready.load() && !requests_.empty()); });
  // Stop wins over waiting requests, which stay queued until purged.
  if (stop.load()) return std::nullopt;
  GraphRequest request = requests_.front();
  requests_.pop_front();
  // The point is read only now, so a merged request plots the latest one.
  if (request.code == kGraphPlotPoint) {
    request.plotX = pointX_;
    request.plotY = pointY_;
    request.plotColour = pointColour_;
  }
  // Set under the lock that removed the request, so no waiter sees an empty queue as idle in
  // between.
  serving_ = true;
  return request;
}

void GraphRequestQueue::Finished() {
  {
    std::lock_guard lock(mutex_);
    serving_ = false;
  }
  changed_.notify_all();
}

void GraphRequestQueue::Wake() {
  // Taking the lock orders the flag change before the waiter's next look.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

void GraphRequestQueue::Purge() {
  {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }
  changed_.notify_all();
}

std::vector<int32_t> GraphRequestQueue::Codes() const {
  std::lock_guard lock(mutex_);
  std::vector<int32_t> codes;
  for (const GraphRequest& request : requests_) codes.push_back(request.code);
  return codes;
}

size_t GraphRequestQueue::Size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool GraphRequestQueue::WaitUntilIdle(const std::atomic<bool>& ready, std::chrono::milliseconds bound) const {
  std::unique_lock lock(mutex_);
  // Requests waiting while not ready count as idle; false means the bound ran out.
  return changed_.wait_for(lock, bound, [&] { return !serving_ && (requests_.empty() || !ready.load()); });
}

}  // namespace orbenta::graph
