#pragma once

// The main window: the menu, the shortcuts, the toolbar, two page buttons and two pages of which one
// is shown at a time (the scripts page and the graph page). Each command is one QAction of the
// window's action registry (Actions()), shared by its menu item, toolbar button and shortcut; the
// areas of the program set the handlers of their commands there.

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "app/action_registry.h"
#include "app/command_ids.h"
#include "app/recent_files.h"
#include "app/script_documents.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QAbstractButton;
class QDialog;
class QLabel;
class QMenu;
class QPrinter;
class QToolBar;

namespace orbenta {
class AppContext;
}

namespace orbenta::editor {
class CFindDlg;
class CReplaceDlg;
class ExtEdit;
struct FindRequest;
struct ReplaceRequest;
}  // namespace orbenta::editor

namespace orbenta::app {

class CListOpenFilesDlg;
class CMainTab1;
class CMainTab2;
class DialogPages;
class ScriptRunController;

enum MainWindowControl : int { kScriptsPageButton = 1000, kGraphPageButton = 1001 };

enum MainPage : int { kScriptsPage = 0, kGraphPage = 1 };

// Texts of the "window" "main" section of the file commands.
inline constexpr unsigned kOpenTitleText = 6;
inline constexpr unsigned kSaveFailedText = 7;     // "%1" the path, "%2" the reason
inline constexpr unsigned kFileErrorCaptionText = 8;
inline constexpr unsigned kSaveTitleText = 9;
inline constexpr unsigned kReadFailedText = 10;    // "%1" the path, "%2" the reason
inline constexpr unsigned kRecentsFailedText = 11;  // "%1" the path, "%2" the reason
inline constexpr unsigned kRecentsUnreadText = 61;  // "%1" the path, "%2" the reason
inline constexpr unsigned kSaveOverChangedTabText = 64;  // "%1" the path
// Texts of the find and replace commands.
inline constexpr unsigned kReplacedCaptionText = 12;
inline constexpr unsigned kTextNotFoundText = 13;
inline constexpr unsigned kNoFurtherMatchText = 14;
inline constexpr unsigned kReplacedCountText = 54;  // "%" the count
// The news document, a path below the program folder.
inline constexpr unsigned kNewsFileText = 15;
// The end of a run: the box of the collected calculation errors ("%1") and warnings ("%2"), and its
// caption.
inline constexpr unsigned kWarningsText = 40;
inline constexpr unsigned kWarningsCaptionText = 41;
// The run's state in the status bar; "%1" errors, "%2" warnings of the run, each a count phrase.
inline constexpr unsigned kRunningStatusText = 42;
inline constexpr unsigned kPausedStatusText = 43;
inline constexpr unsigned kStoppingStatusText = 44;
inline constexpr unsigned kFinishedStatusText = 45;
inline constexpr unsigned kStoppedStatusText = 46;
// The script thread could not be started; "%1" the system's reason.
inline constexpr unsigned kRunNotStartedText = 47;
// No program shows the help: the box's text ("%1" the help file) and caption.
inline constexpr unsigned kHelpNotShownText = 48;
inline constexpr unsigned kHelpNotShownCaptionText = 49;
// No program shows the news: the box's text ("%1" the news file) and caption.
inline constexpr unsigned kNewsNotShownText = 62;
inline constexpr unsigned kNewsNotShownCaptionText = 63;
// The language's plural forms, and the first of the phrases of an error count and a warning count
// (count_words.h).
inline constexpr unsigned kPluralRuleText = 50;
inline constexpr unsigned kErrorCountText = 51;
inline constexpr unsigned kWarningCountText = 57;
// Caption of the message boxes of the find and replace commands.
inline constexpr const char* kSearchBoxCaption = "Orbenta";

class COrbentaDlg : public QMainWindow, public LangWindow, public ScriptDocuments {
  Q_OBJECT

 public:
  // Decides whether the window may close: the shutdown routine's question and thread stops.
  // Without one the window always closes.
  using CloseGuard = std::function<bool()>;

  explicit COrbentaDlg(AppContext& app, QWidget* parent = nullptr);
  ~COrbentaDlg() override;

  // --- commands ---
  ActionRegistry& Actions() { return actions_; }
  // The action of a command; null when it has none.
  QAction* Action(int command) const { return actions_.Action(command); }

  // Where the window's run is: Run, Pause and Stop follow it.
  enum class RunState { kIdle, kRunning, kPaused };
  void SetRunState(RunState state);
  // Every command whose state follows the window's state is set here, from that state alone: the
  // run commands, the save items (once a script is open), Undo and Redo (the current script's
  // history), and what must not run beside a script (the calculator, the settings).
  void UpdateCommandStates();

  // --- pages ---
  void ShowScriptsPage();
  void ShowGraphPage();
  int CurrentPage() const;
  CMainTab1& ScriptsPage() const { return *scriptsPage_; }
  CMainTab2& GraphPage() const { return *graphPage_; }
  QAbstractButton& PageButton(int page) const;

  QMenu& Popup(int popup) const { return *popups_[popup]; }
  QMenu& RecentFilesMenu() const { return *recentMenu_; }
  QToolBar& Toolbar() const { return *toolbar_; }
  // The tool tip of toolbar item `item` (separators count); empty for a separator.
  QString ToolbarTip(int item) const;

  // The caption the window had at the end of its initialisation.
  const QString& Caption() const { return caption_; }

  // --- the file commands
  // Opens a script file in a new tab (the command line, a recent file, the Open command) and adds
  // it to the recent files; false when no file exists there or it cannot be read (which is told).
  bool OpenScriptFile(const QString& path);
  // The tab of the open script whose file is the file at `path` (the same canonical path); -1 when
  // none is.
  int OpenTabOfFile(const QString& path) const;
  // The title: the shown script's name before the caption; the caption alone while none is open.
  void UpdateWindowTitle();
  void OnMenuNew();
  void OnMenuOpen();
  void OnMenuSave();
  void OnMenuSaveAs();
  void OnMenuSaveAll();
  void OnMenuClose();
  void OnMenuCloseAll();
  void OpenRecentFile(int index);
  // Saves script `index` to its file, through Save as when it has none (never saved) or its file
  // is gone; false when it was not saved (cancelled, or the write failed, which is told).
  bool SaveScript(int index);
  // Asks for a file and saves script `index` there; false when it was not saved.
  bool SaveScriptAs(int index);
  // Closes the current script, asking first when it has unsaved changes; false when it stays.
  bool CloseCurrentScript();
  CListOpenFilesDlg& OpenFiles() const;
  RecentFilesList& RecentFiles() { return recentFiles_; }

  // The open scripts, for the shutdown routine.
  int DocumentCount() const override;
  bool IsModified(int index) const override;
  QString DocumentName(int index) const override;
  bool SaveDocument(int index) override { return SaveScript(index); }

  void SetCloseGuard(CloseGuard guard) { closeGuard_ = std::move(guard); }

  // Whether a script runs, as the run controller tells the window: what must not run beside a
  // script (the calculator, which uses the same library) is disabled meanwhile, and the window's
  // dialogs hear of it through scriptRunningChanged.
  void SetScriptRunning(bool running);
  bool ScriptRunning() const { return scriptRunning_; }

  // Commands that open the program's own dialogs or print.
  void OnMenuPrint();
  void OnMenuAbout();
  void OnMenuCalculator();
  // The graph constructor and the graph scale dialog of the graph page's main graph window; after
  // OK the window draws again.
  void OnMenuGraphConstructor();
  void OnMenuGraphScale();

  // --- run control (main_window_run.cpp)
  // The script thread the run commands drive; set once by the application.
  void AttachRunController(ScriptRunController* runs);
  // Work to do before every new run's thread starts (the graph page's plotting thread and the
  // previous run's graphs); none by default.
  void SetNewRunHook(std::function<void()> hook) { newRunHook_ = std::move(hook); }
  // Run: starts a run of the current script, or resumes a paused one; nothing while a run is
  // under way (or from another tab than the run's).
  void OnMenuStart();
  void OnMenuPause();
  // Asks the run to stop; the states change when the run has ended.
  void OnMenuStop();
  // The end of a run, delivered on the GUI thread: idle state, the status line, the box of the
  // collected warnings and their report lines.
  void OnScriptFinished();
  // The tab the current or last run was started from; -1 before the first run.
  int RunTab() const { return runTab_; }
  // The variables list's copy commands: the marked row's name, value, or "name=value".
  void OnCopyVariableName();
  void OnCopyVariableValue();
  void OnCopyVariableBlock();
  void CopyTextToClipboard(const QString& text);
  QLabel& RunStatus() const { return *runStatus_; }

  // --- edit, find and replace (main_window_edit.cpp)
  void OnMenuUndo();
  void OnMenuRedo();
  void OnMenuCut();
  void OnMenuCopy();
  void OnMenuPaste();
  void OnMenuDelete();
  void OnMenuFind();
  void OnMenuReplace();
  // The requests of the find and replace dialogs.
  void OnFindData(const editor::FindRequest& request);
  void OnFindClosed();
  void OnRPFindData(const editor::ReplaceRequest& request);
  void OnRPReplaceData(const editor::ReplaceRequest& request);
  void OnReplaceClosed();
  editor::CFindDlg& FindDialog() const { return *findDialog_; }
  editor::CReplaceDlg& ReplaceDialog() const { return *replaceDialog_; }

  // --- other commands
  // Gives the keyboard focus back to the current script's editor, when a script is open.
  void FocusCurrentEditor();
  // The font of the current script's editor; nothing without an open script.
  void OnMenuFont();

  // The language texts: page buttons, menu captions and items, tool tips.
  void LoadLanguage();

 Q_SIGNALS:
  // The window has agreed to close and is about to.
  void closing();
  void scriptRunningChanged(bool running);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolbar();
  void BuildPages();
  void BuildImages();
  void AddToolbarTooltip(int i, const QString& text);
  void SetFileCommandHandlers();
  void LoadRecentFiles();
  // A file error in a box: text `text` with the path and the reason.
  void ShowFileError(unsigned text, const QString& path, const QString& reason);
  void SetRunCommandHandlers();
  void SetEditCommandHandlers();
  void BuildFindDialogs();
  // Shows the find or the replace dialog, or brings it to the front.
  void OpenSearchDialog(QDialog& dialog);
  // Connects the Undo and Redo states to the history of every open script.
  void FollowEditors();
  // An information box of the find and replace commands.
  void ShowSearchBox(const QString& text, const QString& caption);
  void ShowRunStatus(unsigned text, int errors = 0, int warnings = 0);

  AppContext& app_;
  ActionRegistry actions_{this};
  QMenu* popups_[5] = {};
  QMenu* recentMenu_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QAbstractButton* scriptsButton_ = nullptr;
  QAbstractButton* graphButton_ = nullptr;
  DialogPages* pages_ = nullptr;
  CMainTab1* scriptsPage_ = nullptr;
  CMainTab2* graphPage_ = nullptr;
  ui::ControlTexts controls_;
  QString caption_;
  CloseGuard closeGuard_;
  RecentFilesList recentFiles_;
  // When set, the open routine takes this path instead of asking (a recent file).
  QString pathToOpen_;
  int toolTipButton_ = 0;  // the toolbar item the next tool tip goes to
  bool scriptRunning_ = false;
  RunState runState_ = RunState::kIdle;
  bool scriptOpened_ = false;      // a script was opened or made in this window
  // The printer of the last print, so the print dialog offers the last choice again.
  std::unique_ptr<QPrinter> printer_;

  ScriptRunController* runs_ = nullptr;
  std::function<void()> newRunHook_;
  int runTab_ = -1;
  bool stopAsked_ = false;         // Stop was pressed during the current run
  QLabel* runStatus_ = nullptr;

  editor::CFindDlg* findDialog_ = nullptr;
  editor::CReplaceDlg* replaceDialog_ = nullptr;
};

}  // namespace orbenta::app
