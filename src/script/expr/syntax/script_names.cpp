#include "script/expr/syntax/script_names.h"

#include <atomic>

namespace orbenta {

namespace {
std::atomic<ScriptNames*> gNames{nullptr};
}  // namespace

void InstallScriptNames(ScriptNames* names) noexcept { gNames.store(names, std::memory_order_release); }

ScriptNames* ScriptNamesInstance() noexcept { return gNames.load(std::memory_order_acquire); }

}  // namespace orbenta
