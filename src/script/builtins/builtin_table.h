#pragma once

// The chain of built-in names: one row per name in the order the dispatcher
// tests them, with the argument counts each accepts and whether a wrong
// count writes a report line.

#include <cstdint>
#include <span>
#include <string_view>

#include "script/builtins/builtin_call.h"

namespace orbenta {

// A row's count: any number of arguments, no test.
inline constexpr int8_t kAnyArgumentCount = -1;
// A row's second count: none.
inline constexpr int8_t kNoOtherCount = -2;

struct BuiltinRow {
  const char* name;
  int8_t count;       // accepted argument count, or kAnyArgumentCount
  int8_t otherCount;  // a second accepted count, or kNoOtherCount
  bool reportsWrongCount;
  // Null while the family of the name is not part of this program yet: the
  // call is then a calculation error.
  BuiltinBranch branch;

  bool Accepts(int32_t arguments) const {
    return count == kAnyArgumentCount || arguments == count || arguments == otherCount;
  }
};

// Every row, in chain order (123 rows).
std::span<const BuiltinRow> BuiltinRows();
// The first row of that name (exact, case-sensitive); null when none.
const BuiltinRow* FindBuiltinRow(std::string_view name);

// An identifier in the library's list of built-in names. The window and
// message names have rows but are not in the list; "pi" and "e" are in the
// list without rows.
bool IsBuiltinName(std::string_view name);
// The library's list of built-in names now: while it is the same, IsBuiltinName
// answers every name alike. Null while the library has none.
const void* BuiltinNamesMark();

}  // namespace orbenta
