#pragma once

// One user function of a script: what the expression engine reads of it.

#include <string>

#include "script/values/variable_table.h"

namespace orbenta {

class ScriptFunction {
 public:
  std::string name;        // as written after "function"
  VariableTable params;    // the parameters, in declaration order
  VariableTable locals;    // the variables the function's statements make
};

}  // namespace orbenta
