#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "runtime/registry_helper.h"
#include "runtime/thread_messages.h"
#include "settings/language_item.h"
#include "settings/program_options.h"

namespace orbenta {

class XFuncLib;
class ScriptLibrary;

// The application's members that the engine reads: the settings record, the two language files,
// the program folder, the engine objects and the figures the start-up measures. The desktop
// program and the headless runner both start the engine on this one object; neither needs a
// window to fill it.
class AppContext {
 public:
  static constexpr int32_t kFixedThreadSlots = 4;  // UI, stack monitor, plotting, script

  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  ProgramOptions options;
  RegistryHelper registry;
  ThreadMessageTable thrMessages;

  // The current language and the language that fills in the texts it lacks. Created by the
  // start-up and kept until the process ends; a holder whose file failed to load answers nothing.
  std::unique_ptr<CLanguageItem> language;
  std::unique_ptr<CLanguageItem> defaultLanguage;

  // The engine objects that InitCalculationEngine creates and publishes. Shared, so that this
  // record, which sits below them, holds them without knowing their types.
  std::shared_ptr<XFuncLib> library;
  std::shared_ptr<ScriptLibrary> interpreter;

  std::filesystem::path programFolder;  // the executable's folder
  std::filesystem::path modulePath;     // the executable itself
  uint32_t mainThreadId = 0;            // the thread that ran the start-up (the UI thread)

  // Written by the library's start-up before any worker exists, read by all threads afterwards.
  std::atomic<int32_t> workerCount{0};
  int32_t fixedThreadSlots = kFixedThreadSlots;

  // The nominal processor clock: 0 when unknown, kClockUnread while the registry's "~MHz" (which
  // reads the system's processor records) is still to be read by ClockMhz.
  static constexpr int32_t kClockUnread = -1;
  std::atomic<int32_t> cpuMhz{0};
  // The clock, read from the registry at the first call that finds it unread, on any thread.
  int32_t ClockMhz();
  std::atomic<int64_t> tickLoops{0};       // busy-loop rounds per timer tick
  std::atomic<int64_t> tickLoopsTotal{0};  // tickLoops times the logical processor count

  // Whether a window shows the threads' operation stacks (the desktop program); without one the
  // library's start-up starts no stack monitor. Set before the engine starts.
  bool showsThreadStacks = true;

  // Cleared when the main window closes; the stack monitor ends when it finds it clear.
  std::atomic<bool> alive{true};
};

// The one application context of the process. It is never destroyed, so threads still running at
// exit and destructors of other static objects always find it.
AppContext& App();

}  // namespace orbenta
