#include "script/interp/script_library.h"

namespace orbenta {

namespace {
std::atomic<ScriptLibrary*> instance{nullptr};
}  // namespace

ScriptLibrary::ScriptLibrary() = default;
ScriptLibrary::~ScriptLibrary() = default;

ScriptLibrary* ScriptLibraryInstance() noexcept { return instance.load(std::memory_order_acquire); }

void SetScriptLibraryInstance(ScriptLibrary* library) noexcept {
  instance.store(library, std::memory_order_release);
}

bool ScriptStopRequested() noexcept {
  const ScriptLibrary* library = ScriptLibraryInstance();
  return library != nullptr && library->stop.load(std::memory_order_relaxed) != 0;
}

}  // namespace orbenta
