/*
 * Puts language texts on widgets looked up by number, choosing the setter by the widget's class.
 * LangText makes the same cut at the first null character for callers that want the string itself.
 */
#include "ui/control_texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/qt_text.h"

namespace orbenta::ui {

QWidget* ControlTexts::Control(int controlId) const {
  // find adds no entry for an unknown number, as operator[] would. The QPointer turns null when
  // its widget is destroyed, so callers must expect null in either case.
  const auto found = controls_.find(controlId);
  return found == controls_.end() ? nullptr : found->second.data();
}

void ControlTexts::SetControlText(int controlId, const std::u16string& text) {
  QWidget* control = Control(controlId);
  if (control == nullptr) return;
  // A text cut by "|" ends there, as a terminated text would.
  QString value = ToQString(text);
  const qsizetype end = value.indexOf(QChar(u'\0'));
  if (end >= 0) value.truncate(end);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(value);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(value);
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(value);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    edit->setPlainText(value);
  } else if (control->isWindow()) {
    control->setWindowTitle(value);
  }
}

}  // namespace orbenta::ui

namespace orbenta::ui {

QString LangText(const LangWindow& window, unsigned index, int entryNumber) {
  QString text = ToQString(window.GetString(index, entryNumber));
  const qsizetype end = text.indexOf(QChar(u'\0'));
  if (end >= 0) text.truncate(end);
  return text;
}

}  // namespace orbenta::ui
