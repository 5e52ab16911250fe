#pragma once

// The one way the program ends, whatever asks for it (Exit, Alt+F4, the window's close box, the
// restart after a change of language): first every script with unsaved changes is asked about
// (Save / Discard / Cancel; Cancel keeps the program running), then the script thread, the
// plotting threads and the stack monitor are stopped and joined. The library is released after the
// main window has gone (COrbentaApp).
//
// The end waits for a stopped calculation only a moment (kShutdownPatience): a calculation whose
// threads (the script thread, a kernel's helper) are still busy then is abandoned, nothing more is
// joined or released, and the process ends at once (COrbentaApp::InitInstance), so a closed window
// never leaves the program running on, and a restart never meets the old instance.

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace orbenta {
class AppContext;
class LangWindow;
}

namespace orbenta::app {

class ScriptDocuments;
class ScriptRunController;

// How long the end of the program waits for the threads of a stopped calculation.
inline constexpr std::chrono::milliseconds kShutdownPatience{250};

// Texts of the "window" "main" section for the question about unsaved changes: the question,
// in which "%1" stands for the script's name, and the box's caption.
inline constexpr unsigned kUnsavedQuestionText = 55;
inline constexpr unsigned kUnsavedCaptionText = 56;

// Asks about script `index` when it has unsaved changes: Yes saves it, No lets it go, Cancel keeps
// it. True when the caller may go on (saved, discarded or unchanged); false when the user cancelled
// or a save chosen here did not happen.
bool AskToSaveDocument(ScriptDocuments& documents, int index, QWidget* owner, const LangWindow& texts, int entry);

class ShutdownRoutine {
 public:
  ShutdownRoutine(AppContext& app, ScriptRunController& runs);

  // A thread that must end before the library goes (a plotting thread): `stop` stops it and waits
  // for it. Stoppers run in the order they were added.
  void AddThreadStopper(std::function<void()> stop);

  // Asks about every script with unsaved changes, in order; false as soon as the user cancels or a
  // script chosen for saving is not saved.
  bool AskAboutUnsaved(ScriptDocuments& documents, QWidget* owner, const LangWindow& texts, int entry);

  // Stops the script thread and, once it has ended within `patience`, joins the plotting threads
  // and the stack monitor and waits (within the same patience) for kernel helpers a stopped
  // operation left computing. A calculation still busy at the end of the patience is abandoned.
  void StopThreads(std::chrono::milliseconds patience = kShutdownPatience);

  // The whole routine; false, with nothing stopped, when the user chose to go on.
  bool Run(ScriptDocuments& documents, QWidget* owner, const LangWindow& texts, int entry);

  bool ThreadsStopped() const { return threadsStopped_; }
  // Whether the stop abandoned a calculation whose threads were still busy: the engine must not be
  // released under them, and the process ends without waiting for them.
  bool Abandoned() const { return abandoned_; }

 private:
  AppContext& app_;
  ScriptRunController& runs_;
  std::vector<std::function<void()>> stoppers_;
  bool threadsStopped_ = false;
  bool abandoned_ = false;
};

}  // namespace orbenta::app
