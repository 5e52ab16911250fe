/*
 * The Find and Replace windows, which only collect input: a button packs the fields into a request
 * and emits it as a signal, and the owner does the searching and hides the window. Each show by
 * the program runs OnInitDialog, which empties the fields and, while no language entry is loaded,
 * fetches the texts. The constructors therefore register the controls under their ids first, since
 * the language texts are assigned by id. Without a parent widget no request is emitted.
 */
#include "editor/widget/find_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace orbenta::editor {
namespace {

// Texts of the windows' language sections, by position.
enum FindText : unsigned { kFindLabelText = 0, kFindMatchCaseText = 2, kFindButtonText = 3, kFindCloseText = 7,
                           kFindWholeWordText = 8 };
// Positions 10 and 11 are not control captions but the two entries of the settings list.
enum ReplaceText : unsigned { kReplaceFindLabelText = 0, kReplaceLabelText = 1, kReplaceFindText = 2,
                              kReplaceButtonText = 3, kReplaceAllText = 4, kReplaceSettingsText = 9,
                              kReplaceFirstSetting = 10, kReplaceSecondSetting = 11, kReplaceMatchCaseText = 12,
                              kReplaceWholeWordText = 13 };
// Counted among the button captions, not among the texts of the replace window; it is passed with
// kButtonCaption for that reason.
constexpr unsigned kCancelButtonCaption = 1;

// Returns the label as a plain widget, so that it can be aligned inside the addWidget call.
QWidget* RightAligned(QLabel* label) {
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

// Each control has the dialog as its parent, so Qt deletes them with it. The Russian texts are set
// first, and the language texts are applied over them at the first show.
CFindDlg::CFindDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Найти..."));
  label_ = new QLabel(QStringLiteral("Ищем:"), this);
  findText_ = new QLineEdit(this);
  matchCase_ = new QCheckBox(QStringLiteral("С учетом регистра"), this);
  wholeWord_ = new QCheckBox(QStringLiteral("Только целое слово"), this);
  find_ = new QPushButton(QStringLiteral("Найти"), this);
  close_ = new QPushButton(QStringLiteral("Закрыть"), this);
  // Enter in the search field presses this button.
  find_->setDefault(true);
  label_->setBuddy(findText_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(RightAligned(label_), 0, 0);
  grid->addWidget(findText_, 0, 1);
  grid->addWidget(find_, 0, 2);
  grid->addWidget(matchCase_, 1, 1);
  grid->addWidget(close_, 1, 2);
  grid->addWidget(wholeWord_, 2, 1);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(380);

  // The search field is left out because it has no caption to translate.
  for (const auto& [id, control] : {std::pair<int, QWidget*>{kFindButton, find_}, {kCloseButton, close_},
                                     {kFindLabel, label_}, {kMatchCaseBox, matchCase_},
                                     {kFindWholeWordBox, wholeWord_}}) {
    controls_.Add(id, control);
  }
  connect(find_, &QPushButton::clicked, this, &CFindDlg::OnFind);
  connect(close_, &QPushButton::clicked, this, &CFindDlg::OnCloseButton);
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored; resetting then would wipe what the user has typed.
void CFindDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

// Each opening starts with an empty field and both boxes off; nothing is carried over from the
// previous search.
void CFindDlg::OnInitDialog() {
  findText_->clear();
  matchCase_->setChecked(false);
  wholeWord_->setChecked(false);
  // Id 0 means that no language entry has been loaded. Once LoadWindow has given another id, later
  // shows skip this block; a result of 0 makes the next show try again.
  if (GetID() == 0) {
    std::u16string caption;
    SetID(LoadWindow(u"find", u"window", caption));
    // An empty caption leaves the title from the constructor.
    if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
    for (const auto& [control, text] : {std::pair{kFindLabel, kFindLabelText}, {kMatchCaseBox, kFindMatchCaseText},
                                       {kFindButton, kFindButtonText}, {kCloseButton, kFindCloseText},
                                       {kFindWholeWordBox, kFindWholeWordText}}) {
      LangWindow::SetControlText(controls_, control, text, kLanguageText, GetID());
    }
  }
  findText_->setFocus();
}

// Sends the text as typed, an empty one included, so the receiver has to cope with that. The
// window stays open for the next search.
void CFindDlg::OnFind() {
  if (parentWidget() == nullptr) return;
  FindRequest request;
  request.matchCase = matchCase_->isChecked() ? 1 : 0;
  request.findText = ui::ToU16(findText_->text());
  request.wholeWord = wholeWord_->isChecked() ? 1 : 0;
  Q_EMIT findRequested(request);
}

void CFindDlg::OnCloseButton() {
  if (parentWidget() != nullptr) Q_EMIT closeRequested();
}

// Escape and the window's close box report Close; the owner hides the dialog.
void CFindDlg::reject() { OnCloseButton(); }

// Built like the Find window, with a replacement field, a settings list and two more buttons. The
// settings list stays empty until OnInitDialog fills it.
CReplaceDlg::CReplaceDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Заменить..."));
  findLabel_ = new QLabel(QStringLiteral("Найти:"), this);
  findText_ = new QLineEdit(this);
  replaceLabel_ = new QLabel(QStringLiteral("Заменить:"), this);
  replaceText_ = new QLineEdit(this);
  settingsLabel_ = new QLabel(QStringLiteral("Настройки замены"), this);
  settings_ = new QComboBox(this);
  matchCase_ = new QCheckBox(QStringLiteral("С учетом регистра"), this);
  wholeWord_ = new QCheckBox(QStringLiteral("Только целое слово"), this);
  find_ = new QPushButton(QStringLiteral("Найти"), this);
  replace_ = new QPushButton(QStringLiteral("Заменить"), this);
  replaceAll_ = new QPushButton(QStringLiteral("Заменить все"), this);
  cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  find_->setDefault(true);
  findLabel_->setBuddy(findText_);
  replaceLabel_->setBuddy(replaceText_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(RightAligned(findLabel_), 0, 0);
  grid->addWidget(findText_, 0, 1);
  grid->addWidget(find_, 0, 2);
  grid->addWidget(RightAligned(replaceLabel_), 1, 0);
  grid->addWidget(replaceText_, 1, 1);
  grid->addWidget(replace_, 1, 2);
  grid->addWidget(settingsLabel_, 2, 1);
  grid->addWidget(replaceAll_, 2, 2);
  grid->addWidget(settings_, 3, 1);
  grid->addWidget(cancel_, 3, 2);
  grid->addWidget(matchCase_, 4, 1);
  grid->addWidget(wholeWord_, 5, 1);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(400);

  // The Cancel button is registered under the id of the Close button, and it is by that id that
  // OnInitDialog gives it its caption.
  for (const auto& [id, control] :
       {std::pair<int, QWidget*>{kFindButton, find_}, {kCloseButton, cancel_}, {kFindLabel, findLabel_},
        {kMatchCaseBox, matchCase_}, {kReplaceAllButton, replaceAll_}, {kReplaceLabel, replaceLabel_},
        {kReplaceSettingsLabel, settingsLabel_}, {kReplaceWholeWordBox, wholeWord_}, {kReplaceButton, replace_}}) {
    controls_.Add(id, control);
  }
  connect(find_, &QPushButton::clicked, this, &CReplaceDlg::OnFind);
  connect(replace_, &QPushButton::clicked, this, &CReplaceDlg::OnReplace);
  connect(replaceAll_, &QPushButton::clicked, this, &CReplaceDlg::OnReplaceAll);
  connect(cancel_, &QPushButton::clicked, this, &CReplaceDlg::OnCancelButton);
  // "Replace all" can be pressed only while there is something to search for.
  connect(findText_, &QLineEdit::textChanged, this,
          [this](const QString& text) { replaceAll_->setEnabled(!text.isEmpty()); });
  // The field starts empty and has not yet sent textChanged, so the first state is set by hand.
  // Later the signal keeps it right, also when OnInitDialog clears a filled field.
  replaceAll_->setEnabled(false);
}

void CReplaceDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

// Resets the fields at each show and loads the captions while the id is 0, as in the Find window.
// The settings list is outside that condition and is rebuilt each time.
void CReplaceDlg::OnInitDialog() {
  findText_->clear();
  replaceText_->clear();
  matchCase_->setChecked(false);
  wholeWord_->setChecked(false);
  if (GetID() == 0) {
    std::u16string caption;
    SetID(LoadWindow(u"replace", u"window", caption));
    if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
    LangWindow::SetControlText(controls_, kCloseButton, kCancelButtonCaption, kButtonCaption, GetID());
    for (const auto& [control, text] :
         {std::pair{kFindLabel, kReplaceFindLabelText}, {kReplaceLabel, kReplaceLabelText},
          {kFindButton, kReplaceFindText}, {kReplaceButton, kReplaceButtonText},
          {kReplaceAllButton, kReplaceAllText}, {kReplaceSettingsLabel, kReplaceSettingsText},
          {kMatchCaseBox, kReplaceMatchCaseText}, {kReplaceWholeWordBox, kReplaceWholeWordText}}) {
      LangWindow::SetControlText(controls_, control, text, kLanguageText, GetID());
    }
  }
  // The list is sorted, so an entry's index follows the language's order of the texts.
  settings_->clear();
  // Read after the id has been set above, since the texts are looked up in that language entry.
  QStringList entries = {ui::LangText(*this, kReplaceFirstSetting, GetID()),
                         ui::LangText(*this, kReplaceSecondSetting, GetID())};
  entries.sort(Qt::CaseInsensitive);
  settings_->addItems(entries);
  // Has to follow addItems, because clearing the list dropped the choice and filling an empty one
  // selects its first entry. With two entries the valid values are 0 and 1; -1 selects nothing,
  // and Request would then report -1.
  settings_->setCurrentIndex(replaceSettings);
  findText_->setFocus();
}

// Reads the controls at the moment of the call, with check boxes as 1 or 0. The replaceAll field
// is left at its default; the two replace handlers set it themselves.
ReplaceRequest CReplaceDlg::Request() const {
  ReplaceRequest request;
  request.replaceSettings = settings_->currentIndex();
  request.matchCase = matchCase_->isChecked() ? 1 : 0;
  request.findText = ui::ToU16(findText_->text());
  request.replaceText = ui::ToU16(replaceText_->text());
  request.wholeWord = wholeWord_->isChecked() ? 1 : 0;
  return request;
}

// Sends the full replace request, so the owner also learns the replacement text and the chosen
// setting when it only searches.
void CReplaceDlg::OnFind() {
  if (parentWidget() != nullptr) Q_EMIT findRequested(Request());
}

void CReplaceDlg::OnReplace() {
  if (parentWidget() == nullptr) return;
  ReplaceRequest request = Request();
  request.replaceAll = 0;
  Q_EMIT replaceRequested(request);
}

void CReplaceDlg::OnReplaceAll() {
  // Repeats the condition of the button's enabled state, so a direct call with an empty search
  // text sends nothing either.
  if (parentWidget() == nullptr || findText_->text().isEmpty()) return;
  ReplaceRequest request = Request();
  request.replaceAll = 1;
  Q_EMIT replaceRequested(request);
}

void CReplaceDlg::OnCancelButton() {
  if (parentWidget() != nullptr) Q_EMIT cancelRequested();
}

// Escape and the close box arrive here as well and count as Cancel. QDialog's own reject is not
// called, so the window stays visible until the owner hides it.
void CReplaceDlg::reject() { OnCancelButton(); }

}  // namespace orbenta::editor
