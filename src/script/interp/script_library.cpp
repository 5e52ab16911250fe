#include "script/interp/script_library.h"

namespace orbenta {

namespace {
std::atomic<ScriptLibrary*> instance{nullptr};
}  // namespace

ScriptLibrary::ScriptLibrary() = default;
ScriptLibrary::~ScriptLibrary() = default;

ScriptFunction* ScriptLibrary::FindFunction(std::string_view name) const {
  std::lock_guard lock(functionsMutex_);
  for (const std::unique_ptr<ScriptFunction>& function : functions_) {
    if (function && function->name == name) return function.get();
  }
  return nullptr;
}

ScriptFunction* ScriptLibrary::AddFunction(std::unique_ptr<ScriptFunction> function) {
  std::lock_guard lock(functionsMutex_);
  functions_.push_back(std::move(function));
  return functions_.back().get();
}

void ScriptLibrary::ClearFunctions() {
  std::lock_guard lock(functionsMutex_);
  functions_.clear();
}

ScriptLibrary* ScriptLibraryInstance() noexcept { return instance.load(std::memory_order_acquire); }

void SetScriptLibraryInstance(ScriptLibrary* library) noexcept {
  instance.store(library, std::memory_order_release);
}

bool ScriptStopRequested() noexcept {
  const ScriptLibrary* library = ScriptLibraryInstance();
  return library != nullptr && library->stop.load(std::memory_order_relaxed) != 0;
}

}  // namespace orbenta
