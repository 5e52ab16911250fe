#pragma once

// The windows that scripts made, each with the name of the array variable
// that received it. The desktop program offers its messages to each of
// them before its own processing.

#include <cstdint>
#include <string>
#include <vector>

namespace orbenta {

struct ScriptWindowEntry {
  uint64_t window = 0;
  std::string name;
};

void AppendScriptWindow(uint64_t window, const std::string& name);
// A copy of the entries, oldest first.
std::vector<ScriptWindowEntry> ScriptWindowEntries();
void ClearScriptWindowList();

}  // namespace orbenta
