#pragma once

// The fixture of the options dialog's tests: the English texts, the fake dialog service (the
// platform's boxes reach it too), recorded constants, a machine of the test's choosing and a
// record whose values lie in range. The dialog is made and opened at its first use.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "options/options_dialog.h"
#include "options/options_page.h"
#include "options/up_down_edit.h"
#include "options_test_support.h"
#include "qt_support/fake_dialog_service.h"
#include "support/scoped_languages.h"
#include "ui/qt_message_boxes.h"

namespace orbenta::options {

class OptionsDialogTest : public ::testing::Test {
 public:
  OptionsDialogTest() {
    test::FillInRange(options_);
    std::filesystem::remove(test::UserOptionsFile());
  }

  // The dialog, opened (its OnInitDialog has run).
  OptionsDlg& Dialog() {
    if (!dialog_) {
      dialog_ = std::make_unique<OptionsDlg>(options_, machine_.Environment());
      dialog_->OnInitDialog();
    }
    return *dialog_;
  }

  template <typename T>
  T* Control(int page, int id) {
    T* control = Dialog().Page(page)->ControlAs<T>(id);
    EXPECT_NE(control, nullptr) << "page " << page << " control " << id;
    return control;
  }
  UpDownEdit* Edit(int page, int id) { return Control<UpDownEdit>(page, id); }

  // A choice of the user in a list (not one the program makes).
  static void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
  }

  bool PressOk() {
    Dialog().setResult(QDialog::Rejected);
    Dialog().OkButton().click();
    return Dialog().result() == QDialog::Accepted;
  }

  std::string LastBoxText() const {
    return dialogs_->Boxes().empty() ? std::string() : dialogs_->Boxes().back().request.text;
  }
  std::string LastBoxCaption() const {
    return dialogs_->Boxes().empty() ? std::string() : dialogs_->Boxes().back().request.caption;
  }

  test::ScopedFakeDialogs dialogs_;
  platform::ScopedMessageBoxHandler boxes_{std::make_shared<ui::QtMessageBoxes>()};
  test::ScopedLanguages languages_{test::ShippedLanguage("english.xml")};
  test::ScopedRecordingConstants constants_;
  test::TestMachine machine_;
  ProgramOptions options_;
  std::unique_ptr<OptionsDlg> dialog_;
};

enum PageNumber : int { kGeneral = 0, kPrecision, kNumeral, kMathematics, kCalculations, kOther, kThreads };

}  // namespace orbenta::options
