#pragma once

// What expressions see of the running script: the variables every lookup
// searches first, the global variables, one user function's parameters and
// locals, and whether a name is one of the script's functions. The
// interpreter's objects are these (the interpreter object is the process's
// ScriptNames, each user function a FunctionScope), and publishing the
// interpreter installs it, so that expressions and built-ins know only this
// much of the interpreter above them.

#include <atomic>
#include <memory>
#include <string_view>

#include "script/values/variable_table.h"

namespace orbenta {

// The names of one user function besides the globals: the function's own
// tables, or a frame of one of its calls. A scope held by shared ownership
// (the interpreter's tables, a function's frames) lends it to whoever must
// keep its names alive: weak_from_this().lock().
class FunctionScope : public std::enable_shared_from_this<FunctionScope> {
 public:
  VariableTable params;  // the parameters, in declaration order
  VariableTable locals;  // the variables the function's statements make

  // The function whose names these are: the scope itself, or the function a
  // call's frame belongs to. Every frame of a function holds its parameters
  // where the function's own tables hold them.
  const FunctionScope* Function() const noexcept { return function_; }

 protected:
  FunctionScope() = default;
  explicit FunctionScope(const FunctionScope* function) noexcept : function_(function) {}
  ~FunctionScope() = default;

 private:
  const FunctionScope* function_ = this;
};

class ScriptNames {
 public:
  ScriptNames(const ScriptNames&) = delete;
  ScriptNames& operator=(const ScriptNames&) = delete;

  // The first user function of that name; null when none has it. Shared:
  // the function stays alive for the caller while the run's clearing drops it.
  virtual std::shared_ptr<FunctionScope> FindUserFunction(std::string_view name) const = 0;

  // The script's global variables, and the variables that every lookup
  // searches before all others. The tables guard themselves: plotting threads
  // read them while the script thread writes.
  VariableTable globals;
  VariableTable priorityVariables;

 protected:
  ScriptNames() = default;
  ~ScriptNames() = default;
};

// The process's script names; null until the interpreter installs them. Null
// removes them. The caller keeps the object alive while expressions run.
void InstallScriptNames(ScriptNames* names) noexcept;
namespace script_names_detail {
inline std::atomic<ScriptNames*> installed{nullptr};
}  // namespace script_names_detail
// Read inline: every variable access of the evaluator asks for it.
inline ScriptNames* ScriptNamesInstance() noexcept {
  return script_names_detail::installed.load(std::memory_order_acquire);
}

}  // namespace orbenta
