#include "script/builtins/graph_list.h"

#include <algorithm>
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

void LockedGraphList::AppendGraph(std::unique_ptr<GraphRecord> record) {
  if (!record) return;
  std::lock_guard lock(mutex_);
  graphs_.push_back(std::move(record));
}

void LockedGraphList::VisitGraphs(const std::function<void(const GraphRecord&)>& visit) const {
  std::lock_guard lock(mutex_);
  for (const auto& record : graphs_) visit(*record);
}

size_t LockedGraphList::Count() const {
  std::lock_guard lock(mutex_);
  return graphs_.size();
}

size_t LockedGraphList::RemoveScriptGraphs() {
  std::lock_guard lock(mutex_);
  const size_t before = graphs_.size();
  std::erase_if(graphs_, [](const std::unique_ptr<GraphRecord>& record) { return record->scriptCreated != 0; });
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
