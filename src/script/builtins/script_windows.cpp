/*
 * Keeps one process-wide window implementation behind a mutex and hands it out as shared pointers,
 * so a caller's copy stays alive when another is installed meanwhile. While none is installed,
 * callers share one do-nothing object.
 */
#include "script/builtins/script_windows.h"

#include <mutex>
#include <utility>

namespace orbenta {
namespace {

// Headless: no window can be made, so none exists and no message comes.
class NoScriptWindows : public ScriptWindows {
 public:
  std::optional<uint64_t> CreateScriptWindow(int32_t, int32_t, int32_t, int32_t) override { return std::nullopt; }
  std::optional<uint64_t> CreateGraphWindow(int32_t, uint64_t, int32_t, int32_t, int32_t, int32_t) override {
    return std::nullopt;
  }
  std::optional<uint64_t> GraphWindowHandle(uint64_t) override { return std::nullopt; }
  void ShowWindow(uint64_t) override {}
  void HideWindow(uint64_t) override {}
  bool IsWindow(uint64_t) override { return false; }
  bool UpdateWindow(uint64_t) override { return false; }
  // Returns at once instead of waiting, so a loop that ends on an empty result cannot hang here.
  std::optional<ScriptMessage> GetMessage(uint64_t) override { return std::nullopt; }
  void DispatchMessage(const ScriptMessage&) override {}
  void TranslateMessage(const ScriptMessage&) override {}
  void PlotPoint(uint64_t, double, double, uint32_t) override {}
  void SetGraphScale(uint64_t, double, double, double, double) override {}
};

std::mutex installWindowsMutex;  // guards installedWindows
std::shared_ptr<ScriptWindows> installedWindows;

}  // namespace

std::shared_ptr<ScriptWindows> InstallScriptWindows(std::shared_ptr<ScriptWindows> windows) {
  std::lock_guard lock(installWindowsMutex);
  // After the swap the parameter holds the previous pointer, null if none was installed;
  // installing that null again restores the default.
  installedWindows.swap(windows);
  return windows;
}

std::shared_ptr<ScriptWindows> CurrentScriptWindows() {
  {
    std::lock_guard lock(installWindowsMutex);
    // The copy is made under the lock, since a concurrent swap would race with it.
    if (installedWindows) return installedWindows;
  }
  static const auto none = std::make_shared<NoScriptWindows>();
  return none;
}

}  // namespace orbenta
