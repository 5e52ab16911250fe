#include "options/up_down_edit.h"

#include <QLineEdit>

#include <algorithm>

namespace orbenta::options {

namespace {

constexpr int kWidth = 110;

}  // namespace

UpDownEdit::UpDownEdit(CountRange range, QWidget* parent)
    : QAbstractSpinBox(parent), range_(range), position_(range.lowest), value_(range.lowest) {
  setFixedWidth(kWidth);
  setAccelerated(true);
  connect(lineEdit(), &QLineEdit::textChanged, this, &UpDownEdit::OnTextChanged);
}

void UpDownEdit::SetRange(CountRange range) {
  range_ = range;
  position_ = ClampToRange(position_, range_);
}

void UpDownEdit::SetPosition(int32_t position) { position_ = ClampToRange(position, range_); }

void UpDownEdit::Take() {
  const QString text = QString::number(position_);
  if (lineEdit()->text() == text) {
    OnTextChanged(text);  // the same text raises no change, but the value still becomes the position
  } else {
    lineEdit()->setText(text);
  }
}

QString UpDownEdit::Text() const { return lineEdit()->text(); }

void UpDownEdit::SetText(const QString& text) {
  if (lineEdit()->text() == text) {
    OnTextChanged(text);
  } else {
    lineEdit()->setText(text);
  }
}

void UpDownEdit::stepBy(int steps) {
  // The value is the position after the step, so the count never lags one click behind.
  SetPosition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{position_} + steps, range_.lowest, range_.highest)));
  Take();
  lineEdit()->selectAll();
}

QValidator::State UpDownEdit::validate(QString& input, int& /*position*/) const {
  if (digitsOnly_ && std::any_of(input.cbegin(), input.cend(), [](QChar c) { return !c.isDigit(); })) {
    return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

void UpDownEdit::fixup(QString& /*input*/) const {
  // The edit keeps the text as typed.
}

QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (position_ < range_.highest) enabled |= StepUpEnabled;
  if (position_ > range_.lowest) enabled |= StepDownEnabled;
  return enabled;
}

void UpDownEdit::OnTextChanged(const QString& text) {
  value_ = TypedCount(text.toStdString(), range_);
  position_ = value_;
  Q_EMIT valueChanged(value_);
}

}  // namespace orbenta::options
