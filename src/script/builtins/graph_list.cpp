/*
 * Holds graph records in a mutex-guarded list, finds the kept point of a record nearest to a given
 * x, and routes new records to whichever list is installed as the main one. AppendMainGraph copies
 * the installed pointer under installMutex and appends after releasing it, so the two kinds of
 * lock are not nested there. Entries share ownership of their records, so a snapshot outlives
 * removals and replacements. The list's mutex covers the list and its numbering, not the contents
 * of a record reached through a snapshot.
 */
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

enum class Comparison { kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

// a compared with b by the number operators; two doubles as doubles, which
// gives the same answer faster (a walk over many saved points asks often).
bool Holds(const XNumber& a, Comparison comparison, const XNumber& b) {
  // Both kinds must be double before fNumber is read; a mixed pair goes to the operators below. A
  // NaN x fails each of these tests, so such a point is not chosen for a double argument.
  if (a.kind == __xnDoubleNumber && b.kind == __xnDoubleNumber) {
    switch (comparison) {
      case Comparison::kLess: return a.fNumber < b.fNumber;
      case Comparison::kLessOrEqual: return a.fNumber <= b.fNumber;
      case Comparison::kGreater: return a.fNumber > b.fNumber;
      case Comparison::kGreaterOrEqual: return a.fNumber >= b.fNumber;
    }
  }
  switch (comparison) {
    case Comparison::kLess: return a < b;
    case Comparison::kLessOrEqual: return a <= b;
    case Comparison::kGreater: return a > b;
    case Comparison::kGreaterOrEqual: return a >= b;
  }
  return false;
}

std::mutex installMutex;  // guards installed; never held while a record is appended
std::shared_ptr<GraphList> installed;

}  // namespace

// ---- Records ----------------------------------------------------------------------------------

void GraphRecord::CopyFrom(const GraphRecord& source) {
  colour = source.colour;
  active = source.active;
  scriptCreated = source.scriptCreated;
  // A new formula object is made even when the source has none, so a copy has a non-null equation.
  equation = std::make_unique<EquationItem>();
  if (source.equation) *equation = *source.equation;
  reserved = source.reserved;
  variable = source.variable;
  // This frees the points, so pointers FindNearestPoint gave out earlier for this record end here.
  points.clear();
  chainPoints.clear();
  pixelPoints.clear();
}

GraphPoint* GraphRecord::FindNearestPoint(const XNumber& x, int32_t relation) const {
  // The side a candidate must lie on, and how it must compare with the point
  // found so far to replace it (nearer, or for the "at or" sides not farther).
  Comparison side = Comparison::kLess;
  Comparison replaces = Comparison::kLess;
  switch (relation) {
    case kNearestBelow:
      side = Comparison::kLess;
      replaces = Comparison::kGreater;
      break;
    case kNearestAtOrBelow:
      side = Comparison::kLessOrEqual;
      replaces = Comparison::kGreaterOrEqual;
      break;
    case kNearestAbove:
      side = Comparison::kGreater;
      replaces = Comparison::kLess;
      break;
    case kNearestAtOrAbove:
      side = Comparison::kGreaterOrEqual;
      replaces = Comparison::kLessOrEqual;
      break;
    default:
      return nullptr;
  }
  // The points are in the order kept, not sorted by x, so the whole list is walked. With x values
  // 1, 3, 3, 5 and argument 4, kNearestBelow takes 1, then the first 3, and the second 3 is not
  // greater; kNearestAtOrBelow moves on to the second 3. The 5 fails the side test.
  GraphPoint* found = nullptr;
  for (const std::unique_ptr<GraphPoint>& point : points) {
    if (!point || !point->x || !Holds(*point->x, side, x)) continue;
    if (found == nullptr || Holds(*point->x, replaces, *found->x)) found = point.get();
  }
  return found;
}

// ---- The guarded list ---------------------------------------------------------------------------

void LockedGraphList::AppendGraph(std::unique_ptr<GraphRecord> record) {
  if (!record) return;
  std::lock_guard lock(mutex_);
  // The increment comes first, so numbering starts at 1; a null record has returned above and uses
  // up no number.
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
  // Declared before the lock, so after the swap the old entries are released once the mutex is
  // free.
  std::vector<Entry> replaced;
  replaced.reserve(records.size());
  std::lock_guard lock(mutex_);
  for (std::unique_ptr<GraphRecord>& record : records) {
    // Numbering continues across a replacement: a limit read from LastAdded before it does not
    // cover these records.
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
  // If LastAdded gave 2 and a third record followed, a limit of 2 leaves the third even when a
  // script made it.
  std::erase_if(graphs_, [lastAdded](const Entry& entry) {
    return entry.record->scriptCreated != 0 && entry.added <= lastAdded;
  });
  return before - graphs_.size();
}

std::shared_ptr<GraphList> InstallMainGraphList(std::shared_ptr<GraphList> list) {
  std::lock_guard lock(installMutex);
  // After the swap the parameter holds the previous list, which the caller receives.
  installed.swap(list);
  return list;
}

void AppendMainGraph(std::unique_ptr<GraphRecord> record) {
  std::shared_ptr<GraphList> list;
  {
    std::lock_guard lock(installMutex);
    // The copy keeps the list alive if another is installed before the append; the record then
    // still goes to the earlier list.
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
