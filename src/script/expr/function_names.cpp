// The names a call may use: the library's built-in names and the user
// functions of the running script.

#include "funclib/xfunclib.h"
#include "runtime/lexical.h"
#include "script/expr/equation_item.h"
#include "script/expr/script_names.h"

namespace orbenta {

bool EquationItem::IsFunctionName(std::string_view name) const {
  return IsLibraryFunction(name) || FindUserFunction(name) != nullptr;
}

bool EquationItem::IsLibraryFunction(std::string_view name) {
  if (!IsIdentifierText(name)) return false;
  const XFuncLib* library = FuncLibInstance();
  if (library == nullptr) return false;
  for (const char* builtIn : library->FunctionNames()) {
    if (name == builtIn) return true;
  }
  return false;
}

std::shared_ptr<FunctionScope> EquationItem::FindUserFunction(std::string_view name) {
  const ScriptNames* names = ScriptNamesInstance();
  return names != nullptr ? names->FindUserFunction(name) : nullptr;
}

}  // namespace orbenta
