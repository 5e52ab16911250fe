#pragma once

// The requests of one graph window to its plotting thread, first in, first
// out. Every window has a queue of its own, so no window's request can hold
// up another's, and a window's requests go with it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace orbenta::graph {

enum GraphCommand : int32_t {
  kGraphDrawAll = 1,             // the coordinate plane and all active graphs
  kGraphDeleteScriptGraphs = 2,  // the graphs that scripts made
  kGraphDrawPlane = 3,           // the coordinate plane only
  kGraphPlotPoint = 4,           // one point: the window's pending point
};

// One request. A request to delete script graphs names the last graph added
// when it was made, so graphs that a script adds afterwards stay; a request to
// plot a point carries the window's pending point once it is taken.
struct GraphRequest {
  int32_t code = 0;
  uint64_t lastAdded = 0;  // kGraphDeleteScriptGraphs
  double plotX = 0.0;      // kGraphPlotPoint: pixel position and colour word
  double plotY = 0.0;
  uint32_t plotColour = 0;
};

class GraphRequestQueue {
 public:
  // Appends a request unless the last waiting request has the same code; a
  // delete request merged that way takes the later mark. Wakes the server.
  void Queue(const GraphRequest& request);
  // Stores the window's one pending point (a later one replaces it) and
  // queues a plot request.
  void QueuePoint(double x, double y, uint32_t colour);

  // Waits until a request can be served (one is waiting while `ready` is set)
  // or `stop` is set, and takes the first one off the queue; nothing on stop.
  // The request counts as being served until Finished.
  std::optional<GraphRequest> TakeNext(const std::atomic<bool>& stop, const std::atomic<bool>& ready);
  void Finished();
  // Wakes a server waiting in TakeNext, so it reads the stop and ready flags
  // again; whoever changes them calls it.
  void Wake();
  // Drops every waiting request.
  void Purge();

  // The codes of the waiting requests, in order.
  std::vector<int32_t> Codes() const;
  size_t Size() const;
  // Waits until no request is being served and none is waiting (or the
  // waiting ones wait for `ready`), at most `bound`; true when that came.
  bool WaitUntilIdle(const std::atomic<bool>& ready, std::chrono::milliseconds bound) const;

 private:
  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable changed_;
  std::deque<GraphRequest> requests_;
  bool serving_ = false;
  double pointX_ = 0.0;  // the pending point of a plot request
  double pointY_ = 0.0;
  uint32_t pointColour_ = 0;
};

}  // namespace orbenta::graph
