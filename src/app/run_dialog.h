#pragma once

// The window a script makes for itself: an empty dialog without controls and without an owner,
// shown where and as large as the script says. It belongs to the GUI thread like every window,
// closes at the user's close box and is then gone; it never keeps the program running.

#include <QDialog>
#include <QSize>

namespace orbenta::app {

class CRunDlg : public QDialog {
  Q_OBJECT

 public:
  // The window's caption and its size in dialog units until the script places it.
  static constexpr const char* kCaption = "Dialog";
  static constexpr int kWidthUnits = 491;
  static constexpr int kHeightUnits = 237;

  explicit CRunDlg(QWidget* parent = nullptr);
  ~CRunDlg() override;

  // The size of kWidthUnits by kHeightUnits dialog units in the window's font (a unit is a quarter
  // of the font's average character width across, an eighth of its height down).
  QSize TemplateSize() const;
};

}  // namespace orbenta::app
