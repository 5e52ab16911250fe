#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/thread.h"
#include "ui/event_wait.h"

namespace orbenta::app {

// The script thread as the main window drives it: one run at a time on the engine's run thread.
// The end of a run arrives as the finished signal on the GUI thread; the GUI never blocks on the
// script thread while that thread may be waiting for the GUI (a message box, a window request).
class ScriptRunController : public QObject {
  Q_OBJECT

 public:
  explicit ScriptRunController(QObject* parent = nullptr);
  ~ScriptRunController() override;  // StopAndWait

  // Starts a run of `text`, whose includes are looked for in `folder` first; false (with the
  // reason in `error`) when a run is under way, there is no engine, or the system refused the
  // thread.
  bool Start(std::u16string text, std::filesystem::path folder, std::string* error = nullptr);
  // The same for the text of script file `file` (empty for a script never saved): its includes
  // are looked for beside it, and none may lead back to it.
  bool StartFile(std::u16string text, const std::filesystem::path& file, std::string* error = nullptr);

  // True from Start until the run's end has been delivered.
  bool Running() const { return running_.load(); }
  // True once the last run's thread has made its last call (the end of the run, queued to the GUI);
  // it may not have been delivered yet.
  bool ThreadEnded() const { return threadDone_ != nullptr && threadDone_->IsOpen(); }
  // The script-error lines the error reporter had written when the last run started; the run's
  // own are those written since.
  uint64_t ErrorLinesAtStart() const { return errorLinesAtStart_; }

  // Asks the run to stop at its next check (also when paused).
  void Stop();

  // Stops the run and waits for the script thread to end, on the GUI thread in a local event loop
  // (ui::Latch) so that a thread waiting for the GUI can finish; then joins it. Harmless without a
  // run.
  void StopAndWait();
  // The same, waiting at most until `deadline`: false, with the thread left to end by itself
  // (StopAndWait joins it later), when it has not ended by then.
  bool StopAndWaitUntil(std::chrono::steady_clock::time_point deadline);

 Q_SIGNALS:
  // A run has started; GUI thread.
  void started();
  // The run has ended (after its end-of-run work on the script thread); GUI thread.
  void finished();

 private:
  void JoinEndedThread();
  bool StartRecord(std::u16string text, std::filesystem::path folder, std::filesystem::path file,
                   std::string* error);

  platform::Thread thread_;
  std::atomic<bool> running_{false};
  // Set by the script thread as the last thing it does for a run; from then on it calls nothing.
  std::shared_ptr<ui::Latch> threadDone_;
  uint64_t errorLinesAtStart_ = 0;
};

}  // namespace orbenta::app
