/*
 * Compiles a function's body on demand and builds the name frames its recursive calls bind into.
 * Threads may race to compile: one program is published through program_, then programState_ tells
 * readers it is there. It lives until ForgetProgram or the destructor deletes it.
 */
#include "script/interp/script_function.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "script/expr/compile/body_program.h"
#include "script/expr/syntax/script_item.h"
#include "script/values/name_ids.h"

namespace orbenta {

ScriptFunction::ScriptFunction() = default;
ScriptFunction::~ScriptFunction() { ForgetProgram(); }

namespace {

// The names of one call of a function below its outermost one.
class DeeperFrame final : public FunctionScope {
 public:
  explicit DeeperFrame(const ScriptFunction& function) : FunctionScope(&function) {
    for (const std::string& name : function.paramNames) params.AddItem(name.c_str(), nullptr);
  }
};

}  // namespace

// A call at depth 3 asks for index 2: with no frames yet, three are made, so no depth is skipped.
FunctionScope& ScriptFunction::MakeFramesTo(size_t index) {
  while (frames.size() <= index) frames.push_back(std::make_shared<DeeperFrame>(*this));
  return *frames[index];
}

const BodyProgram* ScriptFunction::MakeProgram() {
  // The top-level code of a script or an included file has no name.
  std::vector<NameId> params;
  params.reserve(paramNames.size());
  for (const std::string& param : paramNames) params.push_back(InternName(param));
  std::unique_ptr<BodyProgram> made = BodyProgram::Compile(body, !name.empty(), params);
  const BodyProgram* expected = nullptr;
  // Another thread may have made it first.
  if (program_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
    // The winner hands ownership to program_; a loser's exchange put the winner's program in
    // expected, and its own is freed on return.
    expected = made.release();
  }
  const std::vector<BodyStep>& steps = expected->Steps();
  const bool loneReturn = steps.size() == 1 && steps.front().op == BodyStep::Op::kReturn &&
                          steps.front().runsStraight && steps.front().meets;
  // Stored after the pointer, so a reader that acquires this state also finds the program.
  programState_.store(loneReturn ? ProgramState::kMadeLoneReturn : ProgramState::kMade, std::memory_order_release);
  return expected;
}

void ScriptFunction::ForgetProgram() {
  programState_.store(ProgramState::kNotMade, std::memory_order_release);
  delete program_.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace orbenta
