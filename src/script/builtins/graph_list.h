#pragma once

// The graphs of a graph window as the engine sees them. The drawgraph
// built-in appends a GraphRecord to the main graph window's list installed
// here; the window's plotting thread draws from the same list while the graph
// constructor replaces it. The desktop program installs the list of its main
// graph window; without one, records are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/expr/syntax/equation_item.h"
#include "script/values/graph_point.h"

namespace orbenta {

// The sides GraphRecord::FindNearestPoint looks on.
enum NearestPointRelation : int32_t {
  kNearestBelow = 0,      // x strictly below the argument
  kNearestAtOrBelow = 1,  // x at or below it
  kNearestAbove = 3,      // x strictly above it
  kNearestAtOrAbove = 4,  // x at or above it
};

// A pixel position collected for the drawing of a graph.
struct PixelPoint {
  float x = 0.0F;
  float y = 0.0F;
};

// One graph y = f(x) with the points computed for it. Whoever holds a record
// from a list's snapshot may change its points; its formula and settings stay
// as they were made (an edit replaces the record).
struct GraphRecord {
  std::unique_ptr<EquationItem> equation;  // the formula; owned
  // The computed points kept between drawings, in the order they were kept.
  std::vector<std::unique_ptr<GraphPoint>> points;
  // The other points computed while kept points were being saved: the kept
  // ones link to them by `next`, so they live as long as the record.
  std::unordered_map<const GraphPoint*, std::unique_ptr<GraphPoint>> chainPoints;
  uint8_t active = 0;                      // 1: the graph is checked (drawn)
  uint32_t colour = 0;                     // 0x00BBGGRR, red in the low byte
  std::string variable;                    // the name of the formula's free variable
  int32_t reserved = 0;                    // copied with the record, read by nobody
  uint8_t scriptCreated = 0;               // 1: made by a script; removed by the delete-script-graphs request
  // Pixel positions of the drawing in progress; emptied after each drawing.
  std::vector<PixelPoint> pixelPoints;

  // Makes this record a copy of `source` to edit: a copy of its formula, its
  // colour, flags, reserved word and variable name; no points.
  void CopyFrom(const GraphRecord& source);

  // The kept point whose x is nearest to `x` on the side `relation` names
  // (NearestPointRelation); null when no point lies there or for another
  // relation. Among points with equal x the last in the list wins for the
  // "at or" relations, the first for the strict ones.
  GraphPoint* FindNearestPoint(const XNumber& x, int32_t relation) const;
};

class GraphList {
 public:
  virtual ~GraphList() = default;
  // Appends a record at the end of the list; may be called from any thread
  // while another thread reads the list.
  virtual void AppendGraph(std::unique_ptr<GraphRecord> record) = 0;
};

// A graph list guarded by one mutex: appends, reads, replacements and
// removals never overlap, and a drawing works on a snapshot that keeps its
// records alive while the list changes. The desktop program's graph windows
// keep their graphs in one.
class LockedGraphList : public GraphList {
 public:
  void AppendGraph(std::unique_ptr<GraphRecord> record) override;

  // Calls `visit` for each record in order while holding the lock; `visit`
  // must not call back into the list.
  void VisitGraphs(const std::function<void(const GraphRecord&)>& visit) const;
  size_t Count() const;
  // The records in order, shared with the list.
  std::vector<std::shared_ptr<GraphRecord>> Snapshot() const;
  // Replaces the whole list (the graph constructor's OK).
  void ReplaceGraphs(std::vector<std::unique_ptr<GraphRecord>> records);

  // Every record ever added gets the next number of this list, from 1 on;
  // the number of the last one (0 before any).
  uint64_t LastAdded() const;
  // Removes every record made by a script; answers how many went.
  size_t RemoveScriptGraphs();
  // Removes the records made by a script that were added up to number
  // `lastAdded`, keeping those added later; answers how many went.
  size_t RemoveScriptGraphs(uint64_t lastAdded);

 private:
  struct Entry {
    std::shared_ptr<GraphRecord> record;
    uint64_t added = 0;  // the record's number in this list
  };

  mutable std::mutex mutex_;  // guards graphs_ and added_
  std::vector<Entry> graphs_;
  uint64_t added_ = 0;
};

// Installs the main graph window's list and returns the previous one; null
// installs the default, which drops every record.
std::shared_ptr<GraphList> InstallMainGraphList(std::shared_ptr<GraphList> list);
// Appends a record to the installed list.
void AppendMainGraph(std::unique_ptr<GraphRecord> record);

// Installs a list for the life of the object and restores the previous one.
class ScopedMainGraphList {
 public:
  explicit ScopedMainGraphList(std::shared_ptr<GraphList> list) : previous_(InstallMainGraphList(std::move(list))) {}
  ~ScopedMainGraphList() { InstallMainGraphList(std::move(previous_)); }
  ScopedMainGraphList(const ScopedMainGraphList&) = delete;
  ScopedMainGraphList& operator=(const ScopedMainGraphList&) = delete;

 private:
  std::shared_ptr<GraphList> previous_;
};

}  // namespace orbenta
