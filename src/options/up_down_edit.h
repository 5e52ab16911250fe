#pragma once

// The count edit with its up-down arrows that every options page uses. Its value follows two
// rules: text typed into the edit (or set from outside) becomes the value by TypedCount, brought
// into the spin's range, while the edit keeps the text as typed; an arrow step (a click, the arrow
// keys, the wheel) moves the spin's position by the step within the range, writes the new position
// into the edit and makes it the value.

#include <QAbstractSpinBox>
#include <QString>

#include <cstdint>

#include "options/option_values.h"

namespace orbenta::options {

class UpDownEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit UpDownEdit(CountRange range, QWidget* parent = nullptr);

  CountRange Range() const { return range_; }
  void SetRange(CountRange range);

  // The spin's position, kept within the range; the edit's text is not touched.
  void SetPosition(int32_t position);
  int32_t Position() const { return position_; }

  // The edit takes the spin's position as decimal text, which becomes the value.
  void Take();

  // The value last typed or taken.
  int32_t Value() const { return value_; }

  QString Text() const;
  // Sets the edit's text as if it were typed.
  void SetText(const QString& text);

  // The edit accepts digits only (typing anything else changes nothing).
  void SetDigitsOnly(bool digitsOnly) { digitsOnly_ = digitsOnly; }

  void stepBy(int steps) override;
  StepEnabled stepEnabled() const override;

 Q_SIGNALS:
  void valueChanged(int value);

 protected:
  QValidator::State validate(QString& input, int& position) const override;
  void fixup(QString& input) const override;

 private:
  void OnTextChanged(const QString& text);

  CountRange range_;
  int32_t position_ = 0;
  int32_t value_ = 0;
  bool digitsOnly_ = false;
};

}  // namespace orbenta::options
