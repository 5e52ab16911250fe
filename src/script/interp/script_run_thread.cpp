#include "script/interp/script_run_thread.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "funclib/xfunclib.h"
#include "runtime/alloc_strategy.h"
#include "runtime/memory_manager.h"
#include "runtime/orbcoverflow_error.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

using namespace std::chrono_literals;

// How long the end of a run waits for busy workers. A worker's job holds its
// own data, so a worker still busy after that cannot be hurt by the clearing;
// it ends its job alone and parks.
constexpr auto kWorkerParkLimit = 5s;

// Opens the stack monitor's gate for a scope: the monitor copies the operation
// stacks only while a script runs, whichever way the run ends.
class StackMonitorGate {
 public:
  explicit StackMonitorGate(XFuncLib& library) : library_(library) { library_.threads.ResumeStackMonitor(); }
  ~StackMonitorGate() { library_.threads.SuspendStackMonitor(); }
  StackMonitorGate(const StackMonitorGate&) = delete;
  StackMonitorGate& operator=(const StackMonitorGate&) = delete;

 private:
  XFuncLib& library_;
};

// Cuts the text to at most `limit` bytes, never inside a UTF-8 character.
void CutUtf8(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

platform::MessageBoxRequest ErrorBox(std::string text) {
  platform::MessageBoxRequest box;
  box.text = std::move(text);
  box.caption = kRunErrorCaption;
  box.buttons = platform::MessageButtons::Ok;
  box.icon = platform::MessageIcon::Error;
  return box;
}

// Shows the box of an exception that escaped a run; the trace log gets the
// thread's pending lines first when the exception is none of the engine's own.
void ShowRunException(const std::exception_ptr& error) {
  const platform::MessageBoxRequest box = RunExceptionBox(error);
  if (box.text == kCalculationBoxText && GlobalTraceLog().Enabled()) GlobalTraceLog().Flush();
  platform::ShowMessageBox(box);
}

// The text of the record in the ANSI code page, taken out of the record: the
// run keeps no copy of it. None when a stop came during its conversion.
std::optional<std::string> TakeAnsiText(ScriptRunRecord& record, const ScriptLibrary& script) {
  std::optional<std::string> text = std::move(record.ansiText);
  record.ansiText = std::string();
  if (text->empty()) {
    text = WideToAnsiInLines(record.text, [&script] { return script.stop.load(std::memory_order_relaxed) != 0; });
  }
  record.text = std::u16string();
  return text;
}

// Parses the text and, when the parse succeeded, runs it. `started` tells
// whether the run reached ScriptLibrary::Start.
void ParseAndRun(ScriptRunRecord& record, ScriptLibrary& script, XFuncLib& library, bool& started) {
  bool opened = false;
  {
    const ScopedAllocStrategy parseStrategy(kStrategyRuntimeHeap);
    const std::optional<std::string> text = TakeAnsiText(record, script);
    if (!text) {
      ApplicationErrorReporter().ReportStructureError(kStructureReadingStopped, 0, {});
      return;
    }
    script.scriptFolder = record.folder;
    script.scriptFile = record.file;
    opened = script.Open(std::string_view(*text));
  }
  GlobalTraceLog().Write("MainDlg: >>ExecuteScript: load & start script");
  // A parse error has written its report lines already; it gets no box.
  if (!opened) return;

  ApplicationErrorReporter().ClearErrorRecords();
  library.BuildDigitProductTable();
  library.threads.stackStore.SyncThreadTable();
  const StackMonitorGate gate(library);
  started = true;
  script.Start(nullptr);
  ApplicationErrorReporter().ReportRepeatedWarnings();
}

// Workers still busy are asked to end: the stop flag is set and stays set
// until every worker has parked or the limit has passed. Workers poll it in
// every loop.
void ParkBusyWorkers(XFuncLib& library, ScriptLibrary& script) {
  if (library.threads.WaitForIdleWorkers(0ms)) return;
  script.stop.store(1);
  GlobalTraceLog().Write("MainDlg: >>ExecuteScript: wait for busy workers");
  if (!library.threads.WaitForIdleWorkers(kWorkerParkLimit)) {
    GlobalTraceLog().Write("MainDlg: >>ExecuteScript: workers still busy, run cleared");
  }
}

void Notify(const ScriptRunRecord& record) {
  if (!record.window) return;
  try {
    record.window();
  } catch (...) {
    // The thread procedure must not end with an exception: the handler's
    // failure is shown like a run's.
    ShowRunException(std::current_exception());
  }
}

}  // namespace

platform::MessageBoxRequest RunExceptionBox(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const badmemory_alloc& memory) {
    std::string text = kBadMemoryBoxText;
    text += "\r\n";
    text += AnsiToUtf8(memory.what());
    CutUtf8(text, kBadMemoryBoxTextLimit);
    return ErrorBox(std::move(text));
  } catch (const orbcoverflow_error&) {
    return ErrorBox(kOverflowBoxText);
  } catch (...) {
    return ErrorBox(kCalculationBoxText);
  }
}

unsigned ExecuteScript(std::unique_ptr<ScriptRunRecord> record) {
  ScriptLibrary* script = ScriptLibraryInstance();
  XFuncLib* library = FuncLibInstance();
  if (record == nullptr) return 1;
  if (script == nullptr || library == nullptr) {
    // No engine to run on: the run ends at once, as after an exception.
    platform::ShowMessageBox(ErrorBox(kCalculationBoxText));
    Notify(*record);
    return 1;
  }

  script->running.store(1);
  GlobalTraceLog().Write("MainDlg: >>ExecuteScript: init");
  library->threads.RegisterScriptThread();

  bool started = false;
  {
    // The run allocates from the process heap; the parse and the clearing push
    // the run-time heap on top.
    const ScopedAllocStrategy runStrategy(kStrategyProcessHeap);
    try {
      ParseAndRun(*record, *script, *library, started);
    } catch (...) {
      ShowRunException(std::current_exception());
    }
    if (record->statementsEnded) {
      try {
        record->statementsEnded();
      } catch (...) {
        ShowRunException(std::current_exception());
      }
    }

    try {
      ParkBusyWorkers(*library, *script);
      const ScopedAllocStrategy clearStrategy(kStrategyRuntimeHeap);
      script->EndRun();
    } catch (...) {
      ShowRunException(std::current_exception());
      // Whatever the clearing left, the next run is neither stopped nor paused.
      script->stop.store(0);
      script->paused.store(0);
    }
    if (started) GlobalTraceLog().Write("MainDlg: >>ExecuteScript: finish script");
  }

  script->running.store(0);
  // The monitor's gate is closed already; the raw operation stacks start empty
  // at the next run.
  library->threads.EndScriptRun();
  Notify(*record);
  return 1;
}

bool StartScriptThread(platform::Thread& thread, std::unique_ptr<ScriptRunRecord> record, std::string* error) {
  const uint64_t configured = App().options.StackSizeExecution;
  const std::size_t stackBytes =
      configured > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                            : static_cast<std::size_t>(configured);
  // std::function needs a copyable body; the record moves to the thread once.
  auto owner = std::make_shared<std::unique_ptr<ScriptRunRecord>>(std::move(record));
  if (!thread.Start([owner] { ExecuteScript(std::move(*owner)); }, stackBytes)) {
    if (error != nullptr) *error = thread.StartError();
    return false;
  }
  return true;
}

}  // namespace orbenta
