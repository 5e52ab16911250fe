#pragma once

// The interpreter object. One per process, published by the engine start-up.
// The run flags are polled by every long loop of the engine on any thread and
// written by the user interface, so they are atomic.

#include <atomic>
#include <cstdint>

#include "runtime/cx_allocator.h"

namespace orbenta {

class ScriptLibrary : public CXAllocator {
 public:
  ScriptLibrary();
  ~ScriptLibrary();
  ScriptLibrary(const ScriptLibrary&) = delete;
  ScriptLibrary& operator=(const ScriptLibrary&) = delete;

  std::atomic<uint8_t> running{0};  // 1 while a run thread works
  std::atomic<uint8_t> paused{0};   // 1 while the user has paused the run
  std::atomic<uint8_t> stop{0};     // 1 once the user has asked the run to stop
};

// The process's interpreter object; null until the engine start-up publishes it.
ScriptLibrary* ScriptLibraryInstance() noexcept;
void SetScriptLibraryInstance(ScriptLibrary* library) noexcept;

// True while the published interpreter's stop flag is set; false when no
// interpreter is published yet.
bool ScriptStopRequested() noexcept;

}  // namespace orbenta
