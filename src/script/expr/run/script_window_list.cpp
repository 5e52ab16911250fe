/*
 * Keeps one process-wide list of windows behind a mutex, which appending, copying and clearing
 * each hold for their whole body.
 */
#include "script/expr/run/script_window_list.h"

#include <mutex>

namespace orbenta {

namespace {

std::mutex& ListLock() {
  static std::mutex lock;
  return lock;
}

std::vector<ScriptWindowEntry>& List() {
  static std::vector<ScriptWindowEntry> list;
  return list;
}

}  // namespace

void AppendScriptWindow(uint64_t window, const std::string& name) {
  const std::lock_guard<std::mutex> hold(ListLock());
  List().push_back({window, name});
}

std::vector<ScriptWindowEntry> ScriptWindowEntries() {
  const std::lock_guard<std::mutex> hold(ListLock());
  // The copy is made before the lock is released, so later appends don't disturb a caller's loop.
  return List();
}

void ClearScriptWindowList() {
  const std::lock_guard<std::mutex> hold(ListLock());
  List().clear();
}

}  // namespace orbenta
