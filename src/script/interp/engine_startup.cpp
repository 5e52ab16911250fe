#include "script/interp/engine_startup.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "digit_loops/loops.h"
#include "funclib/kernel_process.h"
#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "kernel/memory.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/registry_store.h"
#include "platform/thread_id.h"
#include "runtime/alloc_strategy.h"
#include "runtime/cpu_throttle.h"
#include "runtime/lock_object.h"
#include "runtime/memory_manager.h"
#include "runtime/memory_pointer.h"
#include "runtime/system_info.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "script/expr/algebra/formula_operations.h"
#include "script/interp/script_function_caller.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "settings/builtin_english.h"

namespace orbenta {

namespace {

constexpr const char* kUserKey = "Software\\Orbenta";
constexpr const char* kMachineKey = "SOFTWARE\\Orbenta";
constexpr const char* kMachineKey32 = "SOFTWARE\\WOW6432Node\\Orbenta";
constexpr const char* kStartupCaption = "Orbenta";

// The start-up's boxes carry the exclamation mark that a plain application box gets.
void ShowStartupError(const std::string& text) {
  platform::ShowMessageBox(text, kStartupCaption, platform::MessageButtons::Ok,
                           platform::MessageIcon::Warning);
}

// A registry value of the user that is missing gets the machine-wide one, else the fallback; the
// system's error when it cannot be written.
int SeedUserValue(AppContext& app, const char* name, const std::optional<std::string>& machineValue,
                  const char* fallback) {
  if (app.registry.ReadString(HKEY_CURRENT_USER, kUserKey, name)) return 0;
  return platform::RegistryStore::CurrentUser().SetValue(
      kUserKey, name, platform::RegistryValue::String(machineValue ? *machineValue : fallback));
}

// Why a registry file cannot be used, in both languages.
std::string StoreFault(int error) { return error == EBADMSG ? "it is damaged" : RegistryErrorText(error); }
std::string StoreFaultRussian(int error) { return error == EBADMSG ? "он повреждён" : RegistryErrorText(error); }

// The user's registry before anything reads it. A damaged one is moved aside, kept for the user,
// and the settings start again from the machine registry; one that cannot be read or moved is
// left as it is and the run keeps its settings in memory. Said once, in one box.
void PrepareUserRegistry() {
  const platform::RegistryStore user = platform::RegistryStore::CurrentUser();
  if (user.InMemory()) return;
  const int state = user.FileState();
  if (state == 0) return;
  const std::string file = user.file().string();
  int error = state;
  if (state == EBADMSG) {
    if (const std::optional<std::filesystem::path> aside = user.SetAside(&error)) {
      ShowStartupError("The registry file " + file + " is damaged. It is kept as " + aside->string() +
                       "; the settings start again from the machine registry.\r\nФайл реестра " + file +
                       " повреждён. Он сохранён как " + aside->string() +
                       "; настройки заново берутся из реестра компьютера.");
      return;
    }
  }
  user.KeepInMemory();
  ShowStartupError("The registry file " + file + " cannot be used (" + StoreFault(state) +
                   (state == EBADMSG ? "; it cannot be moved aside: " + RegistryErrorText(error) : std::string()) +
                   "). Orbenta runs with the machine registry; settings cannot be kept.\r\nФайл реестра " + file +
                   " не удаётся использовать (" + StoreFaultRussian(state) +
                   (state == EBADMSG ? "; его не удаётся переместить: " + RegistryErrorText(error) : std::string()) +
                   "). Orbenta работает с реестром компьютера; настройки не сохраняются.");
}

// A machine registry that cannot be read gives none of its values; the user is told once.
void CheckMachineRegistry() {
  const platform::RegistryStore machine = platform::RegistryStore::LocalMachine();
  const int state = machine.FileState();
  if (state == 0) return;
  const std::string file = machine.file().string();
  ShowStartupError("The machine registry " + file + " cannot be read (" + StoreFault(state) +
                   "); the built-in values are used.\r\nРеестр компьютера " + file + " не удаётся прочитать (" +
                   StoreFaultRussian(state) + "); используются встроенные значения.");
}

// Loads a language file named by a registry value into a new holder; false when it failed.
bool LoadLanguage(AppContext& app, const std::string& fileName, std::unique_ptr<CLanguageItem>& holder) {
  holder = std::make_unique<CLanguageItem>();
  return holder->Load(platform::PathBelow(app.programFolder, {"Data", "Languages", AnsiToUtf8(fileName)})) != 0;
}

// The throttle's threshold: the busy loop's passes per timer tick on every logical processor.
int64_t MeasureThrottleThreshold() {
  AppContext& app = App();
  app.tickLoops = MeasureTimerTickLoops();
  app.tickLoopsTotal = int64_t{LogicalProcessorCount()} * app.tickLoops;
  return app.tickLoopsTotal;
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
  // Formulas held by values are the expression engine's.
  InstallExpressionFormulaAlgebra();
  // The digit loops: the path the method settings choose, and what the
  // kernels leave (exponents beyond 64 bits, arguments without a value).
  digit_loops::Install();
  // A number kernel that runs out of memory ends the calculation as every
  // other allocation does.
  kernel::InstallMemoryFunctions(&ThrowOutOfMemory);

  // The library's own start-up: the run's digit base, worker pool and lock slots, trace buffers, shared
  // constants, tables, pi and e, digit products; the settings then reach pi and e.
  return StartLibrary(*app.library);
}

void ReleaseCalculationEngine() {
  AppContext& app = App();
  // Kernel work that a stopped operation left behind may still compute on its
  // helper thread for seconds; it owns what it reads, so the library goes
  // without waiting for it, and so may the process.
  SetFuncLibInstance(nullptr);
  app.library.reset();
  // The kernel processes kept for the next calls are ended and waited for:
  // none outlives the program unreaped.
  funclib_detail::EndIdleKernelProcesses();
}

void InitRegistryDefaults(AppContext& app) {
  RegistryHelper& registry = app.registry;
  if (registry.ReadString(HKEY_CURRENT_USER, kUserKey, "")) return;  // seeded before

  // The machine-wide "LanguageFile" is looked for only under the first key; the other values come
  // from whichever key gave it, else from the 32-bit view.
  const std::optional<std::string> machineLanguage =
      registry.ReadString(HKEY_LOCAL_MACHINE, kMachineKey, "LanguageFile");
  const char* machineKey = machineLanguage ? kMachineKey : kMachineKey32;
  const std::optional<std::string> machineDefault =
      registry.ReadString(HKEY_LOCAL_MACHINE, machineKey, "DefLanguageFile");
  const std::optional<std::string> machineOptions = registry.ReadString(HKEY_LOCAL_MACHINE, machineKey, "Options");
  auto seed = [&] {
    int error = SeedUserValue(app, "LanguageFile", machineLanguage, "english.xml");
    if (error == 0) error = SeedUserValue(app, "DefLanguageFile", machineDefault, "english.xml");
    if (error == 0) error = SeedUserValue(app, "Options", machineOptions, "options.xml");
    if (error == 0) {
      error = platform::RegistryStore::CurrentUser().SetValue(
          kUserKey, "", platform::RegistryValue::String(Utf8ToAnsi(app.programFolder.string())));
    }
    return error;
  };
  const int error = seed();
  if (error == 0) return;
  // A configuration folder that is read-only or full: the run goes on with the values in memory.
  const platform::RegistryStore user = platform::RegistryStore::CurrentUser();
  user.KeepInMemory();
  seed();
  const std::string file = user.file().string();
  const std::string reason = RegistryErrorText(error);
  ShowStartupError("The settings cannot be kept: " + file + " cannot be written (" + reason +
                   "). Orbenta runs with the machine registry.\r\nНастройки не сохраняются: не удаётся записать " +
                   file + " (" + reason + "). Orbenta работает с реестром компьютера.");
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

  // The start-up asks the registry for many values: each of its files is read once.
  const platform::RegistryReadScope registryReads;
  app.options.Load(false);
  // A library that cannot start (its digits of pi or e are missing) has said why.
  if (!InitCalculationEngine()) return EngineStart::kNoEngine;
  CheckMachineRegistry();
  PrepareUserRegistry();
  InitRegistryDefaults(app);
  GlobalTraceLog().Write("Init App: Init");

  // The processor's clock (the registry's "~MHz", measured from the system's records) is read when
  // the first long operation asks for it.
  app.cpuMhz = AppContext::kClockUnread;
  // The busy loop's passes per timer tick are counted when the run's loops first need them.
  GlobalCpuThrottle().SetThresholdWhenPassed(kThrottleMeasuredAfter, &MeasureThrottleThreshold);

  const std::optional<std::string> languageFile =
      app.registry.ReadString(HKEY_CURRENT_USER, kUserKey, "LanguageFile");
  if (!languageFile) {
    ShowStartupError(
        "Error loading of language file - not exist data!!!\r\n"
        "Ошибка загрузки языкового файла - нет записи!!!");
    return EngineStart::kNoLanguageFile;
  }
  // The texts the file lacks are found as they are looked up.
  ResetLanguageLackNote();
  const bool languageLoaded = LoadLanguage(app, *languageFile, app.language);
  if (!languageLoaded) {
    ShowStartupError("Error loading of language file!!!\r\nОшибка загрузки языкового файла!!!");
  }
  const std::string defaultFile =
      app.registry.ReadString(HKEY_CURRENT_USER, kUserKey, "DefLanguageFile").value_or(std::string());
  if (languageLoaded && defaultFile == *languageFile) {
    // The same file: read once.
    app.defaultLanguage = std::make_unique<CLanguageItem>();
    app.defaultLanguage->LoadCopyOf(*app.language);
  } else if (!LoadLanguage(app, defaultFile, app.defaultLanguage)) {
    ShowStartupError(
        "Error loading of default language file!!!\r\n"
        "Ошибка загрузки файла языка по-умолчанию!!!");
  }

  // The libraries' and the reporter's texts are registered when the first of them is asked for.
  GlobalTraceLog().Write("Init App: Init Language, Step 2");
  SayIfLanguageLacksTexts(app);
  return EngineStart::kStarted;
}

void SayIfLanguageLacksTexts(AppContext& app) {
  if (!app.language || app.language->Path.empty() || !TakeLanguageLackNote()) return;
  // Said once a start: the texts it lacks are shown in the default language or the built-in English.
  if (const std::string incomplete = IncompleteLanguageWarning(*app.language); !incomplete.empty()) {
    ShowStartupError(incomplete);
  }
}

}  // namespace orbenta
