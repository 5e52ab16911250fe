#pragma once

// XToolbar: what a dialog needs to show a toolbar of large buttons: the button images taken from
// one strip, a greyed copy of each for disabled buttons, and a tool tip per button. The dialog
// makes the toolbar and its buttons itself, then calls CreateToolbar once and AddButtonTip once per
// button. The strip's background is the key colour RGB(192, 192, 192), shown as the button face.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QToolBar>

#include <cstdint>
#include <vector>

class QAction;
class QWidget;

namespace orbenta::graph {

// The colour depth CreateToolbar gives the images: 8 or 24 bits per pixel, or the picture's own.
enum ToolbarColourDepth : int32_t {
  kToolbarColour8 = 0,
  kToolbarColour24 = 1,
};

class XToolbar {
 public:
  explicit XToolbar(QWidget* owner);
  ~XToolbar();
  XToolbar(const XToolbar&) = delete;
  XToolbar& operator=(const XToolbar&) = delete;

  // Takes the images of `toolbar`'s buttons from the strip `bitmap` (a resource path): picture i of
  // size x size pixels goes to button i (separators are no buttons), its greyed copy to the disabled
  // button; buttons become (size + 7) x (size + 6) pixels. False when the strip cannot be read; the
  // buttons then keep the images they had.
  bool CreateToolbar(QToolBar* toolbar, const QString& bitmap, int32_t colourDepth, int32_t size);

  // Gives the next button in turn (after the one that got the last tip, separators skipped, the
  // first again after the last) the tip `text` and the command `commandId`. `position` is not used:
  // the tips go to the buttons in the order of the calls.
  void AddButtonTip(int32_t position, const QString& text, int32_t commandId);

  // Every pixel of exactly the key colour becomes the button face.
  void ReplaceBackground(QImage& bitmap) const;
  // The greyed copy: every pixel that is not the button face becomes BlendColor(shadow, pixel).
  void MakeDisabledBitmap(QImage& bitmap) const;
  // The greyed form of one pixel: grey = (r + g + b) div 3, t = grey / 255; for 0 < t <= 1 each
  // channel is floor(t * (255 - s) + s), s being that channel of the shadow; a black pixel gives
  // the shadow itself. Dark pixels turn into the shadow, light ones into tints up to white.
  static QRgb BlendColor(QRgb shadow, QRgb pixel);

  // The system colours the images are made with: the owner's button face and its shadow.
  QColor ButtonFace() const;
  QColor ButtonShadow() const;

  QToolBar* Toolbar() const { return toolbar; }
  // The toolbar the tips go to; CreateToolbar sets it too.
  void SetToolbar(QToolBar* bar) { toolbar = bar; }
  // The normal and the greyed picture of each button, in button order.
  const std::vector<QImage>& Images() const { return images; }
  const std::vector<QImage>& DisabledImages() const { return disabledImages; }
  // The buttons of the toolbar in order, separators left out.
  std::vector<QAction*> Buttons() const;

  // The position of the button that gets the next tip; one counter for every toolbar.
  static int32_t NextTipButton() { return nextTipButton; }

 protected:
  QWidget* owner;
  std::vector<QImage> images;
  std::vector<QImage> disabledImages;
  QPointer<QToolBar> toolbar;
  // The tips live in the buttons' actions; Qt's tool-tip window shows them.

 private:
  static int32_t nextTipButton;  // GUI thread only
};

}  // namespace orbenta::graph
