#pragma once

// The graph page: the main graph window with its coordinate strip, and a column of five buttons
// that choose the graph window's mouse tool. The main graph draws nothing before the page has been
// shown once.

#include <QWidget>

#include <array>

class QAbstractButton;
class QFrame;
class QLabel;

namespace orbenta::graph {
class GraphWindow;
}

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

  // The frame around the graph window, and the main graph window in it.
  QFrame& GraphArea() const { return *graphArea_; }
  graph::GraphWindow& Graph() const { return *graph_; }
  QLabel& CoordinateStrip() const { return *strip_; }

 Q_SIGNALS:
  void toolChanged(int tool);

 protected:
  // The first show gives the graph window a fresh back buffer and lets it draw.
  void showEvent(QShowEvent* event) override;

 private:
  std::array<QAbstractButton*, kToolCount> buttons_{};
  QFrame* graphArea_ = nullptr;
  graph::GraphWindow* graph_ = nullptr;
  QLabel* strip_ = nullptr;
  int tool_ = kToolSelect;
};

}  // namespace orbenta::app
