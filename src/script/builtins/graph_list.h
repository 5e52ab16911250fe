#pragma once

// The graphs of the main graph window as the engine sees them. The drawgraph
// built-in appends a GraphRecord to the list installed here; the window's
// plotting thread reads the same list. The desktop program installs the list
// of its main graph window; without one, records are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "script/expr/equation_item.h"

namespace orbenta {

// One graph y = f(x). The plotting side keeps its computed points beside it.
struct GraphRecord {
  std::unique_ptr<EquationItem> equation;  // the formula; owned
  uint8_t active = 0;                      // 1: the graph is checked (drawn)
  uint32_t colour = 0;                     // 0x00BBGGRR, red in the low byte
  std::string variable;                    // the name of the formula's free variable
  uint8_t scriptCreated = 0;               // 1: made by a script; removed by the delete-script-graphs request
};

class GraphList {
 public:
  virtual ~GraphList() = default;
  // Appends a record at the end of the list; may be called from any thread
  // while another thread reads the list.
  virtual void AppendGraph(std::unique_ptr<GraphRecord> record) = 0;
};

// A graph list guarded by one mutex: appends, reads and removals never
// overlap. The desktop program's graph window keeps its graphs in one.
class LockedGraphList : public GraphList {
 public:
  void AppendGraph(std::unique_ptr<GraphRecord> record) override;

  // Calls `visit` for each record in order while holding the lock; `visit`
  // must not call back into the list.
  void VisitGraphs(const std::function<void(const GraphRecord&)>& visit) const;
  size_t Count() const;
  // Removes every record made by a script; answers how many went.
  size_t RemoveScriptGraphs();

 private:
  mutable std::mutex mutex_;  // guards graphs_
  std::vector<std::unique_ptr<GraphRecord>> graphs_;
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
