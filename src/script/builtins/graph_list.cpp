#include "script/builtins/graph_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace orbenta {
namespace {

// Headless without a graph window: records go nowhere.
class DroppedGraphList : public GraphList {
 public:
  void AppendGraph(std::unique_ptr<GraphRecord>) override {}
};

std::mutex installMutex;  // guards installed; never held while a record is appended
std::shared_ptr<GraphList> installed;

}  // namespace

// ---- Records ----------------------------------------------------------------------------------

void GraphRecord::CopyFrom(const GraphRecord& source) {
  colour = source.colour;
  active = source.active;
  scriptCreated = source.scriptCreated;
  equation = std::make_unique<EquationItem>();
  if (source.equation) *equation = *source.equation;
  reserved = source.reserved;
  variable = source.variable;
  points.clear();
  pixelPoints.clear();
}

GraphPoint* GraphRecord::FindNearestPoint(const XNumber& x, int32_t relation) const {
  // Whether a candidate lies on the named side, and whether it replaces the
  // point found so far (nearer, or for the "at or" sides not farther).
  bool (*onSide)(const XNumber&, const XNumber&) = nullptr;
  bool (*replaces)(const XNumber&, const XNumber&) = nullptr;
  switch (relation) {
    case kNearestBelow:
      onSide = [](const XNumber& c, const XNumber& a) { return c < a; };
      replaces = [](const XNumber& c, const XNumber& best) { return c > best; };
      break;
    case kNearestAtOrBelow:
      onSide = [](const XNumber& c, const XNumber& a) { return c <= a; };
      replaces = [](const XNumber& c, const XNumber& best) { return c >= best; };
      break;
    case kNearestAbove:
      onSide = [](const XNumber& c, const XNumber& a) { return c > a; };
      replaces = [](const XNumber& c, const XNumber& best) { return c < best; };
      break;
    case kNearestAtOrAbove:
      onSide = [](const XNumber& c, const XNumber& a) { return c >= a; };
      replaces = [](const XNumber& c, const XNumber& best) { return c <= best; };
      break;
    default:
      return nullptr;
  }
  GraphPoint* found = nullptr;
  for (const std::unique_ptr<GraphPoint>& point : points) {
    if (!point || !point->x || !onSide(*point->x, x)) continue;
    if (found == nullptr || replaces(*point->x, *found->x)) found = point.get();
  }
  return found;
}

// ---- The guarded list ---------------------------------------------------------------------------

void LockedGraphList::AppendGraph(std::unique_ptr<GraphRecord> record) {
  if (!record) return;
  std::lock_guard lock(mutex_);
  graphs_.push_back(Entry{std::shared_ptr<GraphRecord>(std::move(record)), ++added_});
}

void LockedGraphList::VisitGraphs(const std::function<void(const GraphRecord&)>& visit) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : graphs_) visit(*entry.record);
}

size_t LockedGraphList::Count() const {
  std::lock_guard lock(mutex_);
  return graphs_.size();
}

std::vector<std::shared_ptr<GraphRecord>> LockedGraphList::Snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<GraphRecord>> records;
  records.reserve(graphs_.size());
  for (const Entry& entry : graphs_) records.push_back(entry.record);
  return records;
}

void LockedGraphList::ReplaceGraphs(std::vector<std::unique_ptr<GraphRecord>> records) {
  std::vector<Entry> replaced;
  replaced.reserve(records.size());
  std::lock_guard lock(mutex_);
  for (std::unique_ptr<GraphRecord>& record : records) {
    if (record) replaced.push_back(Entry{std::shared_ptr<GraphRecord>(std::move(record)), ++added_});
  }
  graphs_.swap(replaced);
}

uint64_t LockedGraphList::LastAdded() const {
  std::lock_guard lock(mutex_);
  return added_;
}

size_t LockedGraphList::RemoveScriptGraphs() { return RemoveScriptGraphs(UINT64_MAX); }

size_t LockedGraphList::RemoveScriptGraphs(uint64_t lastAdded) {
  std::lock_guard lock(mutex_);
  const size_t before = graphs_.size();
  std::erase_if(graphs_, [lastAdded](const Entry& entry) {
    return entry.record->scriptCreated != 0 && entry.added <= lastAdded;
  });
  return before - graphs_.size();
}

std::shared_ptr<GraphList> InstallMainGraphList(std::shared_ptr<GraphList> list) {
  std::lock_guard lock(installMutex);
  installed.swap(list);
  return list;
}

void AppendMainGraph(std::unique_ptr<GraphRecord> record) {
  std::shared_ptr<GraphList> list;
  {
    std::lock_guard lock(installMutex);
    list = installed;
  }
  if (!list) {
    static DroppedGraphList dropped;
    dropped.AppendGraph(std::move(record));
    return;
  }
  list->AppendGraph(std::move(record));
}

}  // namespace orbenta
