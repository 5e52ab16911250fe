#include "script/interp/engine_startup.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "funclib/xfunclib.h"
#include "kernel/memory.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/thread_id.h"
#include "runtime/alloc_strategy.h"
#include "runtime/cpu_throttle.h"
#include "runtime/lock_object.h"
#include "runtime/memory_manager.h"
#include "runtime/memory_pointer.h"
#include "runtime/system_info.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "script/interp/script_function_caller.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {

namespace {

constexpr const char* kUserKey = "Software\\Orbenta";
constexpr const char* kMachineKey = "SOFTWARE\\Orbenta";
constexpr const char* kMachineKey32 = "SOFTWARE\\WOW6432Node\\Orbenta";
constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* kStartupCaption = "Orbenta";

// The start-up's boxes carry the exclamation mark that a plain application box gets.
void ShowStartupError(const char* text) {
  platform::ShowMessageBox(text, kStartupCaption, platform::MessageButtons::Ok,
                           platform::MessageIcon::Warning);
}

// A registry value of the user that is missing gets the machine-wide one, else the fallback.
void SeedUserValue(AppContext& app, const char* name, const std::optional<std::string>& machineValue,
                   const char* fallback) {
  if (app.registry.ReadString(HKEY_CURRENT_USER, kUserKey, name)) return;
  app.registry.WriteString(HKEY_CURRENT_USER, kUserKey, name, machineValue ? *machineValue : fallback);
}

// Loads a language file named by a registry value into a new holder; false when it failed.
bool LoadLanguage(AppContext& app, const std::string& fileName, std::unique_ptr<CLanguageItem>& holder) {
  holder = std::make_unique<CLanguageItem>();
  return holder->Load(app.programFolder / "Data" / "Languages" / AnsiToUtf8(fileName)) != 0;
}

// The number kernels' answer to a request that memory cannot serve.
[[noreturn]] void ThrowOutOfMemory(std::size_t /*bytes*/) { throw badmemory_alloc(); }

}  // namespace

bool InitCalculationEngine() {
  AppContext& app = App();

  // The new library is published before the previous one (if any) goes.
  auto library = std::make_unique<XFuncLib>();
  if (!IsValidPointer(library.get())) return false;
  SetFuncLibInstance(library.get());
  app.library = std::move(library);

  // The interpreter object lives until the process ends: run and worker threads read its flags.
  // Publishing it installs it as the run control and the script names.
  if (!app.interpreter) {
    auto interpreter = std::make_unique<ScriptLibrary>();
    if (!IsValidPointer(interpreter.get())) return false;
    SetScriptLibraryInstance(interpreter.get());
    app.interpreter = std::move(interpreter);
  }

  // Calls met in expressions go to the built-ins and the script's functions;
  // calculation errors and warnings of the number core go to the reporter.
  InstallFunctionDispatcher();
  InstallCalculationErrorSink(&ApplicationErrorReporter());
  // A number kernel that runs out of memory ends the calculation as every
  // other allocation does.
  kernel::InstallMemoryFunctions(&ThrowOutOfMemory);

  // The library's own start-up: the run's digit base, worker pool and lock slots, trace buffers, shared
  // constants, tables, pi and e, digit products.
  return app.library->Init(false);
}

bool LoadCalculationEngineMessages() {
  XFuncLib* library = FuncLibInstance();
  if (library == nullptr) return false;
  library->LoadMessages();
  return true;
}

void ReleaseCalculationEngine() {
  AppContext& app = App();
  // Kernel work that a stopped operation left behind may still compute on its
  // helper thread for seconds; it owns what it reads, so the library goes
  // without waiting for it, and so may the process.
  SetFuncLibInstance(nullptr);
  app.library.reset();
}

void InitRegistryDefaults(AppContext& app) {
  RegistryHelper& registry = app.registry;
  if (registry.ReadString(HKEY_CURRENT_USER, kUserKey, "")) return;  // seeded before

  // The machine-wide "LanguageFile" is looked for only under the first key; the other values come
  // from whichever key gave it, else from the 32-bit view.
  const std::optional<std::string> machineLanguage =
      registry.ReadString(HKEY_LOCAL_MACHINE, kMachineKey, "LanguageFile");
  const char* machineKey = machineLanguage ? kMachineKey : kMachineKey32;
  SeedUserValue(app, "LanguageFile", machineLanguage, "english.xml");
  SeedUserValue(app, "DefLanguageFile", registry.ReadString(HKEY_LOCAL_MACHINE, machineKey, "DefLanguageFile"),
                "english.xml");
  SeedUserValue(app, "Options", registry.ReadString(HKEY_LOCAL_MACHINE, machineKey, "Options"), "options.xml");
  registry.WriteString(HKEY_CURRENT_USER, kUserKey, "", Utf8ToAnsi(app.programFolder.string()));
}

EngineStart StartEngine(AppContext& app) {
  // Start-up allocates with one strategy for every thread; the main window switches to
  // per-thread strategies when it opens.
  app.mainThreadId = platform::CurrentThreadId();
  SetAllocMode(AllocRegistry(), kAllocModeOneForAll);
  PushAllocStrategy(AllocRegistry(), app.mainThreadId, kStrategyRuntimeHeap);
  app.thrMessages.SetMainThreadId(app.mainThreadId);
  // A lock that cannot be created ends the process in its constructor.
  CreateGlobalLocks();

  app.programFolder = platform::ProgramFolder();
  app.modulePath = platform::ExecutablePath();
  InstallNewHandler();

  app.options.Load(false);
  // A library that cannot start (its digits of pi or e are missing) has said why.
  if (!InitCalculationEngine()) return EngineStart::kNoEngine;
  UpdateCpuFrequency();
  InitRegistryDefaults(app);
  GlobalTraceLog().Write("Init App: Init");

  app.cpuMhz = static_cast<int32_t>(app.registry.ReadDword(HKEY_LOCAL_MACHINE, kProcessorKey, "~MHz"));
  app.tickLoops = MeasureTimerTickLoops();
  app.tickLoopsTotal = int64_t{LogicalProcessorCount()} * app.tickLoops;
  GlobalCpuThrottle().SetThreshold(app.tickLoopsTotal);
  MeasureSystemCpuLoad();

  const std::optional<std::string> languageFile =
      app.registry.ReadString(HKEY_CURRENT_USER, kUserKey, "LanguageFile");
  if (!languageFile) {
    ShowStartupError(
        "Error loading of language file - not exist data!!!\r\n"
        "Ошибка загрузки языкового файла - нет записи!!!");
    return EngineStart::kNoLanguageFile;
  }
  if (!LoadLanguage(app, *languageFile, app.language)) {
    ShowStartupError("Error loading of language file!!!\r\nОшибка загрузки языкового файла!!!");
  }
  const std::string defaultFile =
      app.registry.ReadString(HKEY_CURRENT_USER, kUserKey, "DefLanguageFile").value_or(std::string());
  if (!LoadLanguage(app, defaultFile, app.defaultLanguage)) {
    ShowStartupError(
        "Error loading of default language file!!!\r\n"
        "Ошибка загрузки файла языка по-умолчанию!!!");
  }

  LoadCalculationEngineMessages();
  ApplicationErrorReporter().LoadMessages();
  GlobalTraceLog().Write("Init App: Init Language, Step 2");
  return EngineStart::kStarted;
}

}  // namespace orbenta
