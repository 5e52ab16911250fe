// ScriptLibrary::Start: runs a body of statements, its compiled list of
// steps (compile/body_program.h), in the run stage's loop (run/body_run.h),
// with the function's scope and result and the interpreter's run control.
// An `include` statement runs the included file's body in a nested call.

#include <atomic>
#include <mutex>
#include <optional>

#include "script/expr/compile/body_program.h"
#include "script/expr/run/body_run.h"
#include "script/expr/run/evaluation_mode.h"
#include "script/interp/script_library.h"
#include "script/values/frame_owner.h"

namespace orbenta {
namespace {

std::atomic<BodyWalk> gReferenceBodyWalk{nullptr};

// A body run as top-level code or as the function's own. The one place that
// runs a body, so that the run's steps compile into one function.
bool RunBody(ScriptLibrary& library, ScriptFunction& target, bool topLevel) {
  if (CurrentEvaluationMode() == EvaluationMode::kReference) [[unlikely]] {
    const BodyWalk walk = gReferenceBodyWalk.load(std::memory_order_acquire);
    if (walk != nullptr) return walk(library, target, topLevel);
  }
  const auto runInclude = [&library](ScriptInclude& include) { library.Start(&include.main); };
  const BodyRunContext context{library, library.globals, topLevel ? nullptr : &target,
                               topLevel ? nullptr : &target.result, topLevel ? nullptr : &target.heldResult,
                               runInclude};
  return RunBodyProgram(*target.Program(), context);
}

}  // namespace

void SetReferenceBodyWalk(BodyWalk walk) noexcept { gReferenceBodyWalk.store(walk, std::memory_order_release); }

bool ScriptLibrary::Start(ScriptFunction* function) {
  // The thread that runs the script owns its variables for the run.
  std::optional<OwnFrames> owner;
  if (function == nullptr) owner.emplace();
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
  return RunBody(*this, *target, topLevel);
}

bool ScriptLibrary::StartFunction(ScriptFunction& function) { return RunBody(*this, function, false); }

}  // namespace orbenta
