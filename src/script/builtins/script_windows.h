#pragma once

// Windows that a script makes for itself (script windows and graph windows
// inside them) and their messages, as the engine sees them: numbers that the
// desktop program gave its windows, and message records. The window and
// message built-ins talk only to the ScriptWindows installed here; without
// one nothing is made, no window exists and no message comes.

#include <cstdint>
#include <memory>
#include <optional>

#include "script/builtins/math_builtins.h"

namespace orbenta {

// One message of a script window's queue.
struct ScriptMessage {
  uint64_t window = 0;   // the window's number
  uint32_t message = 0;  // the message code
  uint64_t wParam = 0;
  uint64_t lParam = 0;
  uint32_t time = 0;     // milliseconds of the message clock
  ScriptPoint point;     // cursor position, x then y
};

class ScriptWindows {
 public:
  virtual ~ScriptWindows() = default;

  // A new hidden script window moved to (x, y) with width w and height h in
  // pixels; its number, or nothing when it could not be made.
  virtual std::optional<uint64_t> CreateScriptWindow(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // A new graph window as a child of a script window or a graph window
  // (parentKind: the reference kind of the parent value), covering (x, y) to
  // (x + w, y + h); its number, or nothing when it could not be made.
  virtual std::optional<uint64_t> CreateGraphWindow(int32_t parentKind, uint64_t parent, int32_t x, int32_t y,
                                                    int32_t w, int32_t h) = 0;
  // The window number of a graph window.
  virtual std::optional<uint64_t> GraphWindowHandle(uint64_t graphWindow) = 0;

  virtual void ShowWindow(uint64_t window) = 0;
  virtual void HideWindow(uint64_t window) = 0;
  virtual bool IsWindow(uint64_t window) = 0;
  // Paints the window's pending update region now; false on failure.
  virtual bool UpdateWindow(uint64_t window) = 0;

  // Waits for the next message of the window or its children; nothing when
  // none can come (the window is gone, the run is being stopped).
  virtual std::optional<ScriptMessage> GetMessage(uint64_t window) = 0;
  virtual void DispatchMessage(const ScriptMessage& message) = 0;
  virtual void TranslateMessage(const ScriptMessage& message) = 0;

  // Plots one point on a graph window (its plot-one-point request).
  virtual void PlotPoint(uint64_t graphWindow, double x, double y, uint32_t colour) = 0;
  // Sets the graph window's x range to a .. b and y range to c .. d and
  // redraws its plane.
  virtual void SetGraphScale(uint64_t graphWindow, double a, double b, double c, double d) = 0;
};

// Installs the script windows and returns the previous ones; null installs
// the default, which makes nothing.
std::shared_ptr<ScriptWindows> InstallScriptWindows(std::shared_ptr<ScriptWindows> windows);
// The installed script windows (the default when none).
std::shared_ptr<ScriptWindows> CurrentScriptWindows();

class ScopedScriptWindows {
 public:
  explicit ScopedScriptWindows(std::shared_ptr<ScriptWindows> windows)
      : previous_(InstallScriptWindows(std::move(windows))) {}
  ~ScopedScriptWindows() { InstallScriptWindows(std::move(previous_)); }
  ScopedScriptWindows(const ScopedScriptWindows&) = delete;
  ScopedScriptWindows& operator=(const ScopedScriptWindows&) = delete;

 private:
  std::shared_ptr<ScriptWindows> previous_;
};

}  // namespace orbenta
