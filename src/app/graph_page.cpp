/*
 * Lays out the tool buttons, the framed graph window and the coordinate strip. OnModeButton sets
 * the checked button, tool_ and the graph window's tool together, so the three agree after a
 * click. Drawing waits for the first show, which creates the back buffer and then marks the
 * plotter ready.
 */
#include "app/graph_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "graph/graph_window.h"

namespace orbenta::app {
namespace {

constexpr int kToolIconSize = 32;
// The strip shows the position line and the first progress lines below it.
constexpr int kStripHeight = 40;
// Control numbers of the tool buttons, in tool order.
constexpr int kToolButtonIds[kToolCount] = {1078, 1079, 1080, 1081, 1082};

}  // namespace

CMainTab2::CMainTab2(QWidget* parent) : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 8, 4, 4);
  layout->setHorizontalSpacing(6);
  auto* column = new QVBoxLayout;
  column->setSpacing(5);
  const QPixmap strip(QStringLiteral(":/res/graph_tools.png"));
  for (int tool = 0; tool < kToolCount; ++tool) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("graphTool%1").arg(kToolButtonIds[tool]));
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The strip holds the pictures side by side in tool order: tool 2 takes the 32 pixels from x =
    // 64.
    button->setIcon(QIcon(strip.copy(tool * kToolIconSize, 0, kToolIconSize, kToolIconSize)));
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    button->setFixedSize(kToolIconSize + 6, kToolIconSize + 6);
    connect(button, &QToolButton::clicked, this, [this, tool] { OnModeButton(tool); });
    column->addWidget(button);
    buttons_[static_cast<size_t>(tool)] = button;
  }
  column->addStretch(1);
  layout->addLayout(column, 0, 0, 2, 1);

  graphArea_ = new QFrame(this);
  graphArea_->setFrameShape(QFrame::StyledPanel);
  graphArea_->setFrameShadow(QFrame::Sunken);
  // Without this the white palette colour set below would not be painted.
  graphArea_->setAutoFillBackground(true);
  QPalette palette = graphArea_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  graphArea_->setPalette(palette);
  layout->addWidget(graphArea_, 0, 1);
  auto* area = new QVBoxLayout(graphArea_);
  area->setContentsMargins(2, 2, 2, 2);
  graph_ = new graph::GraphWindow(graphArea_);
  graph_->Create(graphArea_->contentsRect(), graphArea_);
  area->addWidget(graph_);

  // The graph window's own strip, placed below it.
  graph::CoordInfo& coordinates = graph_->Coordinates();
  coordinates.Create(QRect(), this);
  coordinates.setMinimumHeight(kStripHeight);
  layout->addWidget(&coordinates, 1, 1);
  layout->setRowStretch(0, 1);
  layout->setColumnStretch(1, 1);
  // Needs the buttons and graph_ to exist, so it comes last; nobody can be connected to
  // toolChanged yet.
  OnModeButton(kToolSelect);
}

void CMainTab2::OnModeButton(int tool) {
  CheckModeButton(tool);
  graph_->SetTool(tool);
  Q_EMIT toolChanged(tool);
}

void CMainTab2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (graph_->Plotter().Ready()) {
    // Graphs a run added (or removed) while the page was hidden are drawn now.
    graph_->Plotter().DrawGraphsIfOutOfDate();
    return;
  }
  // The buffer is made before SetReady, because readiness is what lets the graphs be drawn.
  graph_->CreateMemoryDC();
  graph_->Plotter().SetReady(true);
}

void CMainTab2::CheckModeButton(int tool) {
  tool_ = tool;
  // A click on the button that was already on has just switched it off; this puts it back.
  // setChecked emits no clicked signal, so OnModeButton is not entered again.
  for (int i = 0; i < kToolCount; ++i) buttons_[static_cast<size_t>(i)]->setChecked(i == tool);
}

}  // namespace orbenta::app
