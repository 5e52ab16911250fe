#include "app/script_run_controller.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

#include "script/interp/script_library.h"
#include "script/interp/script_run_thread.h"
#include "script/values/script_error_reporter.h"
#include "ui/event_wait.h"
#include "ui/thread_handoff.h"

namespace orbenta::app {

ScriptRunController::ScriptRunController(QObject* parent) : QObject(parent) {}

ScriptRunController::~ScriptRunController() { StopAndWait(); }

void ScriptRunController::JoinEndedThread() {
  if (thread_.Joinable()) thread_.Join();
  threadDone_.reset();
}

bool ScriptRunController::Start(std::u16string text, std::filesystem::path folder, std::string* error) {
  return StartRecord(std::move(text), std::move(folder), {}, error);
}

bool ScriptRunController::StartFile(std::u16string text, const std::filesystem::path& file, std::string* error) {
  return StartRecord(std::move(text), file.parent_path(), file, error);
}

bool ScriptRunController::StartRecord(std::u16string text, std::filesystem::path folder, std::filesystem::path file,
                                      std::string* error) {
  if (running_.load()) {
    if (error) *error = "a run is under way";
    return false;
  }
  if (ScriptLibraryInstance() == nullptr) {
    if (error) *error = "the engine has not started";
    return false;
  }
  // The previous run's thread has told its end; joining it cannot wait on the GUI.
  JoinEndedThread();
  // A Stop or Pause that came after the last run had cleared its flags, but before its end was
  // delivered here, belongs to no run: the new one starts neither stopped nor paused.
  ScriptLibrary* script = ScriptLibraryInstance();
  script->stop.store(0);
  script->paused.store(0);

  auto done = std::make_shared<ui::Latch>();
  threadDone_ = done;
  auto record = std::make_unique<ScriptRunRecord>();
  record->text = std::move(text);
  record->folder = std::move(folder);
  record->file = std::move(file);
  QPointer<ScriptRunController> self(this);
  record->window = [self, done] {
    // Queued: the script thread goes on at once and the GUI handles the end when it comes to it.
    ui::PostToThreadOf(
        QCoreApplication::instance(),
        [self] {
          if (self.isNull()) return;
          // The run is over: a stop or pause that reached its flags after the run cleared them
          // belongs to no run, and a stop flag left set would refuse what the window computes
          // until the next run (the graph constructor's formulas).
          if (ScriptLibrary* script = ScriptLibraryInstance()) {
            script->stop.store(0);
            script->paused.store(0);
          }
          self->running_.store(false);
          Q_EMIT self->finished();
        });
    done->Open();
  };
  running_.store(true);
  errorLinesAtStart_ = ApplicationErrorReporter().ScriptErrorLines();
  if (!StartScriptThread(thread_, std::move(record), error)) {
    running_.store(false);
    threadDone_.reset();
    return false;
  }
  Q_EMIT started();
  return true;
}

void ScriptRunController::Stop() {
  // Only a run in progress is stopped (see the end of a run above).
  if (ScriptLibrary* script = ScriptLibraryInstance(); script != nullptr && running_.load()) {
    script->Stop();
    script->Resume();
  }
  // A wait of the GUI thread for something of the run (a script window's message) ends.
  ui::WakeGuiWaits();
}

void ScriptRunController::StopAndWait() { StopAndWaitUntil(std::chrono::steady_clock::time_point::max()); }

bool ScriptRunController::StopAndWaitUntil(std::chrono::steady_clock::time_point deadline) {
  if (!thread_.Joinable()) return true;
  if (threadDone_ && !threadDone_->IsOpen()) Stop();
  if (threadDone_ && !threadDone_->WaitUntil(deadline)) return false;
  JoinEndedThread();
  // The queued end of the run is handled now, so nobody waits for it later.
  if (ui::OnGuiThread()) QCoreApplication::sendPostedEvents();
  running_.store(false);
  return true;
}

}  // namespace orbenta::app
