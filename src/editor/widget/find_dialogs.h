#pragma once

// The find and replace dialogs. They search nothing themselves: each button
// press hands the dialog's fields to the owner window as a request value, and
// Close, Cancel or Escape tell the owner, which hides the dialog. A dialog
// without an owner window sends nothing. Every opening starts with empty
// fields; `searchStart`, kept and advanced by the owner, survives it.

#include <QDialog>
#include <QMetaType>

#include <string>

#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbenta::editor {

struct FindRequest {
  std::u16string findText;
  int matchCase = 0;
  int wholeWord = 0;
  bool operator==(const FindRequest&) const = default;
};

struct ReplaceRequest {
  std::u16string findText;
  std::u16string replaceText;
  int replaceSettings = -1;  // the chosen entry of the settings list, -1 for none
  int matchCase = 0;
  int wholeWord = 0;
  int replaceAll = 0;  // 1 for Replace all; unused by a find request
  bool operator==(const ReplaceRequest&) const = default;
};

// The dialogs' controls by number.
enum FindDialogControl : int {
  kFindButton = 1,
  kCloseButton = 2,
  kFindLabel = 1057,
  kFindText = 1058,
  kMatchCaseBox = 1061,
  kFindWholeWordBox = 1062,
  kReplaceAllButton = 1065,
  kReplaceLabel = 1066,
  kReplaceText = 1067,
  kReplaceSettingsLabel = 1068,
  kReplaceSettingsList = 1069,
  kReplaceWholeWordBox = 1070,
  kReplaceButton = 1071,
};

class CFindDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  explicit CFindDlg(QWidget* owner = nullptr);

  // Where the owner's next search begins.
  int searchStart = 0;

  QLineEdit& FindTextEdit() const { return *findText_; }
  QCheckBox& MatchCaseBox() const { return *matchCase_; }
  QCheckBox& WholeWordBox() const { return *wholeWord_; }
  QPushButton& FindButton() const { return *find_; }
  QPushButton& CloseButton() const { return *close_; }
  QLabel& FindLabel() const { return *label_; }

 public Q_SLOTS:
  void OnFind();
  void OnCloseButton();
  void reject() override;

 Q_SIGNALS:
  void findRequested(const orbenta::editor::FindRequest& request);
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();

  ui::ControlTexts controls_;
  QLabel* label_;
  QLineEdit* findText_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QPushButton* find_;
  QPushButton* close_;
};

class CReplaceDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  explicit CReplaceDlg(QWidget* owner = nullptr);

  int searchStart = 0;
  // The settings entry chosen when the dialog opens.
  int replaceSettings = 0;

  QLineEdit& FindTextEdit() const { return *findText_; }
  QLineEdit& ReplaceTextEdit() const { return *replaceText_; }
  QComboBox& SettingsList() const { return *settings_; }
  QCheckBox& MatchCaseBox() const { return *matchCase_; }
  QCheckBox& WholeWordBox() const { return *wholeWord_; }
  QPushButton& FindButton() const { return *find_; }
  QPushButton& ReplaceButton() const { return *replace_; }
  QPushButton& ReplaceAllButton() const { return *replaceAll_; }
  QPushButton& CancelButton() const { return *cancel_; }
  QLabel& FindLabel() const { return *findLabel_; }
  QLabel& ReplaceLabel() const { return *replaceLabel_; }
  QLabel& SettingsLabel() const { return *settingsLabel_; }

 public Q_SLOTS:
  void OnFind();
  void OnReplace();
  // Refused while the find text is empty: it would replace at one place forever.
  void OnReplaceAll();
  void OnCancelButton();
  void reject() override;

 Q_SIGNALS:
  void findRequested(const orbenta::editor::ReplaceRequest& request);
  void replaceRequested(const orbenta::editor::ReplaceRequest& request);
  void cancelRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  ReplaceRequest Request() const;

  ui::ControlTexts controls_;
  QLabel* findLabel_;
  QLineEdit* findText_;
  QLabel* replaceLabel_;
  QLineEdit* replaceText_;
  QLabel* settingsLabel_;
  QComboBox* settings_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QPushButton* find_;
  QPushButton* replace_;
  QPushButton* replaceAll_;
  QPushButton* cancel_;
};

}  // namespace orbenta::editor

Q_DECLARE_METATYPE(orbenta::editor::FindRequest)
Q_DECLARE_METATYPE(orbenta::editor::ReplaceRequest)
