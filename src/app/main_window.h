#pragma once

// The main window: the menu, the shortcuts, the toolbar, two page buttons and two pages of which one
// is shown at a time (the scripts page and the graph page). Every command of the menu, the toolbar
// and the shortcuts goes through RunCommand to the handler set for its number; the areas of the
// program set the handlers of their commands (SetCommandHandler), and a command without a handler
// does nothing.

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "app/command_ids.h"
#include "app/ui/control_texts.h"
#include "settings/lang_window.h"

class QAbstractButton;
class QMenu;
class QStackedWidget;
class QToolBar;

namespace orbenta {
class AppContext;
}

namespace orbenta::app {

class CMainTab1;
class CMainTab2;
class ScriptDocuments;

enum MainWindowControl : int { kScriptsPageButton = 1000, kGraphPageButton = 1001 };

enum MainPage : int { kScriptsPage = 0, kGraphPage = 1 };

// The window's title as the program starts.
inline constexpr const char* kMainWindowCaption = "Orbenta 1.4";

class COrbentaDlg : public QMainWindow, public LangWindow {
  Q_OBJECT

 public:
  // Decides whether the window may close: the shutdown routine's question and thread stops.
  // Without one the window always closes.
  using CloseGuard = std::function<bool()>;

  explicit COrbentaDlg(AppContext& app, QWidget* parent = nullptr);
  ~COrbentaDlg() override;

  // --- commands ---
  void SetCommandHandler(int command, std::function<void()> handler);
  bool HasCommandHandler(int command) const;
  // Runs the handler of the command; nothing without one.
  void RunCommand(int command);

  // The menu item and the toolbar button of a command number; null when it has none.
  QAction* MenuAction(int command) const;
  QAction* ToolbarAction(int command) const;
  // Enables or disables the menu item and the toolbar button of that number.
  void SetCommandEnabled(int command, bool enabled);

  // Run enabled, Pause and Stop disabled.
  void SetIdleMenuState();
  void SetRunningMenuState();
  void SetPausedMenuState();
  // The save items of the File popup and the toolbar's Save button.
  void EnableSaveItems();
  void DisableSaveItems();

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

  // Opens a script file in a new tab (the command line, a recent file, the Open command); false
  // when no file exists there.
  bool OpenScriptFile(const QString& path);

  void SetCloseGuard(CloseGuard guard) { closeGuard_ = std::move(guard); }

  // The language texts: page buttons, menu captions and items, tool tips.
  void LoadLanguage();

 Q_SIGNALS:
  // The window has agreed to close and is about to.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolbar();
  void BuildPages();
  void BuildImages();
  void AddToolbarTooltip(int i, const QString& text, int command);
  void OnMenuOpen();
  void OnMenuNew();

  AppContext& app_;
  std::map<int, std::function<void()>> handlers_;
  std::map<int, QAction*> menuActions_;
  std::map<int, QAction*> toolbarActions_;
  QMenu* popups_[5] = {};
  QMenu* recentMenu_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QAbstractButton* scriptsButton_ = nullptr;
  QAbstractButton* graphButton_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  CMainTab1* scriptsPage_ = nullptr;
  CMainTab2* graphPage_ = nullptr;
  ui::ControlTexts controls_;
  QString caption_;
  CloseGuard closeGuard_;
  int toolTipButton_ = 0;  // the toolbar item the next tool tip goes to
};

}  // namespace orbenta::app
