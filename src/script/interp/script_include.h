#pragma once

// One included file of a script: its functions and its top-level statements.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cx_allocator.h"
#include "script/expr/syntax/script_item.h"
#include "script/interp/script_function.h"

namespace orbenta {

// One included file.
class ScriptInclude : public CXAllocator {
 public:
  ScriptInclude();
  ~ScriptInclude();
  ScriptInclude(const ScriptInclude&) = delete;
  ScriptInclude& operator=(const ScriptInclude&) = delete;

  std::vector<std::shared_ptr<ScriptFunction>> functions;  // defined in the file
  std::string fileName;  // exactly as written between the quotes
  uint8_t loaded = 0;    // 1 once the file has been parsed
  ScriptFunction main;   // the file's top-level statements
  // The folder the file was read from; the includes it names are looked for
  // there first.
  std::filesystem::path folder;
  // The line of the `include` that read it, for what stops its reading.
  int32_t line = 0;
};

}  // namespace orbenta
