/*
 * Builds the dialog, fills it from the language files on disk and the registry, and writes back
 * only what the user changed. The constructor loads the dialog's own texts first, because
 * FillLanguages needs them for its failure message. FillLanguages remembers the stored file names
 * it could match, and OnOK compares the choices with them. The caller learns through noNewLanguage
 * whether a new current language was stored.
 */
#include "app/language_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "settings/app_context.h"
#include "settings/builtin_english.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

constexpr const char* kLanguageUserKey = "Software\\Orbenta";
// Each row carries its file name and description as item data, because the list sorts itself by
// caption and a row number therefore says nothing about the file.
constexpr int kFileRole = Qt::UserRole;
constexpr int kDescriptionRole = Qt::UserRole + 1;

// Numbers of the dialog's texts within its language entry. Button captions are counted apart from
// these: 0 is the group title as a text and the OK button as a caption.
enum LanguageText : unsigned {
  kInfoGroupText = 0,
  kInfoText = 1,
  kQuestionText = 2,
  kQuestionTitle = 3,
  kDefaultLabelText = 4,
  kListLabelText = 5,
  kLoadFailureText = 6,
};

// The caption is what the combo box shows; the file name travels as item data and is what gets
// stored in the registry.
struct DefaultLanguage {
  const char* caption;
  const char* file;
};
constexpr DefaultLanguage kDefaultLanguages[] = {{"English", "english.xml"}, {"Russian", "russian.xml"}};

}  // namespace

CLanguageDlg::CLanguageDlg(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setWindowTitle(QStringLiteral("Languages"));
  listLabel_ = new QLabel(ui::ToQString(u"Доступные языки"), this);
  list_ = new QListWidget(this);
  list_->setSortingEnabled(true);
  list_->setMinimumHeight(120);
  infoGroup_ = new QGroupBox(ui::ToQString(u"Информация"), this);
  info_ = new QPlainTextEdit(infoGroup_);
  info_->setReadOnly(true);
  info_->setMaximumHeight(90);
  auto* infoLayout = new QVBoxLayout(infoGroup_);
  infoLayout->addWidget(info_);
  defaultLabel_ = new QLabel(ui::ToQString(u"Язык программы по-умолчанию:"), this);
  defaults_ = new QComboBox(this);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  cancel_ = buttons->addButton(ui::ToQString(u"Отмена"), QDialogButtonBox::RejectRole);
  ok_->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(listLabel_);
  layout->addWidget(list_, 1);
  layout->addWidget(infoGroup_);
  auto* defaultRow = new QHBoxLayout;
  defaultRow->addWidget(defaultLabel_);
  defaultRow->addWidget(defaults_, 1);
  layout->addLayout(defaultRow);
  layout->addWidget(buttons);
  setMinimumWidth(420);

  controls_.Add(kLanguageOk, ok_);
  controls_.Add(kLanguageCancel, cancel_);
  controls_.Add(kLanguageListLabel, listLabel_);
  controls_.Add(kLanguageInfoGroup, infoGroup_);
  controls_.Add(kLanguageInfo, info_);
  controls_.Add(kLanguageDefaultLabel, defaultLabel_);

  connect(ok_, &QPushButton::clicked, this, &CLanguageDlg::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before FillLanguages runs, so that selecting the current language there already puts
  // its description into the information box.
  connect(list_, &QListWidget::currentRowChanged, this, &CLanguageDlg::OnLanguageSelChange);

  // The dialog's initialisation: its texts, then the languages.
  std::u16string caption;
  // The texts below are looked up by this ID, so it has to be set first.
  SetID(LoadWindow(u"languages", u"window", caption));
  // With no caption in the language file the title set above stays.
  if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
  SetControlText(controls_, kLanguageInfoGroup, kInfoGroupText, kLanguageText, GetID());
  // This text stays visible only until a language is selected; its description then takes the
  // place.
  SetControlText(controls_, kLanguageInfo, kInfoText, kLanguageText, GetID());
  SetControlText(controls_, kLanguageDefaultLabel, kDefaultLabelText, kLanguageText, GetID());
  SetControlText(controls_, kLanguageListLabel, kListLabelText, kLanguageText, GetID());
  SetControlText(controls_, kLanguageOk, 0, kButtonCaption, GetID());
  SetControlText(controls_, kLanguageCancel, 1, kButtonCaption, GetID());
  FillLanguages();
  noNewLanguage = 0;
}

// Expects the empty list and combo box that the constructor leaves: it appends to both and clears
// neither.
void CLanguageDlg::FillLanguages() {
  const QString current = ui::AnsiToQString(
      app_.registry.ReadString(HKEY_CURRENT_USER, kLanguageUserKey, "LanguageFile").value_or(std::string()));

  // The files in name order, so the order of the reports does not depend on the file system.
  const std::filesystem::path folder = app_.programFolder / "Data" / "Languages";
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code forms do not throw: a missing or unreadable folder ends the loop and leaves the
  // list empty or short, and the dialog still opens.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The extension test is exact: "xml" in other letter cases is not a language file.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "xml") == 0) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());

  QListWidgetItem* selected = nullptr;
  for (const std::filesystem::path& path : files) {
    CLanguageItem language;
    const QString fileName = ui::Utf8ToQString(path.filename().string());
    // Load returns 0 on failure. Such a file gets a warning and no row, so it cannot be chosen,
    // not even when the registry names it.
    if (language.Load(path) == 0) {
      // The holder has reported its own failure; the dialog says the file is left out.
      QString text = ui::LangText(*this, kLoadFailureText, GetID());
      text.replace(QStringLiteral("%1"), ui::Utf8ToQString(path.string()));
      platform::MessageBoxRequest box;
      box.text = text.toStdString();
      box.caption = ui::LangText(*this, kInfoGroupText, GetID()).toStdString();
      box.icon = platform::MessageIcon::Warning;
      ui::Dialogs().MessageBox(this, box);
      continue;
    }
    auto* item = new QListWidgetItem(ui::ToQString(language.engcaption));
    item->setData(kFileRole, fileName);
    item->setData(kDescriptionRole, ui::ToQString(language.outcaption));
    // The item was made without a parent; from here the list owns it and sorts it into place by
    // caption.
    list_->addItem(item);
    if (fileName == current) {
      selected = item;
      // Set only when the stored file really has a row. Otherwise it stays empty, and OnOK treats
      // whichever language is selected as a change.
      initialLanguage_ = fileName;
    }
  }
  if (selected != nullptr) list_->setCurrentItem(selected);

  const QString currentDefault = ui::AnsiToQString(
      app_.registry.ReadString(HKEY_CURRENT_USER, kLanguageUserKey, "DefLanguageFile").value_or(std::string()));
  int defaultIndex = -1;
  for (const DefaultLanguage& language : kDefaultLanguages) {
    defaults_->addItem(QString::fromLatin1(language.caption), QString::fromLatin1(language.file));
    // The index is taken right after the item was added: for "russian.xml" the count is then 2 and
    // the index 1.
    if (defaultIndex < 0 && currentDefault == QLatin1String(language.file)) {
      defaultIndex = defaults_->count() - 1;
      initialDefault_ = currentDefault;
    }
  }
  // Qt makes the first item added to an empty combo box current by itself. Setting -1 undoes that
  // when the registry names neither file, so OnOK does not store a default nobody picked.
  defaults_->setCurrentIndex(defaultIndex);
}

QStringList CLanguageDlg::ListedFiles() const {
  QStringList files;
  for (int row = 0; row < list_->count(); ++row) files.append(list_->item(row)->data(kFileRole).toString());
  return files;
}

QString CLanguageDlg::SelectedFile() const {
  const QListWidgetItem* item = list_->currentItem();
  // In Qt a row can be current without being selected; such a row does not count as a choice and
  // gives an empty string.
  return item != nullptr && item->isSelected() ? item->data(kFileRole).toString() : QString();
}

void CLanguageDlg::OnLanguageSelChange() {
  const QListWidgetItem* item = list_->currentItem();
  // With no current row the box keeps its last text.
  if (item != nullptr) info_->setPlainText(item->data(kDescriptionRole).toString());
}

void CLanguageDlg::OnOK() {
  // Set anew at each press of OK, so an attempt that ends with "No" below leaves 1.
  noNewLanguage = 1;
  const QString selected = SelectedFile();
  // A selection can only be a change when there is one: with nothing selected there is nothing to store.
  if (!selected.isEmpty() && selected != initialLanguage_) {
    platform::MessageBoxRequest question;
    question.text = ui::LangText(*this, kQuestionText, GetID()).toStdString();
    question.caption = ui::LangText(*this, kQuestionTitle, GetID()).toStdString();
    question.buttons = platform::MessageButtons::YesNo;
    question.icon = platform::MessageIcon::Question;
    // Any answer but Yes keeps the dialog open with nothing stored, a changed default language
    // included.
    if (ui::Dialogs().MessageBox(this, question) != platform::MessageAnswer::Yes) return;
    app_.registry.WriteString(HKEY_CURRENT_USER, kLanguageUserKey, "LanguageFile", ui::QStringToAnsi(selected));
    // Comes after the write, so 0 stands for a choice that has been handed to the registry.
    noNewLanguage = 0;
    // A file that lacks texts is said once, as the start says it.
    CLanguageItem language;
    // The row kept only the file name and description, so the file is loaded again to check its
    // texts. The warning comes after the choice was stored and does not take it back.
    const std::filesystem::path path = app_.programFolder / "Data" / "Languages" / selected.toStdString();
    if (language.Load(path) != 0) {
      if (const std::string incomplete = IncompleteLanguageWarning(language); !incomplete.empty()) {
        platform::MessageBoxRequest box;
        box.text = incomplete;
        box.caption = windowTitle().toStdString();
        box.icon = platform::MessageIcon::Warning;
        ui::Dialogs().MessageBox(this, box);
      }
    }
  }
  const QString chosenDefault = defaults_->currentData().toString();
  // A blank combo box gives an empty string and writes nothing. A new default alone leaves
  // noNewLanguage at 1.
  if (!chosenDefault.isEmpty() && chosenDefault != initialDefault_) {
    app_.registry.WriteString(HKEY_CURRENT_USER, kLanguageUserKey, "DefLanguageFile", ui::QStringToAnsi(chosenDefault));
  }
  accept();
}

}  // namespace orbenta::app
