#pragma once

// The interpreter object. One per process, published by the engine start-up.
// It holds the parsed form of the running script (the top-level statements,
// the user functions, the included files), the global variables, the call
// stack of user functions and the run flags.
//
// The run flags are polled by every long loop of the engine on any thread and
// written by the user interface (RunControl). The script thread fills
// and clears the tables; the function and include tables and the call stack
// are guarded by one mutex because the graph constructor's parser and the
// scripts page look at them from the UI thread while a script runs. What they
// hand out is shared: a function found or on the call stack stays alive for
// its holder, also when the run's clearing drops it from the tables. A user
// function keeps the frames of its running calls in its own record: the run
// thread's calls run there, and any other thread's (a graph formula's on a
// plotting thread) on copies of the thread's own (interp/function_copies.h),
// so the threads never wait for each other's calls.
//
// Parser: script_parser.cpp (scanner), script_linker.cpp (blocks),
// script_includes.cpp. Executor: script_executor.cpp.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cx_allocator.h"
#include "runtime/light_mutex.h"
#include "runtime/run_control.h"
#include "script/expr/syntax/script_names.h"
#include "script/interp/script_function.h"
#include "script/interp/script_include.h"
#include "script/values/variable_table.h"

namespace orbenta {

class ScriptLibrary;

namespace script_library_detail {
// The interpreter whose script the calling thread runs (Start with no function).
inline constinit thread_local const ScriptLibrary* running = nullptr;
}  // namespace script_library_detail

// What a call's run of a function body hands back: the value of its
// `return` (null when it ran none), or with `held` a computed machine number
// put there without a record (function_calls.h).
struct CallResult {
  std::unique_ptr<XVariable> value;
  HeldResult* held = nullptr;
};

// The interpreter is the process's run control (runtime/run_control.h: Stop,
// Pause, Resume and the flags running, paused and stop) and its script names
// (script/expr/script_names.h: the globals and the priority variables).
class ScriptLibrary : public CXAllocator, public RunControl, public ScriptNames {
 public:
  ScriptLibrary();
  ~ScriptLibrary();
  ScriptLibrary(const ScriptLibrary&) = delete;
  ScriptLibrary& operator=(const ScriptLibrary&) = delete;

  // ---- Parsing (ScriptLibrary::Open and the includes)

  // Parses a zero-terminated ANSI script into this object's tables: the
  // top-level statements into main's body (an include's main when `include`
  // is given), each function into the function table (the include's), each
  // included file into the include table. True when the whole text was
  // accepted; false after a reported script error. What was added stays
  // until ClearRun. A null text raises std::bad_alloc.
  bool Open(const char* text, ScriptInclude* include = nullptr);
  bool Open(std::string_view text, ScriptInclude* include = nullptr);

  // Reads and parses the file of a known include record once: true when it
  // is (or was already) loaded. A relative name is looked for in `folder`
  // first, then in the working folder. A file that cannot be read, and a
  // file that is being read already (the script file, or an include that
  // leads back to itself), is a script error on `line`.
  bool LoadInclude(std::string_view fileName, const std::filesystem::path& folder, int32_t line);

  // The folder of the script being run (empty when it has none); the script's
  // includes are looked for there first.
  std::filesystem::path scriptFolder;
  // The script file being run (empty when it has none).
  std::filesystem::path scriptFile;
  // The files being read, from the script file to the one that names
  // `fileName`, and `fileName`, joined by " > ": the way an include cycle
  // closes.
  std::string IncludeChain(std::string_view fileName) const;

  // ---- Execution (ScriptLibrary::Start)

  // Runs a body: main's for null, else the function's (an include's main runs
  // as top-level code). True when the body ran to its end, a `return` ended
  // a function, or the stop flag ended the run; false when an `else` met no
  // `if` in its block.
  bool Start(ScriptFunction* function);
  // A call's run of a user function of the tables (FindFunction's; never a
  // main) with its names in `frame`, a frame of the function's: `call`
  // takes the value of its `return`. As Start: false when an `else` met no
  // `if` in its block.
  bool RunCall(ScriptFunction& function, FunctionScope& frame, CallResult& call);
  // RunCall of a function whose body is one `return` (ScriptFunction::
  // LoneReturn), without the body's loop: false, with nothing run, where
  // RunCall is to run it.
  bool RunLoneReturnCall(ScriptFunction& function, FunctionScope& frame, CallResult& call);

  // ---- Tables

  // The first user function of that name: the script's own table in
  // definition order, then the tables of the included files in include
  // order. Null when none has it.
  std::shared_ptr<ScriptFunction> FindFunction(std::string_view name) const;
  // The number of the function tables' contents: it changes whenever a
  // function or an include is added or the tables are cleared, so what
  // FindFunction answered for a name holds while it stays.
  uint64_t FunctionsGeneration() const noexcept { return functionsGeneration_.load(std::memory_order_acquire); }
  std::shared_ptr<FunctionScope> FindUserFunction(std::string_view name) const override {
    return FindFunction(name);
  }
  // Appends a function to the include's table, or to the script's own table
  // when no include is given; returns it.
  ScriptFunction* AddFunction(std::unique_ptr<ScriptFunction> function, ScriptInclude* include = nullptr);
  // Deletes every function of the script's own table. Another thread's
  // calls run on copies of its own and go on.
  void ClearFunctions();

  // The first include record of that file name; null when none.
  ScriptInclude* FindInclude(std::string_view fileName) const;
  // Appends an include record; returns it.
  ScriptInclude* AddInclude(std::unique_ptr<ScriptInclude> include);

  // A copy of an included file's top-level statements (CopyOfFunction);
  // null when the file is no longer one of the tables'.
  std::shared_ptr<ScriptFunction> CopyOfIncludeMain(const ScriptInclude& include) const;

  // Whether the calling thread runs this interpreter's script (Start with no
  // function): its calls of user functions run in the functions' own
  // records and go on the call stack.
  bool RunsOnThisThread() const noexcept { return script_library_detail::running == this; }

  // The user functions being executed by the run thread, innermost last. A
  // call pushes its function before it runs it and pops it afterwards,
  // holding the function alive meanwhile; only the run thread pushes and
  // pops, without a lock. A reader on another thread gets the functions'
  // shared owners from the tables (a function the run's clearing dropped is
  // left out).
  void PushCall(ScriptFunction& function) {
    const size_t depth = callDepth_.load(std::memory_order_relaxed);
    if (depth == callFramesRoom_) [[unlikely]] GrowCallFrames();
    callFrames_[depth].store(&function, std::memory_order_relaxed);
    callDepth_.store(depth + 1, std::memory_order_release);
  }
  void PopCall() noexcept {
    const size_t depth = callDepth_.load(std::memory_order_relaxed);
    if (depth != 0) callDepth_.store(depth - 1, std::memory_order_release);
  }
  std::vector<std::shared_ptr<ScriptFunction>> CallStack() const;

  // After a run: empties main's body, the function and include tables, the
  // call stack and the globals. The flags stay as they are.
  void ClearRun();
  // The end of a run, whatever ended it: ClearRun, the values kept for the
  // run's end freed (KeepUntilRunEnd), then stop and paused are
  // cleared, so the next run is neither stopped nor paused at once.
  void EndRun();

  // main's body holds the top-level statements; its name, tables and result
  // are not used.
  ScriptFunction main;

 private:
  // Numbers the function tables' contents again. Called with tablesMutex_ held.
  void NewFunctionsGeneration();

  mutable LightMutex tablesMutex_;  // guards functions_, includes_ and the call frames' array
  std::vector<std::shared_ptr<ScriptFunction>> functions_;
  std::vector<std::unique_ptr<ScriptInclude>> includes_;
  std::atomic<uint64_t> functionsGeneration_{0};  // written under tablesMutex_ (0: no function added yet)
  // The included files being read, outermost first, and their names as the
  // scripts wrote them; script thread only.
  std::vector<std::filesystem::path> reading_;
  std::vector<std::string> readingNames_;
  // The call stack's frames: written by the run thread alone, published
  // by callDepth_. The array is replaced (grown) only under tablesMutex_,
  // which readers hold.
  [[gnu::noinline]] void GrowCallFrames();
  std::unique_ptr<std::atomic<ScriptFunction*>[]> callFrames_;
  size_t callFramesRoom_ = 0;
  std::atomic<size_t> callDepth_{0};
};

// The process's interpreter object; null until the engine start-up publishes it.
// Publishing it installs it as the process's run control and script names
// (null removes them).
ScriptLibrary* ScriptLibraryInstance() noexcept;
void SetScriptLibraryInstance(ScriptLibrary* library) noexcept;

// Runs a body in place of its compiled list while installed: the tests
// install their plain walk of the statement tree with their reference
// evaluation of expressions (run/list_evaluation_seam.h), the reference they
// compare the compiled evaluation with. None by default; null takes the
// compiled list back.
// `scope` is the call's frame (null for top-level code) and `call` takes
// the value of its `return` (null for top-level code).
using BodyWalk = bool (*)(ScriptLibrary& library, ScriptFunction& target, FunctionScope* scope, CallResult* call);
void SetReferenceBodyWalk(BodyWalk walk) noexcept;

}  // namespace orbenta
