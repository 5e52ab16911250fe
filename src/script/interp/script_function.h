#pragma once

// One user function of a script. The same record holds the top-level
// statements of the script and of each included file (their name, tables and
// result are not used).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/script_item.h"
#include "script/expr/syntax/script_names.h"
#include "script/values/name_ids.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

class BodyProgram;

// The type words of a function header's parameters.
enum ScriptParameterType : int32_t {
  kParameterNumber = 1,  // "number"
  kParameterString = 2,  // "string"
  kParameterObject = 3,  // "object"
};

// Its parameter and local tables are the FunctionScope that expressions see
// in its outermost call, and between calls.
class ScriptFunction : public FunctionScope {
 public:
  ScriptFunction();
  ~ScriptFunction();
  ScriptFunction(const ScriptFunction&) = delete;
  ScriptFunction& operator=(const ScriptFunction&) = delete;

  ScriptItemList body;  // the statements in order
  std::string name;                 // as written after "function"
  std::vector<std::string> paramNames;  // the parameter names in declaration order
  std::vector<int32_t> paramTypes;  // ScriptParameterType of each parameter, in the same order
  // The ids of the parameter names (name_ids.h), in the same order; filled
  // at the first call (a record's calls run on one thread: the run thread
  // calls the script's functions, another thread copies of its own).
  std::vector<NameId> paramIds;
  // The value of the last `return` of a run of the body by
  // ScriptLibrary::Start; null until one ran. A call takes its own.
  std::unique_ptr<XVariable> result;
  // The records of the last calls' parameters, for the next call to bind into.
  VariableTable::SpareEntries spareParams;
  // A thread's copy of a function of the script (function_copies.h): its
  // statements give the library no lines.
  bool threadCopy = false;
  // The calls of the function running now (more than one in a recursion).
  int32_t runningCalls = 0;
  // The frames of the calls below the outermost one, by depth less one: the
  // outermost call binds its names in the function's own tables, a call at
  // depth d in frames[d - 1]. Made at the first call that reaches a depth,
  // each with the parameters' names, and kept for the next (the first ones
  // only, once the outermost call ends).
  std::vector<std::shared_ptr<FunctionScope>> frames;

  // The body compiled into one list of steps (compile/body_program.h), made at its
  // first run.
  const BodyProgram* Program() {
    if (programState_.load(std::memory_order_acquire) != ProgramState::kNotMade) [[likely]] {
      return program_.load(std::memory_order_acquire);
    }
    return MakeProgram();
  }
  // Whether the program Program() gave is one step, a `return` that the
  // body loop runs straight.
  bool LoneReturn() const {
    return programState_.load(std::memory_order_relaxed) == ProgramState::kMadeLoneReturn;
  }
  // The body changed: the next run compiles it again. Not while it runs.
  void ForgetProgram();

  // The frame of a call at `depth` (0 the outermost): the function's own
  // tables, or a frame of that depth, made with the parameters' names at
  // its first use.
  FunctionScope& FrameAt(int32_t depth) {
    if (depth <= 0) return *this;
    const size_t index = static_cast<size_t>(depth) - 1;
    if (index < frames.size()) [[likely]] return *frames[index];
    return MakeFramesTo(index);
  }

 private:
  // Program() before the body is compiled.
  [[gnu::noinline]] const BodyProgram* MakeProgram();
  // Makes the frames up to frames[index]; answers that one.
  [[gnu::noinline]] FunctionScope& MakeFramesTo(size_t index);

  enum class ProgramState : uint8_t { kNotMade, kMade, kMadeLoneReturn };
  std::atomic<const BodyProgram*> program_{nullptr};
  std::atomic<ProgramState> programState_{ProgramState::kNotMade};
};

}  // namespace orbenta
