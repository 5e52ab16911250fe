// The names a call may use: the library's built-in names and the user
// functions of the running script.

#include "funclib/xfunclib.h"
#include "runtime/lexical.h"
#include "script/expr/equation_item.h"
#include "script/interp/script_library.h"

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

ScriptFunction* EquationItem::FindUserFunction(std::string_view name) {
  ScriptLibrary* library = ScriptLibraryInstance();
  return library != nullptr ? library->FindFunction(name) : nullptr;
}

}  // namespace orbenta
