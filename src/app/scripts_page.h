#pragma once

// The scripts page: the open scripts above, and below them the four views chosen by their toggle
// buttons: the report, the variables, the call stack and the threads.
//
// The open scripts are shown in plain text tabs until the code editor and the open-files strip
// take their place; the views other than the report are laid out with their columns and are
// filled by the run-control side of the main window.

#include <QString>
#include <QWidget>

#include <array>
#include <filesystem>
#include <vector>

#include "app/script_documents.h"
#include "app/ui/control_texts.h"
#include "settings/lang_window.h"

class QAbstractButton;
class QComboBox;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;

namespace orbenta::app {

class OutputPane;

// Control numbers of the page.
enum ScriptsPageControl : int {
  kReportPane = 1005,
  kReportToggle = 1043,
  kVariablesToggle = 1045,
  kStackToggle = 1047,
  kThreadsToggle = 1048,
  kVariablesList = 1129,
  kStackList = 1131,
  kThreadsList = 1133,
  kThreadSelector = 1145,
};

class CMainTab1 : public QWidget, public LangWindow, public ScriptDocuments {
  Q_OBJECT

 public:
  static constexpr int kViewCount = 4;

  explicit CMainTab1(QWidget* parent = nullptr);

  // Registers the page's language section and sets its texts.
  void LoadLanguage();

  // Shows view 0 to 3 (report, variables, call stack, threads); other values show none.
  void ShowView(int view);
  int ViewIndex() const { return viewIndex_; }

  OutputPane& Report() const { return *report_; }
  QTreeWidget& VariablesList() const { return *variables_; }
  QTreeWidget& StackList() const { return *stack_; }
  QTreeWidget& ThreadsList() const { return *threads_; }
  QAbstractButton& ViewToggle(int view) const { return *toggles_[static_cast<size_t>(view)]; }

  // The open scripts.
  void NewScript();
  // Opens the file in a new tab; false when no file exists there or it cannot be read.
  bool OpenScript(const std::filesystem::path& path);
  int CurrentScript() const;
  QPlainTextEdit* ScriptEditor(int index) const;
  std::filesystem::path ScriptPath(int index) const;

  int DocumentCount() const override;
  bool IsModified(int index) const override;
  QString DocumentName(int index) const override;
  bool SaveDocument(int index) override;

 Q_SIGNALS:
  void scriptsChanged();

 private:
  void AddScriptTab(const QString& caption, const QString& text, const std::filesystem::path& path);

  QSplitter* splitter_ = nullptr;
  QTabWidget* files_ = nullptr;
  std::vector<std::filesystem::path> paths_;  // one per tab, empty for a script never saved
  std::array<QAbstractButton*, kViewCount> toggles_{};
  QStackedWidget* views_ = nullptr;
  OutputPane* report_ = nullptr;
  QTreeWidget* variables_ = nullptr;
  QComboBox* threadSelector_ = nullptr;
  QTreeWidget* stack_ = nullptr;
  QTreeWidget* threads_ = nullptr;
  ui::ControlTexts controls_;
  int viewIndex_ = 0;
};

}  // namespace orbenta::app
