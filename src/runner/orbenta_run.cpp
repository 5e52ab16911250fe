// orbenta-run: runs one script file without a window, on the same script
// thread as the desktop program's Run command. The report pane's lines go to
// standard output, message boxes to standard error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "funclib/kernel_process.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/process_barrier.h"
#include "platform/process_end.h"
#include "platform/thread.h"
#include "runtime/report_output.h"
#include "runtime/run_control.h"
#include "runtime/text_conversion.h"
#include "runtime/variable_rows.h"
#include "script/builtins/function_dispatcher.h"
#include "script/interp/engine_startup.h"
#include "script/interp/script_file.h"
#include "script/interp/script_library.h"
#include "script/interp/script_run_thread.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"

namespace orbenta {
namespace {

constexpr const char* kUsage =
    "Usage: orbenta-run FILE.orbscr\n"
    "       orbenta-run --help\n"
    "\n"
    "Runs one Orbenta script without a window, with the settings and language files\n"
    "of the desktop program. The lines the script writes to the report pane (printed\n"
    "values, script errors, warnings) go to standard output; message boxes go to\n"
    "standard error as \"caption: text\". After the run, the variables list that\n"
    "showvar fills follows, one \"name=value\" line per row. Ctrl+C stops the run\n"
    "wherever it is, also inside a long calculation or the start-up (a second\n"
    "Ctrl+C ends the program at once).\n"
    "\n"
    "Exit status:\n"
    "  0    the run ended without script errors\n"
    "  1    the run had script errors (a parse error, a calculation error such as a\n"
    "       division by zero or a stopped runaway recursion, or an error shown in a\n"
    "       message box)\n"
    "  2    the script could not be run (no such file, bad arguments, the engine\n"
    "       could not start)\n"
    "  3    the report could not be written whole to standard output (a full\n"
    "       disk): the reason is on standard error\n"
    "  130  the run was stopped with Ctrl+C (its variables list is not written)\n";

enum ExitCode : int {
  kExitClean = 0,
  kExitScriptErrors = 1,
  kExitCouldNotRun = 2,
  kExitReportNotWritten = 3,
  kExitStopped = 130,  // as shells report a program ended by SIGINT
};

// Message boxes on standard error, counting the error boxes of the run: the
// boxes with the error icon, and the calculation errors, which carry a warning
// icon but end their operation without a result.
class RunnerMessageBoxes : public platform::MessageBoxHandler {
 public:
  platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
    if (request.icon == platform::MessageIcon::Error || request.caption == kCalculationErrorCaption) {
      errorBoxes.fetch_add(1);
    }
    return console_.Show(request);
  }

  std::atomic<int> errorBoxes{0};

 private:
  platform::ConsoleMessageBoxHandler console_;
};

// Set by the first SIGINT. The start-up polls it as the main thread's own
// stop flag (ScopedThreadStop); the run sees it as the interpreter's.
std::atomic<bool> interrupted{false};
std::atomic<ScriptLibrary*> runningScript{nullptr};
// Set once the run's output is written: a SIGINT from then on ends the
// program at once, as stopped, instead of waiting for the engine's release.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<ScriptLibrary*>::is_always_lock_free &&
                  std::atomic<uint8_t>::is_always_lock_free,
              "the SIGINT handler touches only lock-free atomics");

constexpr char kStoppedLine[] = "orbenta-run: stopped\n";

void OnInterrupt() {
  // Only async-signal-safe calls here.
  if (ending.load()) platform::EndProcessNow(kStoppedLine, sizeof kStoppedLine - 1, kExitStopped);
  interrupted.store(true);
  if (ScriptLibrary* script = runningScript.load()) script->stop.store(1);
}

// The handler resets itself, so a second Ctrl+C ends the program the usual
// way; it stays in place until the program ends. It is installed before any
// static object of the program is made, so that Ctrl+C never kills the
// program once its own code runs: before the run it means "do not run".
[[gnu::constructor(101)]] void InstallInterruptHandler() { platform::OnFirstInterrupt(&OnInterrupt); }

void PrintError(std::string_view text) {
  std::fprintf(stderr, "orbenta-run: %.*s\n", static_cast<int>(text.size()), text.data());
}

// The bytes of the script file; none, with the reason printed, when it
// cannot be read or is no text, and none when Ctrl+C came meanwhile.
std::optional<std::string> ReadScript(const std::filesystem::path& path) {
  ScriptFileText text = ReadScriptFile(path, [] { return interrupted.load(); });
  switch (text.problem) {
    case ScriptFileText::Problem::kNone:
      return std::move(text.bytes);
    case ScriptFileText::Problem::kStopped:
      return std::nullopt;
    case ScriptFileText::Problem::kUnreadable:
      PrintError("cannot read " + path.string() + ": " + text.reason);
      return std::nullopt;
    case ScriptFileText::Problem::kZeroByte:
      PrintError("cannot read " + path.string() + ": its line " + std::to_string(text.zeroLine) +
                 " holds a zero byte; a script is text");
      return std::nullopt;
  }
  return std::nullopt;
}

// The main thread's wait for the run's end, which takes Ctrl+C meanwhile.
// The run thread holds interrupts back, so the handler runs on the waiting
// main thread, and the run thread's end wakes it once. The thread sanitizer
// may run a handler late or never: there the wait takes Ctrl+C itself, and
// the end of the run (told before the thread ends) wakes it.
class RunEndWait {
 public:
  // On the run thread, when the run has ended.
  void RunEnded() noexcept {
#if defined(__SANITIZE_THREAD__)
    wait_.Wake();
#endif
  }

  void WaitFor(platform::Thread& thread) {
#if defined(__SANITIZE_THREAD__)
    // (The bound only guards against a run thread that ended without telling.)
    constexpr int kRunEndPollMilliseconds = 1000;
    for (;;) {
      const platform::InterruptWait::Outcome outcome = wait_.Wait(kRunEndPollMilliseconds);
      if (outcome == platform::InterruptWait::Outcome::kInterrupted) {
        OnInterrupt();
        break;
      }
      if (outcome == platform::InterruptWait::Outcome::kWoken || thread.TryJoin()) break;
    }
    // From here on Ctrl+C goes to the handler again, or, after one was taken,
    // ends the program the system's way.
    wait_.Release();
#endif
    thread.Join();
  }

#if defined(__SANITIZE_THREAD__)
 private:
  platform::InterruptWait wait_;
#endif
};

int Stopped() {
  std::fputs(kStoppedLine, stderr);
  return kExitStopped;
}

int RunScriptFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes = ReadScript(path);
  if (interrupted.load()) return Stopped();
  if (!bytes) return kExitCouldNotRun;

  auto boxes = std::make_shared<RunnerMessageBoxes>();
  const platform::ScopedMessageBoxHandler boxScope(boxes);
  // The variables list that showvar fills; written after the report.
  auto rows = std::make_shared<VariableRowTable>();
  const ScopedVariableRows rowScope(rows);

  AppContext& app = App();
  // No window shows the threads' stacks: the library starts no monitor to copy them.
  app.showsThreadStacks = false;
  EngineStart start = EngineStart::kNoEngine;
  {
    // Ctrl+C during the start-up ends its loading at the next stop poll.
    const ScopedThreadStop startupStop(interrupted);
    start = StartEngine(app);
  }
  if (interrupted.load()) {
    if (start == EngineStart::kStarted) ReleaseCalculationEngine();
    return Stopped();
  }
  // The start-up has shown its reason in a box already.
  if (start != EngineStart::kStarted) return kExitCouldNotRun;
  ScriptLibrary* script = ScriptLibraryInstance();
  if (script == nullptr) return kExitCouldNotRun;

  ScriptErrorReporter& reporter = ApplicationErrorReporter();
  const uint64_t errorLinesBefore = reporter.ScriptErrorLines();
  const int errorBoxesBefore = boxes->errorBoxes.load();
  std::size_t calculationErrors = 0;

  auto record = std::make_unique<ScriptRunRecord>();
  // The file's bytes are the text the run parses, as far as the code page
  // reads them.
  std::optional<std::string> text = AnsiThroughWideInLines(std::move(*bytes), [] { return interrupted.load(); });
  bytes.reset();
  if (!text) {
    ReleaseCalculationEngine();
    return Stopped();
  }
  record->ansiText = std::move(*text);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  record->folder = (error ? path : absolute).parent_path();
  record->file = error ? path : absolute;
  // The end of the run as the main window sees it: the calculation errors
  // (written to the report when they happened) are counted, then the rows of
  // the variables list are written as "name=value", as the list's copy
  // command gives them. A run stopped with Ctrl+C writes no rows (it normally
  // ends the program before this).
  RunEndWait runEnd;
  record->window = [&reporter, &calculationErrors, &rows, &runEnd] {
    struct TellAtEnd {
      RunEndWait& wait;
      ~TellAtEnd() { wait.RunEnded(); }
    } tell{runEnd};
    if (interrupted.load()) return;
    reporter.VisitErrorRecords([&](const ErrorRecord& entry) {
      if (entry.type == kErrorRecordCalculationError) ++calculationErrors;
    });
    for (const VariableRowTable::Row& row : rows->Rows()) AppendOutputLine(row.name + "=" + row.value);
  };

  // A stopped run's values are not cleared: the program ends once its
  // statements are over, workers and helpers still busy or not, with the
  // lines written so far flushed. The variables list the run left is not
  // written.
#if !defined(__SANITIZE_THREAD__)
  // (The thread sanitizer's exit sleeps a second while other threads live;
  // there the ordinary end, which ends them first, is the quicker one.)
  record->statementsEnded = [] {
    if (!interrupted.load()) return;
    funclib_detail::EndIdleKernelProcesses();
    std::fflush(nullptr);
    platform::EndProcessNow(kStoppedLine, sizeof kStoppedLine - 1, kExitStopped);
  };
#endif

  // Either the handler sees the interpreter, or this sees the interruption.
  runningScript.store(script);
  if (interrupted.load()) script->stop.store(1);
  platform::Thread thread;
  std::string startError;
  if (!StartScriptThread(thread, std::move(record), &startError)) {
    PrintError("the script thread did not start: " + startError);
    return kExitCouldNotRun;
  }
  runEnd.WaitFor(thread);
  runningScript.store(nullptr);
  SayIfLanguageLacksTexts(app);
  std::fflush(nullptr);
  ending.store(true);
  // A stop that came before `ending` was set is seen here; one after it ends
  // the program in the handler.
  int status = kExitClean;
  if (interrupted.load()) {
    status = Stopped();
  } else if (reporter.ScriptErrorLines() != errorLinesBefore || calculationErrors > 0 ||
             boxes->errorBoxes.load() != errorBoxesBefore) {
    status = kExitScriptErrors;
  }
  ReleaseCalculationEngine();
  return status;
}

// The report as the program leaves it: its lines written, standard output
// flushed and closed. A failure of any of these is told with the system's
// reason, and the status says that the report is not whole (unless the run
// was stopped).
int WithReportWritten(const ConsoleReportOutput& console, int status) {
  int error = console.WriteError();
  errno = 0;
  if (std::fflush(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  errno = 0;
  // A standard output closed before the start took nothing: nothing is lost.
  if (std::fclose(stdout) != 0 && error == 0 && errno != EBADF) error = errno != 0 ? errno : EIO;
  if (error == 0) return status;
  PrintError("the report could not be written to standard output: " + platform::SystemErrorText(error));
  return status == kExitStopped ? status : kExitReportNotWritten;
}

int Main(int argc, char** argv) {
  // Asked while the process has one thread: the system answers at once then,
  // and only after tens of milliseconds once other threads run.
  platform::ProcessBarrierReady();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return kExitClean;
  }
  if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
    std::fputs(kUsage, stderr);
    return kExitCouldNotRun;
  }
  // The report's lines go to standard output through this console, which
  // keeps the first failure of a write.
  auto console = std::make_shared<ConsoleReportOutput>();
  int status = kExitClean;
  {
    const ScopedReportOutput output(console);
    status = RunScriptFile(argv[1]);
  }
  return WithReportWritten(*console, status);
}

}  // namespace
}  // namespace orbenta

int main(int argc, char** argv) { return orbenta::Main(argc, argv); }
