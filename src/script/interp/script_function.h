#pragma once

// One user function of a script: what the expression engine reads of it.

#include <string>

namespace orbenta {

class ScriptFunction {
 public:
  std::string name;  // as written after "function"
};

}  // namespace orbenta
