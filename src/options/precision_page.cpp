/*
 * Drives seven precision edits from one table, kPrecisionRows, whose row number ties together a
 * label, an edit and, through RowValue, a field of values_. Changes in the edits go straight into
 * values_, which Load replaces from the record and Store hands back. Rows from kFirstKeepOnlyRow
 * on follow the keep-only box: ApplyKeepOnlyRule enables or disables them after each load and each
 * click.
 */
#include "options/precision_page.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "options/up_down_edit.h"
#include "settings/program_options.h"

namespace orbenta::options {

namespace {

struct PrecisionRow {
  int label;
  int edit;
  int spin;
  const char16_t* initialText;
  unsigned text;
};

// The order is binding: RowValue maps the same row numbers to fields, and the rows from index 3 on
// are those the keep-only box rules. Moving a row here alone would make its edit change another
// precision.
constexpr PrecisionRow kPrecisionRows[OptionsTab2::kRows] = {
    {kDivisionLabel, kDivisionEdit, kDivisionSpin, u"Для деления:", 6},
    {kRootLabel, kRootEdit, kRootSpin, u"Для корня:", 7},
    {kLogarithmLabel, kLogarithmEdit, kLogarithmSpin, u"Для логарифма:", 8},
    {kMultiplicationLabel, kMultiplicationEdit, kMultiplicationSpin, u"Для умножения:", 10},
    {kPowerLabel, kPowerEdit, kPowerSpin, u"Для степени:", 11},
    {kAdditionLabel, kAdditionEdit, kAdditionSpin, u"Для сложения:", 100},
    {kSubtractionLabel, kSubtractionEdit, kSubtractionSpin, u"Для вычитания:", 101},
};

enum PrecisionText : unsigned {
  kHeadingText = 5,
  kKeepOnlyText = 9,
  kNoWarningMessageText = 99,
};

QGridLayout* RowsLayout(OptionsPage& page, const std::array<UpDownEdit*, OptionsTab2::kRows>& edits, int first,
                        int end) {
  auto* grid = new QGridLayout;
  for (int row = first; row < end; ++row) {
    // Each block starts its grid at row 0: with first = 3, table row 5 lands in grid row 2.
    grid->addWidget(page.Control(kPrecisionRows[row].label), row - first, 0, Qt::AlignRight);
    grid->addWidget(edits[static_cast<size_t>(row)], row - first, 1);
  }
  // The empty outer column 2 stretches as much as the label column, which keeps the edits near the
  // middle.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  return grid;
}

}  // namespace

OptionsTab2::OptionsTab2(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  AddLabel(kPrecisionHeading,
           u"Количество цифр в дробной части для эктремального числа для следующих дейсвий (точность):", true);
  for (int row = 0; row < kRows; ++row) {
    const PrecisionRow& r = kPrecisionRows[row];
    AddLabel(r.label, r.initialText)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edits_[static_cast<size_t>(row)] = AddUpDown(r.edit, r.spin, kPrecisionRange);
    // The row number is captured by value, since the loop variable is gone by the time the signal
    // arrives.
    connect(edits_[static_cast<size_t>(row)], &UpDownEdit::valueChanged, this,
            [this, row](int value) { RowValue(row) = value; });
  }
  keepOnly_ = AddCheckBox(kKeepOnlyBox,
                          u"Оставлять в дробной части экстремального числа только обозначенное количество цифр, "
                          u"для действий:",
                          true);
  noWarningMessage_ = AddCheckBox(kNoWarningMessageBox, u"Не показывать сообщение о предупреждениях");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Control(kPrecisionHeading));
  layout->addLayout(RowsLayout(*this, edits_, 0, kFirstKeepOnlyRow));
  layout->addSpacing(8);
  // The box wraps, so its whole row goes into the layout; Control would give the bare box without
  // its text.
  layout->addWidget(Frame(kKeepOnlyBox));
  layout->addLayout(RowsLayout(*this, edits_, kFirstKeepOnlyRow, kRows));
  layout->addSpacing(8);
  layout->addWidget(noWarningMessage_);
  layout->addStretch(1);

  connect(keepOnly_, &QCheckBox::clicked, this, &OptionsTab2::OnKeepOnlyClicked);
  // toggled also fires when Load sets the box, and then merely writes back the value just loaded.
  connect(noWarningMessage_, &QCheckBox::toggled, this, [this](bool on) { values_.noWarningMessage = on; });
}

// Gives a reference because it serves both ways: ShowPrecisions reads through it and the edits'
// signals write through it. Rows run from 0 to 6; the default branch is row 6, subtraction.
int32_t& OptionsTab2::RowValue(int row) {
  switch (row) {
    case 0: return values_.division;
    case 1: return values_.root;
    case 2: return values_.logarithm;
    case 3: return values_.multiplication;
    case 4: return values_.power;
    case 5: return values_.addition;
    default: return values_.subtraction;
  }
}

void OptionsTab2::OnInitDialog() {
  RegisterLanguage();
  SetText(kPrecisionHeading, kHeadingText);
  for (const PrecisionRow& row : kPrecisionRows) SetText(row.label, row.text);
  SetText(kKeepOnlyBox, kKeepOnlyText);
  SetText(kNoWarningMessageBox, kNoWarningMessageText);
}

void OptionsTab2::Load(const ProgramOptions& options) {
  values_ = PrecisionValues::Load(options);
  ShowPrecisions();
  noWarningMessage_->setChecked(values_.noWarningMessage);
}

// Shows values_ without reading the record, so values_ must be filled first.
void OptionsTab2::ShowPrecisions() {
  for (int row = 0; row < kRows; ++row) {
    edits_[static_cast<size_t>(row)]->SetPosition(RowValue(row));
    edits_[static_cast<size_t>(row)]->Take();
  }
  // Any nonzero value counts as on. setChecked emits no clicked, so the stored number stays as
  // loaded until the user clicks, which makes it 1 or 0, and the rule has to be applied by hand
  // below.
  keepOnly_->setChecked(values_.keepOnly != 0);
  ApplyKeepOnlyRule();
}

void OptionsTab2::OnKeepOnlyClicked() {
  values_.keepOnly = keepOnly_->isChecked() ? 1 : 0;
  ApplyKeepOnlyRule();
}

void OptionsTab2::ApplyKeepOnlyRule() {
  const bool on = keepOnly_->isChecked();
  // Only the enabled state changes. The four numbers stay in values_ and show again unchanged when
  // the box is ticked.
  for (int row = kFirstKeepOnlyRow; row < kRows; ++row) {
    SetEnabled(kPrecisionRows[row].label, on);
    // The spin needs no call of its own, because its number names the same widget as the edit.
    SetEnabled(kPrecisionRows[row].edit, on);
  }
}

void OptionsTab2::Store(ProgramOptions& options) const { values_.Store(options); }

}  // namespace orbenta::options
