#pragma once

#include <QPointer>
#include <QWidget>

#include <map>

#include "settings/lang_window.h"

namespace orbenta::ui {

// A window's controls by their numbers, so the language texts reach them through
// LangWindow::SetControlText. A button, label, group box, line or text edit, or a window (its
// title) takes the text; other widgets and unknown numbers change nothing.
class ControlTexts : public ControlTextTarget {
 public:
  void Add(int controlId, QWidget* control) { controls_[controlId] = control; }
  QWidget* Control(int controlId) const;

  void SetControlText(int controlId, const std::u16string& text) override;

 private:
  std::map<int, QPointer<QWidget>> controls_;
};

}  // namespace orbenta::ui

namespace orbenta::ui {

// Language text `index` of entry `entryNumber` as the window shows it: escapes converted and the
// text ended at its first "|".
QString LangText(const LangWindow& window, unsigned index, int entryNumber);

}  // namespace orbenta::ui
