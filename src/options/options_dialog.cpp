/*
 * Runs the options dialog: a tabbed sheet of seven pages with OK, Cancel and Defaults buttons.
 * OnInitDialog creates the pages on its first call and loads them from options_ on each call;
 * OnOkClicked stores them back and saves. RunOptionsDialog drives the cycle: it initialises the
 * dialog, shows it and reads restoreDefaults to tell OK from Defaults, since both close with
 * accept. After Defaults it lets the library reinitialise and opens the dialog again.
 */
#include "options/options_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

#include "options/calculation_page.h"
#include "options/general_page.h"
#include "options/mathematics_page.h"
#include "options/numeral_page.h"
#include "options/other_page.h"
#include "options/precision_page.h"
#include "options/threads_page.h"
#include "settings/program_options.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::options {

namespace {

enum DialogText : unsigned {
  kDefaultsQuestion = 31,
  kDefaultsCaption = 32,
  kDefaultsText = 40,
};

// The tab captions in page order: General, Precision, Numeral systems, Mathematics, Calculations
// and graphics, Other, Threads.
constexpr unsigned kTabTexts[OptionsDlg::kPageCount] = {0, 1, 86, 2, 13, 33, 96};

constexpr int kMinimumWidth = 780;
constexpr int kMinimumHeight = 560;

}  // namespace

OptionsDlg::OptionsDlg(ProgramOptions& options, OptionsEnvironment environment, QWidget* parent)
    : QDialog(parent), options_(options), environment_(std::move(environment)) {
  setWindowTitle(ui::ToQString(u"Настройки"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  sheet_ = new QTabWidget(this);
  defaults_ = new QPushButton(ui::ToQString(u"По-умолчанию"), this);
  ok_ = new QPushButton(ui::ToQString(u"ОК"), this);
  cancel_ = new QPushButton(ui::ToQString(u"Отмена"), this);
  ok_->setDefault(true);
  // Push buttons in a QDialog are auto-default, so one with the focus would take Enter; switching
  // that off here leaves Enter to OK.
  defaults_->setAutoDefault(false);
  cancel_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sheet_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaults_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);

  controls_.Add(kOptionsOk, ok_);
  controls_.Add(kOptionsCancel, cancel_);
  controls_.Add(kOptionsDefaults, defaults_);

  connect(ok_, &QPushButton::clicked, this, &OptionsDlg::OnOkClicked);
  connect(cancel_, &QPushButton::clicked, this, &OptionsDlg::OnCancelClicked);
  connect(defaults_, &QPushButton::clicked, this, &OptionsDlg::OnDefaults);
}

OptionsDlg::~OptionsDlg() = default;

// These casts are unchecked and rely on the order in which OnInitDialog fills pages_. kTabTexts
// follows the same order, so moving a page means changing all three places.
OptionsTab1* OptionsDlg::General() const { return static_cast<OptionsTab1*>(pages_[0]); }
OptionsTab2* OptionsDlg::Precision() const { return static_cast<OptionsTab2*>(pages_[1]); }
OptionsTab3* OptionsDlg::NumeralSystems() const { return static_cast<OptionsTab3*>(pages_[2]); }
OptionsTab4* OptionsDlg::Mathematics() const { return static_cast<OptionsTab4*>(pages_[3]); }
OptionsTab5* OptionsDlg::Calculations() const { return static_cast<OptionsTab5*>(pages_[4]); }
OptionsTab6* OptionsDlg::Other() const { return static_cast<OptionsTab6*>(pages_[5]); }
OptionsTab7* OptionsDlg::Threads() const { return static_cast<OptionsTab7*>(pages_[6]); }

void OptionsDlg::OnInitDialog() {
  std::u16string caption;
  // A nonzero ID means the window was already loaded. The caption then stays empty, and the check
  // further down leaves the title as it is.
  if (GetID() == 0) SetID(LoadWindow(u"options", u"window", caption));
  if (!pagesCreated_) {
    pages_ = {new OptionsTab1(environment_, sheet_), new OptionsTab2(environment_, sheet_),
              new OptionsTab3(environment_, sheet_), new OptionsTab4(environment_, sheet_),
              new OptionsTab5(environment_, sheet_), new OptionsTab6(environment_, sheet_),
              new OptionsTab7(environment_, sheet_)};
    // The sheet becomes the owner of the pages and deletes them. The tabs start without captions,
    // which are set further down on each call.
    for (OptionsPage* page : pages_) sheet_->addTab(page, QString());
    pagesCreated_ = true;
  }
  for (OptionsPage* page : pages_) {
    page->OnInitDialog();
    page->Load(options_);
  }
  sheet_->setCurrentIndex(0);
  SetControlText(controls_, kOptionsOk, 0, kButtonCaption, GetID());
  SetControlText(controls_, kOptionsCancel, 1, kButtonCaption, GetID());
  SetControlText(controls_, kOptionsDefaults, kDefaultsText, kLanguageText, GetID());
  if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
  for (int k = 0; k < kPageCount; ++k) sheet_->setTabText(k, ui::LangText(*this, kTabTexts[k], GetID()));
  // Cleared on each opening: a 1 left from Defaults would make RunOptionsDialog take the next OK
  // for another Defaults.
  restoreDefaults = 0;
}

void OptionsDlg::OnOkClicked() {
  if (!pagesCreated_) return;  // never opened: there is nothing to store
  // A graph spacing that would never let the plotter finish is refused before anything is stored.
  if (!Calculations()->CheckDensity()) {
    sheet_->setCurrentWidget(Calculations());
    return;
  }
  for (OptionsPage* page : pages_) page->Store(options_);
  Calculations()->StoreDensity(options_);
  // Save comes after the last store, so it covers all the pages and the graph spacing.
  options_.Save();
  accept();
}

void OptionsDlg::OnCancelClicked() { reject(); }

void OptionsDlg::OnDefaults() {
  platform::MessageBoxRequest question;
  question.text = ui::LangText(*this, kDefaultsQuestion, GetID()).toStdString();
  question.caption = ui::LangText(*this, kDefaultsCaption, GetID()).toStdString();
  question.buttons = platform::MessageButtons::YesNo;
  question.icon = platform::MessageIcon::Warning;
  if (ui::Dialogs().MessageBox(this, question) != platform::MessageAnswer::Yes) return;
  // Nothing is stored on this path, so edits made on the pages are lost when RunOptionsDialog
  // loads them again.
  restoreDefaults = 1;
  accept();
}

// Cancel returns at once without calling the library. An action left unset is skipped; without
// reinitialise, Defaults only reloads the pages from the current options.
int RunOptionsDialog(OptionsDlg& dialog, const LibraryActions& library) {
  for (;;) {
    dialog.OnInitDialog();
    const int result = ui::Dialogs().RunModal(dialog);
    if (result != QDialog::Accepted) return result;
    if (dialog.restoreDefaults == 0) {
      if (library.takeSettings) library.takeSettings();
      return result;
    }
    if (library.reinitialise) library.reinitialise();
  }
}

}  // namespace orbenta::options
