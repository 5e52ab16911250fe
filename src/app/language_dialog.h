#pragma once

// The language dialog: the user chooses the language of the program and the default language that
// fills in texts the first one lacks. The choice is stored in the registry values "LanguageFile"
// and "DefLanguageFile"; a new current language takes effect when the program starts again, which
// the Languages command then does.

#include <QDialog>
#include <QString>

#include <filesystem>

#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orbenta {
class AppContext;
}

namespace orbenta::app {

enum LanguageDialogControl : int {
  kLanguageOk = 1,
  kLanguageCancel = 2,
  kLanguageListLabel = 1072,
  kLanguageList = 1074,
  kLanguageInfoGroup = 1075,
  kLanguageDefaultLabel = 1076,
  kLanguageDefaultChoice = 1077,
  kLanguageInfo = 1078,
};

class CLanguageDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  CLanguageDlg(AppContext& app, QWidget* parent = nullptr);

  // 0 when the dialog stored a new current language, 1 otherwise; read after the dialog ended.
  int noNewLanguage = 1;

  QListWidget& LanguageList() const { return *list_; }
  QComboBox& DefaultChoice() const { return *defaults_; }
  QPlainTextEdit& Information() const { return *info_; }
  QPushButton& OkButton() const { return *ok_; }

  // The file names of the listed languages, in list order.
  QStringList ListedFiles() const;
  QString SelectedFile() const;

 public Q_SLOTS:
  void OnLanguageSelChange();
  void OnOK();

 private:
  void FillLanguages();

  AppContext& app_;
  QLabel* listLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  QGroupBox* infoGroup_ = nullptr;
  QPlainTextEdit* info_ = nullptr;
  QLabel* defaultLabel_ = nullptr;
  QComboBox* defaults_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  ui::ControlTexts controls_;
  // The files "LanguageFile" and "DefLanguageFile" named when the dialog opened, when listed;
  // changes are found by comparing file names, not positions in the sorted list.
  QString initialLanguage_;
  QString initialDefault_;
};

}  // namespace orbenta::app
