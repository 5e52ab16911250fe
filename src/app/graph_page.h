#pragma once

// The graph page: the main graph window with its coordinate strip, and a column of five buttons
// that choose the graph window's mouse tool. The main graph draws nothing before the page has been
// shown once.

#include <QWidget>

#include <array>

#include "graph/graph_window.h"

class QAbstractButton;
class QFrame;

namespace orbenta::graph {
class CoordInfo;
}

namespace orbenta::app {

using graph::kToolCentre;
using graph::kToolCount;
using graph::kToolPan;
using graph::kToolSelect;
using graph::kToolZoomIn;
using graph::kToolZoomOut;

class CMainTab2 : public QWidget {
  Q_OBJECT

 public:
  explicit CMainTab2(QWidget* parent = nullptr);

  // Turns on exactly the button of tool t.
  void CheckModeButton(int tool);
  // A tool button's click: its button alone on, and the graph window's tool.
  void OnModeButton(int tool);
  int Tool() const { return tool_; }
  QAbstractButton& ModeButton(int tool) const { return *buttons_[static_cast<size_t>(tool)]; }

  // The frame around the graph window, the main graph window in it, and its
  // coordinate strip below.
  QFrame& GraphArea() const { return *graphArea_; }
  graph::GraphWindow& Graph() const { return *graph_; }
  graph::CoordInfo& CoordinateStrip() const { return graph_->Coordinates(); }

 Q_SIGNALS:
  void toolChanged(int tool);

 protected:
  // The first show gives the graph window a fresh back buffer and lets it draw; a later one draws
  // the graphs the picture misses.
  void showEvent(QShowEvent* event) override;

 private:
  std::array<QAbstractButton*, kToolCount> buttons_{};
  QFrame* graphArea_ = nullptr;
  graph::GraphWindow* graph_ = nullptr;
  int tool_ = kToolSelect;
};

}  // namespace orbenta::app
