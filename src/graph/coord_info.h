#pragma once

// CoordInfo: the strip below the main graph window that shows the world
// coordinates under the mouse and, while graphs are computed, the x being
// computed and a progress bar: a blue bar over the fraction of the strip's
// width done, and orange status lines from a given position down.

#include <QFrame>
#include <QRect>
#include <QString>

class QPainter;

namespace orbenta::graph {

// The control number of the graph page's strip.
inline constexpr int kCoordInfoControlId = 1084;
// Status lines are separated by CR LF; each starts this far below the one before.
inline constexpr int kCoordInfoLineGap = 10;
inline constexpr QRgb kCoordInfoProgressColour = 0xFF0000FF;  // blue
inline constexpr QRgb kCoordInfoTextColour = 0xFFFFA500;      // orange
inline constexpr const char* kCoordInfoFontFamily = "Tahoma";
inline constexpr int kCoordInfoFontPoints = 10;

// A sunken frame around the strip's picture, as the window's client edge.
class CoordInfo : public QFrame {
  Q_OBJECT

 public:
  explicit CoordInfo(QWidget* parent = nullptr);

  // Places the strip inside `parent` at `rect` and shows it.
  void Create(const QRect& rect, QWidget* parent);

  // The fraction of the width painted as the progress bar.
  void SetProgress(double fraction);
  // The status lines and where the first one starts, in pixels.
  void SetText(const QString& text, int x, int y);

  double Progress() const { return progress_; }
  const QString& Text() const { return text_; }
  int TextX() const { return textX_; }
  int TextY() const { return textY_; }

  // Paints the strip's picture over `rect` (the paint event, inside the
  // frame, and tests use it).
  void Paint(QPainter& painter, const QRect& rect) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double progress_ = 0.0;
  QString text_;
  int textX_ = 0;
  int textY_ = 0;
};

}  // namespace orbenta::graph
