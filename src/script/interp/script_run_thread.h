#pragma once

// The script thread: one thread per run. It parses the text with
// ScriptLibrary::Open, runs it with ScriptLibrary::Start while the stack
// monitor's gate is open, clears the interpreter, waits until no calculation
// worker is busy and tells whoever started the run that it is over. It is also
// where exceptions that escape a run are shown to the user, in one of three
// message boxes.
//
// The desktop program's Run command and orbenta-run start it the same way
// (StartScriptThread); tests may call ExecuteScript on a thread of their own.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/thread.h"

namespace orbenta {

// The parameter of one run, made by whoever starts it; the script thread owns
// it and frees it when the run is over.
struct ScriptRunRecord {
  // A copy of the whole script text; the thread converts it to the ANSI code
  // page before parsing and lets it go then.
  std::u16string text;
  // Or the whole text in the ANSI code page already (a script file's bytes as
  // AnsiThroughWideInLines gives them), parsed as it is; `text` is read only
  // while this is empty.
  std::string ansiText;
  // The end-of-run notification: called on the script thread after every run
  // (a failed parse and an exception included), when the interpreter is clear,
  // stop and paused are 0 and running is 0 already. The thread waits until it
  // returns. May be empty.
  std::function<void()> window;
  // Called on the script thread as soon as the run's statements are over (the
  // parse failed, the run ended or was stopped), before the thread waits for
  // busy workers and clears the interpreter. A program that ends after a stop
  // may end here, the clearing of a long run's values left undone. May be empty.
  std::function<void()> statementsEnded;
  // The folder of the script file, where its includes are looked for first;
  // empty for a text that has no file.
  std::filesystem::path folder;
  // The script file itself, which no include may lead back to; empty for a
  // text that has no file.
  std::filesystem::path file;
};

// Box texts of exceptions that escape a run. Each box is titled
// kRunErrorCaption and carries the error icon.
inline constexpr const char* kRunErrorCaption = "Orbenta error";
inline constexpr const char* kBadMemoryBoxText = "Error bad memory found";
inline constexpr const char* kOverflowBoxText = "Error calc overflow found";
inline constexpr const char* kCalculationBoxText = "Error calculating found";
// The memory box's text, its line break and the exception's own text included,
// is cut to this many bytes.
inline constexpr std::size_t kBadMemoryBoxTextLimit = 199;

// The box for an exception that escaped a run: badmemory_alloc gives the
// memory text with the exception's text on a second line, orbcoverflow_error
// the overflow text, anything else the calculation text (the trace log's
// buffer is written out first, when the log is on).
platform::MessageBoxRequest RunExceptionBox(const std::exception_ptr& error);

// The procedure of the script thread. Registers the calling thread as the
// script thread (slot 3), parses, runs when the parse succeeded, and ends the
// same way after every run; always 1. Needs the published library and
// interpreter objects.
unsigned ExecuteScript(std::unique_ptr<ScriptRunRecord> record);

// Starts ExecuteScript on `thread` with the configured execution stack size
// (StackSizeExecution of the settings). False, with the reason in `error`,
// when the system refused the thread; the record is then released unrun.
bool StartScriptThread(platform::Thread& thread, std::unique_ptr<ScriptRunRecord> record,
                       std::string* error = nullptr);

}  // namespace orbenta
