#pragma once

// The graph page: the main graph window with its coordinate strip, and a column of five buttons
// that choose the graph window's mouse tool. The graph window itself comes with the graph-plotting
// area; until then the page shows the empty plane's frame in its place.

#include <QWidget>

#include <array>

class QAbstractButton;
class QFrame;
class QLabel;

namespace orbenta::app {

enum GraphTool : int { kToolSelect = 0, kToolZoomOut, kToolZoomIn, kToolPan, kToolCentre, kToolCount };

class CMainTab2 : public QWidget {
  Q_OBJECT

 public:
  explicit CMainTab2(QWidget* parent = nullptr);

  // Turns on exactly the button of tool t.
  void CheckModeButton(int tool);
  int Tool() const { return tool_; }
  QAbstractButton& ModeButton(int tool) const { return *buttons_[static_cast<size_t>(tool)]; }

  // Where the graph window goes.
  QFrame& GraphArea() const { return *graphArea_; }
  QLabel& CoordinateStrip() const { return *strip_; }

 Q_SIGNALS:
  void toolChanged(int tool);

 private:
  std::array<QAbstractButton*, kToolCount> buttons_{};
  QFrame* graphArea_ = nullptr;
  QLabel* strip_ = nullptr;
  int tool_ = kToolSelect;
};

}  // namespace orbenta::app
