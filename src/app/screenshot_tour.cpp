/*
 * Walks the main window through a list of named states and saves a PNG of those that ask for one,
 * then closes the window. Single-shot timers drive it, so the event loop keeps running and can lay
 * out and paint between steps. Start leads to Next, which enters a state; Capture takes the
 * picture, and Leave undoes the state, advances the shared index and schedules Next again.
 */
#include "app/screenshot_tour.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

#include "app/main_window.h"

namespace orbenta::app {
namespace {

// Time for the windows of a state to be laid out and painted before the picture is taken.
constexpr int kSettleMs = 400;
constexpr int kStartMs = 600;

}  // namespace

ScreenshotTour::ScreenshotTour(COrbentaDlg& window, std::vector<ScreenshotState> states, QDir folder, QString prefix)
    : window_(window), states_(std::move(states)), folder_(std::move(folder)), prefix_(std::move(prefix)) {}

// Returns null when no folder is set, so callers must check the result before calling Start.
std::unique_ptr<ScreenshotTour> ScreenshotTour::FromEnvironment(COrbentaDlg& window, AppContext& app) {
  const QString folder = qEnvironmentVariable("ORBENTA_SCREENSHOTS");
  if (folder.isEmpty()) return nullptr;
  std::vector<ScreenshotState> states = ScreenshotStates(app);
  const QString only = qEnvironmentVariable("ORBENTA_SCREENSHOT_STATES");
  if (!only.isEmpty()) {
    const QStringList names = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Names must match exactly, without trimming: "a, b" looks for "a" and " b". The tour keeps
    // the order of the state list, not that of the variable.
    std::erase_if(states, [&names](const ScreenshotState& state) { return !names.contains(state.name); });
  }
  QDir dir(folder);
  dir.mkpath(QStringLiteral("."));
  return std::make_unique<ScreenshotTour>(window, std::move(states), dir,
                                          qEnvironmentVariable("ORBENTA_SCREENSHOT_PREFIX"));
}

void ScreenshotTour::Start() {
  window_.move(24, 24);
  QTimer::singleShot(kStartMs, this, &ScreenshotTour::Next);
}

void ScreenshotTour::Next() {
  if (index_ >= states_.size()) {
    std::printf("screenshots: closing the main window\n");
    std::fflush(stdout);
    window_.close();
    return;
  }
  window_.activateWindow();
  states_[index_].enter(window_);
  // The timer starts only once enter has returned, so an enter that blocks, such as one running a
  // modal exec(), would delay the capture until it ends.
  QTimer::singleShot(kSettleMs, this, &ScreenshotTour::Capture);
}

void ScreenshotTour::Capture() {
  const ScreenshotState& state = states_[index_];
  if (!state.picture) {
    Leave();
    return;
  }
  const QImage picture = GrabVisibleWindows();
  const QString path = folder_.filePath(prefix_ + state.name + QStringLiteral(".png"));
  if (picture.isNull() || !picture.save(path)) {
    std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
    ++failures_;
  } else {
    std::printf("screenshots: %s\n", qPrintable(path));
    std::fflush(stdout);
  }
  Leave();
}

void ScreenshotTour::Leave() {
  if (states_[index_].leave) states_[index_].leave(window_);
  // Advance only after leave has run, since both use the same index.
  ++index_;
  QTimer::singleShot(100, this, &ScreenshotTour::Next);
}

QImage ScreenshotTour::GrabVisibleWindows() {
  QList<QWidget*> windows;
  QRect area;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    windows.append(widget);
    area = area.united(widget->frameGeometry());
  }
  if (area.isEmpty()) return QImage();
  // The screen as the display shows it, where the platform lets us read it back.
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && QGuiApplication::platformName() == "xcb") {
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (!shot.isNull()) return shot;
  }
  // Elsewhere each window paints itself into the picture: main window first, popups last.
  std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
    // Menus are tested first because they may also have a parent, which would otherwise rank them
    // 1 and let dialogs cover them.
    const auto rank = [](QWidget* w) { return qobject_cast<QMenu*>(w) ? 2 : (w->isModal() || w->parentWidget()) ? 1 : 0; };
    return rank(a) < rank(b);
  });
  QImage picture(area.size(), QImage::Format_ARGB32);
  picture.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&picture);
  // Converts screen to picture coordinates: with area starting at (24, 24), a popup at (100, 80)
  // is drawn at (76, 56).
  for (QWidget* widget : windows) painter.drawPixmap(widget->geometry().topLeft() - area.topLeft(), widget->grab());
  return picture;
}

}  // namespace orbenta::app
