/*
 * Gives a thread its own deep copies of script functions and of included files' top-level code,
 * and hands back the same copy on later calls. ThreadCopyOf and ThreadCopyOfIncludeMain both fetch
 * the calling thread's cache, let Follow empty it if the interpreter's function tables have a new
 * generation, and only then look up or build an entry. The cache is thread-local, so its maps need
 * no lock.
 */
#include "script/interp/function_copies.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_item.h"
#include "script/interp/script_function.h"
#include "script/interp/script_library.h"

namespace orbenta {

namespace {

std::unique_ptr<EquationItem> CopyOfExpression(const std::unique_ptr<EquationItem>& expression) {
  return expression ? std::make_unique<EquationItem>(*expression) : nullptr;
}

// Recurses through the children, so the whole statement tree is duplicated and shares no
// expression or child with the source. Freezing comes last, once every expression is in place.
std::unique_ptr<ScriptItem> CopyOfItem(const ScriptItem& item) {
  auto copy = std::make_unique<ScriptItem>();
  copy->expression = CopyOfExpression(item.expression);
  copy->expressions.reserve(item.expressions.size());
  for (const std::unique_ptr<EquationItem>& expression : item.expressions) {
    copy->expressions.push_back(CopyOfExpression(expression));
  }
  copy->children.reserve(item.children.size());
  for (const std::unique_ptr<ScriptItem>& child : item.children) copy->children.push_back(CopyOfItem(*child));
  copy->include = item.include;
  copy->text = item.text;
  copy->line = item.line;
  copy->keywords = item.keywords;
  copy->kind = item.kind;
  // As the script's parse leaves its statements.
  copy->FreezeExpressions();
  return copy;
}

// The copies of one thread, for the function tables of one generation. An
// original is known by its address while its weak owner shows it alive.
struct ThreadCopies {
  uint64_t generation = 0;
  struct Copied {
    // Weak, so the cache does not keep a replaced function alive.
    std::weak_ptr<ScriptFunction> original;
    std::shared_ptr<ScriptFunction> copy;
  };
  std::unordered_map<const ScriptFunction*, Copied> functions;
  // These keys have no weak owner beside them: only the clearing in Follow keeps an old address
  // from matching a new include.
  std::unordered_map<const ScriptInclude*, std::shared_ptr<ScriptFunction>> includeMains;

  // Drops the copies of other tables' functions.
  void Follow(const ScriptLibrary& interpreter) {
    const uint64_t now = interpreter.FunctionsGeneration();
    if (now == generation) return;
    functions.clear();
    includeMains.clear();
    generation = now;
  }
};

ThreadCopies& CopiesOfThisThread() {
  thread_local ThreadCopies copies;
  return copies;
}

// Compares control blocks, not addresses, which works even after the original has expired. A new
// function allocated at a freed one's address has another block and does not match.
bool SameOwner(const std::weak_ptr<ScriptFunction>& a, const std::shared_ptr<ScriptFunction>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

std::unique_ptr<ScriptFunction> CopyOfFunction(const ScriptFunction& function) {
  auto copy = std::make_unique<ScriptFunction>();
  copy->threadCopy = true;
  copy->name = function.name;
  copy->paramNames = function.paramNames;
  copy->paramTypes = function.paramTypes;
  // Each parameter name gets an item with a null value, in the order of paramNames.
  for (const std::string& name : function.paramNames) copy->params.AddItem(name.c_str(), nullptr);
  copy->body.reserve(function.body.size());
  for (const std::unique_ptr<ScriptItem>& item : function.body) copy->body.push_back(CopyOfItem(*item));
  return copy;
}

std::shared_ptr<ScriptFunction> ThreadCopyOf(const ScriptLibrary& interpreter,
                                             const std::shared_ptr<ScriptFunction>& function) {
  ThreadCopies& copies = CopiesOfThisThread();
  copies.Follow(interpreter);
  // A first lookup inserts an empty entry, whose null copy leads to the building below.
  ThreadCopies::Copied& copied = copies.functions[function.get()];
  if (!copied.copy || !SameOwner(copied.original, function)) {
    copied = ThreadCopies::Copied{function, CopyOfFunction(*function)};
  }
  return copied.copy;
}

std::shared_ptr<ScriptFunction> ThreadCopyOfIncludeMain(const ScriptLibrary& interpreter,
                                                        const ScriptInclude& include) {
  ThreadCopies& copies = CopiesOfThisThread();
  copies.Follow(interpreter);
  std::shared_ptr<ScriptFunction>& copy = copies.includeMains[&include];
  // A null answer is stored but not final: the next call asks the interpreter again.
  if (!copy) copy = interpreter.CopyOfIncludeMain(include);
  return copy;
}

}  // namespace orbenta
