#pragma once

// Screenshots of the real program for people to look at: with the environment variable
// ORBENTA_SCREENSHOTS set to a folder, the program drives itself through named states once its
// main window is up, writes one PNG per state into that folder (the file name is the value of
// ORBENTA_SCREENSHOT_PREFIX, if any, then the state's name) and closes. ORBENTA_SCREENSHOT_STATES
// (names separated by commas) limits the tour to those states. tools/screenshots.sh runs it under
// a virtual X server.
//
// A state brings the program somewhere (a page, an open menu, a dialog) and back; each area of the
// program adds its states to the list in screenshot_states.cpp.

#include <QDir>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orbenta {
class AppContext;
}

namespace orbenta::app {

class COrbentaDlg;

struct ScreenshotState {
  QString name;
  // Brings the program into the state; the windows to show must be visible when it returns.
  std::function<void(COrbentaDlg&)> enter;
  // Leaves the state, so the next one starts from the main window alone.
  std::function<void(COrbentaDlg&)> leave;
  // False for a state that writes a file of its own (a print) instead of a picture.
  bool picture = true;
};

// Every state, in tour order.
std::vector<ScreenshotState> ScreenshotStates(AppContext& app);

class ScreenshotTour : public QObject {
  Q_OBJECT

 public:
  ScreenshotTour(COrbentaDlg& window, std::vector<ScreenshotState> states, QDir folder, QString prefix);

  // The tour the environment asks for; null when ORBENTA_SCREENSHOTS is not set.
  static std::unique_ptr<ScreenshotTour> FromEnvironment(COrbentaDlg& window, AppContext& app);

  // Starts the tour on the event loop; it closes the main window at its end.
  void Start();

  // 0 when every picture was written, 1 otherwise.
  int ExitStatus() const { return failures_ == 0 ? 0 : 1; }

  // What the screen shows of the program's visible windows: the smallest rectangle around them.
  static QImage GrabVisibleWindows();

 private:
  void Next();
  void Capture();
  void Leave();

  COrbentaDlg& window_;
  std::vector<ScreenshotState> states_;
  QDir folder_;
  QString prefix_;
  size_t index_ = 0;
  int failures_ = 0;
};

}  // namespace orbenta::app
