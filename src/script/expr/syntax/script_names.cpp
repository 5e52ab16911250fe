/*
 * Publishes the script's names by a release store, pairing with ScriptNamesInstance's acquire
 * load.
 */
#include "script/expr/syntax/script_names.h"

#include <atomic>

namespace orbenta {

void InstallScriptNames(ScriptNames* names) noexcept {
  script_names_detail::installed.store(names, std::memory_order_release);
}

}  // namespace orbenta
