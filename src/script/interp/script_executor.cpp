// ScriptLibrary::Start: runs a body of statements, its compiled list of
// steps (compile/body_program.h), in the run stage's loop (run/body_run.h),
// with the function's scope and result and the interpreter's run control.
// An `include` statement runs the included file's body in a nested call.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "script/expr/compile/body_program.h"
#include "script/expr/run/body_run.h"
#include "script/interp/function_copies.h"
#include "script/interp/script_library.h"
#include "script/values/frame_owner.h"

namespace orbenta {
namespace {

std::atomic<BodyWalk> gReferenceBodyWalk{nullptr};

// A body run as top-level code (no scope, no call) or as a call's. The one
// place that runs a body, so that the run's steps compile into one function.
// `roomKnown`: the caller found room on the stack for the body's loop.
bool RunBody(ScriptLibrary& library, ScriptFunction& target, FunctionScope* scope, CallResult* call,
             bool roomKnown = false) {
  if (const BodyWalk walk = gReferenceBodyWalk.load(std::memory_order_acquire)) [[unlikely]] {
    return walk(library, target, scope, call);
  }
  // Another thread runs the included file's statements on a copy of its own.
  const auto runInclude = [&library](ScriptInclude& include) {
    if (library.RunsOnThisThread()) {
      library.Start(&include.main);
    } else if (const std::shared_ptr<ScriptFunction> copy = ThreadCopyOfIncludeMain(library, include)) {
      RunBody(library, *copy, nullptr, nullptr);
    }
  };
  const BodyRunContext context{library,
                               library.globals,
                               scope,
                               call != nullptr ? &call->value : nullptr,
                               call != nullptr ? &call->held : nullptr,
                               runInclude,
                               !target.threadCopy,
                               roomKnown};
  return RunBodyProgram(*target.Program(), context);
}

}  // namespace

void SetReferenceBodyWalk(BodyWalk walk) noexcept { gReferenceBodyWalk.store(walk, std::memory_order_release); }

namespace {

// Marks the calling thread as the one that runs the interpreter's script.
class RunningScript {
 public:
  explicit RunningScript(const ScriptLibrary& library) : previous_(script_library_detail::running) {
    script_library_detail::running = &library;
  }
  ~RunningScript() { script_library_detail::running = previous_; }
  RunningScript(const RunningScript&) = delete;
  RunningScript& operator=(const RunningScript&) = delete;

 private:
  const ScriptLibrary* previous_;
};

}  // namespace

bool ScriptLibrary::Start(ScriptFunction* function) {
  // The thread that runs the script owns its variables for the run, and
  // runs its user functions in their own records.
  std::optional<OwnFrames> owner;
  std::optional<RunningScript> running;
  if (function == nullptr) {
    owner.emplace();
    running.emplace(*this);
  }
  ScriptFunction* target = function != nullptr ? function : &main;
  // The top-level code of the script and of an included file runs without a
  // function scope: its names are the globals, and `return` does not end it.
  bool topLevel = target == &main;
  if (!topLevel) {
    std::lock_guard lock(tablesMutex_);
    for (const std::unique_ptr<ScriptInclude>& include : includes_) {
      if (&include->main == target) topLevel = true;
    }
  }
  if (topLevel) return RunBody(*this, *target, nullptr, nullptr);
  // A function started so runs in its own tables and keeps its result.
  CallResult call;
  const bool ended = RunBody(*this, *target, target, &call);
  target->result = std::move(call.value);
  return ended;
}

bool ScriptLibrary::RunCall(ScriptFunction& function, FunctionScope& frame, CallResult& call) {
  // The dispatcher refuses a call that would leave the stack too little
  // room: the body's loop has the room it needs.
  return RunBody(*this, function, &frame, &call, true);
}

bool ScriptLibrary::RunLoneReturnCall(ScriptFunction& function, FunctionScope& frame, CallResult& call) {
  if (gReferenceBodyWalk.load(std::memory_order_relaxed) != nullptr) return false;
  return RunLoneReturn(*function.Program(), *this, frame, call.value, call.held, !function.threadCopy);
}

}  // namespace orbenta
