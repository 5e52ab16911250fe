/*
 * Flattens a tree of script statements into steps whose jumps are step indexes, and keeps the
 * result with the function. List walks one block and hands nested ones to Loop and Chain, which
 * call List again for the children; forward jumps are filled in once their destination is reached.
 * A false from any of them abandons the whole body. Steps and runs point into the tree, which must
 * outlive the program.
 */
#include "script/interp/body_program.h"

#include <limits>

#include "script/interp/script_function.h"
#include "script/interp/script_item.h"

namespace orbenta {
namespace {

using Op = BodyStep::Op;

// Deeper blocks keep the tree walk, which needs no stack of the compiler's.
constexpr int kMostDepth = 64;

class BodyCompiler {
 public:
  // The body itself has depth 0, so blocks down to depth 64 compile and one at 65 refuses the
  // body.
  bool List(const std::vector<std::unique_ptr<ScriptItem>>& items, int depth) {
    if (depth > kMostDepth) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      ScriptItem& item = *items[i];
      if (item.kind == kItemStatement) {
        std::size_t end = i + 1;
        while (end < items.size() && items[end]->kind == kItemStatement) ++end;
        if (end - i == 1) {
          Emit(Op::kStatement, item);
          continue;
        }
        if (end > std::numeric_limits<uint32_t>::max()) return false;
        // Here target is the index of the run, not of a step. With three statements and then an
        // `if` at index 3, i = 0 and end = 3 store the run {0, 3}, and i = 2 lets the increment
        // land on the `if`.
        steps[Emit(Op::kStatements, item, false)].target = static_cast<uint32_t>(runs.size());
        runs.push_back({&items, static_cast<uint32_t>(i), static_cast<uint32_t>(end - i)});
        i = end - 1;
        continue;
      }
      switch (item.Keyword()) {
        case kKeywordBreak:
        case kKeywordContinue: {
          if (loops_.empty()) return false;  // the tree walk ends the block
          // The destination is not known yet, so the step's index waits with the innermost loop
          // until Loop has placed its end.
          const bool isBreak = item.Keyword() == kKeywordBreak;
          (isBreak ? loops_.back().breaks : loops_.back().continues).push_back(Emit(isBreak ? Op::kBreak : Op::kContinue, item));
          break;
        }
        case kKeywordFunction:
        case kKeywordNone:
          Emit(Op::kNothing, item);
          break;
        case kKeywordReturn:
          Emit(Op::kReturn, item);
          break;
        case kKeywordInclude:
          Emit(Op::kInclude, item);
          break;
        case kKeywordDo:
        case kKeywordWhile:
        case kKeywordFor:
          if (!Loop(item, depth)) return false;
          break;
        case kKeywordIf: {
          std::size_t last = i;
          // The `else` and `else if` that follow, each right after an `if` or `else if`.
          while (last + 1 < items.size() && items[last + 1]->kind != kItemStatement &&
                 items[last + 1]->Keyword() == kKeywordElse && !IsPlainElse(*items[last])) {
            ++last;
          }
          if (!Chain(items, i, last, depth)) return false;
          i = last;
          break;
        }
        default:
          // switch, case, default, and an `else` that follows no `if`.
          return false;
      }
    }
    return true;
  }

  std::vector<BodyStep> steps;
  std::vector<StatementRun> runs;

 private:
  struct LoopJumps {
    std::vector<std::size_t> breaks;
    std::vector<std::size_t> continues;
  };

  static bool IsPlainElse(const ScriptItem& item) {
    return item.kind != kItemStatement && item.Keyword() == kKeywordElse &&
           !(item.keywords.size() > 1 && item.keywords[1] == kKeywordIf);
  }

  // Returns an index, not a reference, because later steps may reallocate the vector.
  std::size_t Emit(Op op, ScriptItem& item, bool meets = true) {
    BodyStep step;
    step.op = op;
    step.meets = meets;
    step.item = &item;
    steps.push_back(step);
    return steps.size() - 1;
  }
  uint32_t Here() const { return static_cast<uint32_t>(steps.size()); }

  // A `while` over one statement becomes 0 kWhile, 1 kStatement, 2 kLoopTest: a true test at 2
  // goes back to 1, `continue` goes to 2, `break` and a false first test go to 3. A `do` enters
  // its body untested, so its entry gets no target.
  bool Loop(ScriptItem& item, int depth) {
    const int32_t keyword = item.Keyword();
    const Op enter = keyword == kKeywordDo ? Op::kDo : keyword == kKeywordFor ? Op::kFor : Op::kWhile;
    const std::size_t entry = Emit(enter, item);
    const uint32_t body = Here();
    loops_.emplace_back();
    if (!List(item.children, depth + 1)) return false;
    const uint32_t passEnd = Here();
    const std::size_t test = Emit(keyword == kKeywordFor ? Op::kForNext : Op::kLoopTest, item, false);
    steps[test].target = body;
    const uint32_t after = Here();
    if (enter != Op::kDo) steps[entry].target = after;
    for (const std::size_t jump : loops_.back().breaks) steps[jump].target = after;
    for (const std::size_t jump : loops_.back().continues) steps[jump].target = passEnd;
    loops_.pop_back();
    return true;
  }

  // items[first] is the `if`, up to items[last] its `else if` and `else`.
  // Each branch is met in turn while none was taken; after a branch taken,
  // each later one is met to be passed over.
  bool Chain(const std::vector<std::unique_ptr<ScriptItem>>& items, std::size_t first, std::size_t last, int depth) {
    // With `if`, `else if`, `else` of one statement each, the tests are steps 0 and 3, the kElse
    // is 6, the jumps are 2, 5 and 8, and the kElseSkipped steps are 9 and 10. The jumps then lead
    // to 9, 10 and 11.
    std::vector<std::size_t> tests;
    std::vector<std::size_t> ends;
    for (std::size_t k = first; k <= last; ++k) {
      ScriptItem& item = *items[k];
      const Op op = k == first ? Op::kIf : IsPlainElse(item) ? Op::kElse : Op::kElseIf;
      if (!tests.empty()) steps[tests.back()].target = Here();
      const std::size_t entry = Emit(op, item);
      if (op != Op::kElse) tests.push_back(entry);
      if (!List(item.children, depth + 1)) return false;
      if (last > first) ends.push_back(Emit(Op::kJump, item, false));
    }
    // A branch taken goes on to the passing over of the branches after it.
    for (std::size_t k = first + 1; k <= last; ++k) {
      steps[ends[k - first - 1]].target = Here();
      Emit(Op::kElseSkipped, *items[k]);
    }
    const uint32_t after = Here();
    if (!ends.empty()) steps[ends.back()].target = after;
    // Target 0 means not yet set, as a test's destination always lies behind it. This happens when
    // no plain `else` ends the chain.
    if (!tests.empty() && steps[tests.back()].target == 0) steps[tests.back()].target = after;
    return true;
  }

  std::vector<LoopJumps> loops_;
};

}  // namespace

std::unique_ptr<BodyProgram> BodyProgram::Compile(const std::vector<std::unique_ptr<ScriptItem>>& body) {
  BodyCompiler compiler;
  if (!compiler.List(body, 0)) return nullptr;
  // No target exceeds the number of steps, so below this limit the casts in Here lost nothing.
  if (compiler.steps.size() >= std::numeric_limits<uint32_t>::max()) return nullptr;
  auto program = std::make_unique<BodyProgram>();
  program->steps_ = std::move(compiler.steps);
  program->runs_ = std::move(compiler.runs);
  return program;
}

}  // namespace orbenta

namespace orbenta {

// Compiles on first use and remembers a refusal, so the body is not tried again on every call. If
// two threads compile at once, the exchange keeps one program; the loser's is freed with `made`,
// and expected then holds the winner's.
const BodyProgram* ScriptFunction::Program() {
  const ProgramState state = programState_.load(std::memory_order_acquire);
  if (state == ProgramState::kMade) return program_.load(std::memory_order_acquire);
  if (state == ProgramState::kRefused) return nullptr;
  std::unique_ptr<BodyProgram> made = BodyProgram::Compile(body);
  if (made == nullptr) {
    programState_.store(ProgramState::kRefused, std::memory_order_release);
    return nullptr;
  }
  const BodyProgram* expected = nullptr;
  // Another thread may have made it first.
  if (program_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
    expected = made.release();
  }
  programState_.store(ProgramState::kMade, std::memory_order_release);
  return expected;
}

// Deletes the program, so no pointer that Program returned may still be in use.
void ScriptFunction::ForgetProgram() {
  programState_.store(ProgramState::kNotMade, std::memory_order_release);
  delete program_.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace orbenta
