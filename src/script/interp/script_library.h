#pragma once

// The interpreter object. One per process, published by the engine start-up.
// The run flags are polled by every long loop of the engine on any thread and
// written by the user interface, so they are atomic.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "runtime/cx_allocator.h"
#include "script/interp/script_function.h"
#include "script/values/variable_table.h"

namespace orbenta {

class ScriptLibrary : public CXAllocator {
 public:
  ScriptLibrary();
  ~ScriptLibrary();
  ScriptLibrary(const ScriptLibrary&) = delete;
  ScriptLibrary& operator=(const ScriptLibrary&) = delete;

  std::atomic<uint8_t> running{0};  // 1 while a run thread works
  std::atomic<uint8_t> paused{0};   // 1 while the user has paused the run
  std::atomic<uint8_t> stop{0};     // 1 once the user has asked the run to stop

  // The script's global variables, and the variables that every lookup
  // searches before all others. The tables guard themselves: plotting threads
  // read them while the script thread writes.
  VariableTable globals;
  VariableTable priorityVariables;

  // The user functions of the running script, in definition order. The
  // script thread adds them while it opens a script; the graph constructor's
  // parser looks names up on the UI thread at the same time.

  // The first function of the table with that name; null when none has it.
  ScriptFunction* FindFunction(std::string_view name) const;
  // Appends a function; returns it.
  ScriptFunction* AddFunction(std::unique_ptr<ScriptFunction> function);
  // Deletes every function.
  void ClearFunctions();

 private:
  mutable std::mutex functionsMutex_;  // guards functions_
  std::vector<std::unique_ptr<ScriptFunction>> functions_;
};

// The process's interpreter object; null until the engine start-up publishes it.
ScriptLibrary* ScriptLibraryInstance() noexcept;
void SetScriptLibraryInstance(ScriptLibrary* library) noexcept;

// True while the published interpreter's stop flag is set; false when no
// interpreter is published yet.
bool ScriptStopRequested() noexcept;

}  // namespace orbenta
