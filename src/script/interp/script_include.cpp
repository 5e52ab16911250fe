/*
 * Compiles the include record's construction and destruction here, in one place.
 */
#include "script/interp/script_include.h"

namespace orbenta {

ScriptInclude::ScriptInclude() = default;
ScriptInclude::~ScriptInclude() = default;

}  // namespace orbenta
