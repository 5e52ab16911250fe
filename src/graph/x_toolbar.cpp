/*
 * Turns one strip image into normal and greyed icons for buttons that already sit on a toolbar,
 * and hands out their tool tips. The strip is recoloured to the button face, cut, greyed and cut
 * again, so both picture lists share one indexing. Buttons must be on the bar before the images
 * are assigned, since icons go to the actions found at that moment. Tips follow a static cursor
 * shared by all instances.
 */
#include "graph/x_toolbar.h"

#include <QAction>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include "ui/toolbar_images.h"

namespace orbenta::graph {
namespace {

// A button is this much wider and higher than its image.
constexpr int kButtonExtraWidth = 7;
constexpr int kButtonExtraHeight = 6;

QImage::Format DepthFormat(int32_t colourDepth) {
  switch (colourDepth) {
    case kToolbarColour8: return QImage::Format_Indexed8;
    case kToolbarColour24: return QImage::Format_RGB888;
    default: return QImage::Format_ARGB32;
  }
}

// Picture i of a strip of size x size pictures, in the depth asked for.
std::vector<QImage> CutStrip(const QImage& strip, int32_t size, QImage::Format format) {
  std::vector<QImage> pictures;
  // Only whole pictures are cut: a strip 100 wide with size 32 gives x = 0, 32 and 64, and the
  // last 4 columns are dropped. A size of 0 would loop forever, so CreateToolbar rejects it first.
  for (int x = 0; x + size <= strip.width(); x += size) {
    pictures.push_back(strip.copy(x, 0, size, size).convertToFormat(format));
  }
  return pictures;
}

}  // namespace

int32_t XToolbar::nextTipButton = 0;

XToolbar::XToolbar(QWidget* owner) : owner(owner) {}

// The QPointer is null if Qt has already destroyed the bar with its parent, so this delete then
// does nothing.
XToolbar::~XToolbar() { delete toolbar.data(); }

QColor XToolbar::ButtonFace() const {
  return (owner != nullptr ? owner->palette() : QPalette()).color(QPalette::Button);
}

QColor XToolbar::ButtonShadow() const {
  return (owner != nullptr ? owner->palette() : QPalette()).color(QPalette::Dark);
}

std::vector<QAction*> XToolbar::Buttons() const {
  std::vector<QAction*> buttons;
  if (toolbar.isNull()) return buttons;
  for (QAction* action : toolbar->actions()) {
    if (!action->isSeparator()) buttons.push_back(action);
  }
  return buttons;
}

bool XToolbar::CreateToolbar(QToolBar* bar, const QString& bitmap, int32_t colourDepth, int32_t size) {
  // Stored before the checks, so tips can still be given when the strip fails to load.
  toolbar = bar;
  QImage strip(bitmap);
  if (strip.isNull() || bar == nullptr || size <= 0) return false;
  ReplaceBackground(strip);
  const QImage::Format format = DepthFormat(colourDepth);
  images = CutStrip(strip, size, format);
  // The greyed pictures are made from the strip as the normal ones show it.
  MakeDisabledBitmap(strip);
  disabledImages = CutStrip(strip, size, format);

  bar->setIconSize(QSize(size, size));
  const std::vector<QAction*> buttons = Buttons();
  // Buttons beyond the last picture keep their icon and size.
  for (size_t i = 0; i < buttons.size() && i < images.size(); ++i) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(images[i]), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(disabledImages[i]), QIcon::Disabled);
    buttons[i]->setIcon(icon);
    if (QWidget* button = bar->widgetForAction(buttons[i])) {
      button->setFixedSize(size + kButtonExtraWidth, size + kButtonExtraHeight);
    }
  }
  return true;
}

void XToolbar::AddButtonTip(int32_t /*position*/, const QString& text, int32_t commandId) {
  if (toolbar.isNull()) return;
  const QList<QAction*> actions = toolbar->actions();
  const int32_t count = static_cast<int32_t>(actions.size());
  if (count == 0) return;
  // The cursor may come from a longer toolbar.
  if (nextTipButton >= count) nextTipButton = 0;
  for (int32_t tried = 0; tried < count; ++tried) {
    // With 5 actions and the cursor at 4, the search visits 4, 0, 1, 2, 3; if all are separators,
    // the cursor stays put.
    const int32_t index = (nextTipButton + tried) % count;
    QAction* button = actions[index];
    if (button->isSeparator()) continue;
    button->setToolTip(text);
    button->setData(commandId);
    nextTipButton = (index + 1) % count;
    return;
  }
}

void XToolbar::ReplaceBackground(QImage& bitmap) const { ui::ReplaceButtonFace(bitmap, ButtonFace()); }

void XToolbar::MakeDisabledBitmap(QImage& bitmap) const {
  // The face as a picture holds it: opaque, in the picture's own colours.
  const QColor face = QColor::fromRgb(ButtonFace().rgb());
  bitmap = ui::MakeDisabledImage(bitmap, face, ButtonShadow());
}

QRgb XToolbar::BlendColor(QRgb shadow, QRgb pixel) { return ui::LightenTowards(shadow, pixel); }

}  // namespace orbenta::graph
