#include "app/script_run_controller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <thread>
#include <utility>

#include "script/interp/script_library.h"
#include "script/interp/script_run_thread.h"

namespace orbenta::app {
namespace {

// How long one round of serving events lasts while the GUI waits for the script thread.
constexpr int kWaitStepMs = 10;

}  // namespace

ScriptRunController::ScriptRunController(QObject* parent) : QObject(parent) {}

ScriptRunController::~ScriptRunController() { StopAndWait(); }

void ScriptRunController::JoinEndedThread() {
  if (thread_.Joinable()) thread_.Join();
  threadDone_.reset();
}

bool ScriptRunController::Start(std::u16string text, std::filesystem::path folder, std::string* error) {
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

  auto done = std::make_shared<std::atomic<bool>>(false);
  threadDone_ = done;
  auto record = std::make_unique<ScriptRunRecord>();
  record->text = std::move(text);
  record->folder = std::move(folder);
  QPointer<ScriptRunController> self(this);
  record->window = [self, done] {
    // Queued: the script thread goes on at once and the GUI handles the end when it comes to it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
          if (self.isNull()) return;
          self->running_.store(false);
          Q_EMIT self->finished();
        },
        Qt::QueuedConnection);
    done->store(true);
  };
  running_.store(true);
  if (!StartScriptThread(thread_, std::move(record), error)) {
    running_.store(false);
    threadDone_.reset();
    return false;
  }
  Q_EMIT started();
  return true;
}

void ScriptRunController::Stop() {
  if (ScriptLibrary* script = ScriptLibraryInstance()) {
    script->Stop();
    script->Resume();
  }
}

void ScriptRunController::StopAndWait() {
  if (!thread_.Joinable()) return;
  if (threadDone_ && !threadDone_->load()) Stop();
  const bool onGuiThread =
      QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
  while (threadDone_ && !threadDone_->load()) {
    if (onGuiThread) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, kWaitStepMs);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  JoinEndedThread();
  // The queued end of the run is handled now, so nobody waits for it later.
  if (onGuiThread) QCoreApplication::sendPostedEvents();
  running_.store(false);
}

}  // namespace orbenta::app
