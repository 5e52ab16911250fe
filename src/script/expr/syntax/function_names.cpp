// The names a call may use: the library's built-in names and the user
// functions of the running script.

#include <string_view>
#include <unordered_set>
#include <vector>

#include "funclib/library_tables.h"
#include "runtime/lexical.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_names.h"

namespace orbenta {

bool EquationItem::IsFunctionName(std::string_view name) const {
  return IsLibraryFunction(name) || FindUserFunction(name) != nullptr;
}

namespace {

// The library's built-in names as a set, made again when the library's list
// is another (the names are the library's static texts). One per thread:
// the plotting threads parse too.
bool InNameList(const std::vector<const char*>& list, std::string_view name) {
  struct Index {
    const char* const* data = nullptr;
    size_t size = 0;
    std::unordered_set<std::string_view> names;
  };
  thread_local Index index;
  if (index.data != list.data() || index.size != list.size()) {
    index.names.clear();
    index.names.insert(list.begin(), list.end());
    index.data = list.data();
    index.size = list.size();
  }
  return index.names.count(name) != 0;
}

}  // namespace

bool EquationItem::IsLibraryFunction(std::string_view name) {
  if (!IsIdentifierText(name)) return false;
  const LibraryTables* tables = LibraryTablesInstance();
  if (tables == nullptr) return false;
  return InNameList(tables->FunctionNames(), name);
}

std::shared_ptr<FunctionScope> EquationItem::FindUserFunction(std::string_view name) {
  const ScriptNames* names = ScriptNamesInstance();
  return names != nullptr ? names->FindUserFunction(name) : nullptr;
}

}  // namespace orbenta
