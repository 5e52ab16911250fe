/*
 * Builds the main window from the tables of main_menu.h and runs its general commands: printing,
 * the calculator, the graph dialogs and the font. Menu, toolbar and shortcuts ask the action
 * registry for a command's action, so a text, icon, tip or enabled state set once shows wherever
 * that command appears. Widgets start with template texts, and LoadLanguage then overwrites them.
 * State changes arrive through SetRunState and SetScriptRunning, which store a value and let
 * UpdateCommandStates derive the enabled commands. Modal dialogs live on the stack of their
 * handler, which applies their result and returns the focus to the editor.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/about_dialog.h"
#include "app/calculator_dialog.h"
#include "app/dialog_pages.h"
#include "app/graph_page.h"
#include "app/main_menu.h"
#include "app/open_files.h"
#include "app/printer.h"
#include "app/scripts_page.h"
#include "editor/widget/ext_edit.h"
#include "graph/graph_window.h"
#include "graph/graphics_dialog.h"
#include "graph/graphics_scale_dialog.h"
#include "runtime/trace_log.h"
#include "settings/app_context.h"
#include "ui/common_dialogs.h"
#include "ui/dialog_service.h"
#include "ui/event_wait.h"
#include "ui/qt_text.h"
#include "ui/toolbar_images.h"

namespace orbenta::app {
namespace {

// The pictures of one strip, key colour turned transparent, each with its disabled form.
std::vector<QIcon> StripIcons(const QString& resource, int size, const QColor& shadow) {
  QImage strip(resource);
  std::vector<QIcon> icons;
  // A strip that cannot be loaded gives no icons; the callers check their index against the size,
  // so the commands merely stay without a picture.
  if (strip.isNull()) return icons;
  ui::ReplaceButtonFace(strip, Qt::transparent);
  // Made from the strip after its key colour has been replaced, so both forms share the same
  // transparent background.
  const QImage disabled = ui::MakeDisabledImage(strip, Qt::transparent, shadow);
  // Only whole pictures are cut: a strip 40 wide with size 16 gives icons at x = 0 and 16, and the
  // last 8 columns are dropped because 32 + 16 exceeds 40.
  for (int x = 0; x + size <= strip.width(); x += size) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(strip.copy(x, 0, size, size)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(disabled.copy(x, 0, size, size)), QIcon::Disabled);
    icons.push_back(icon);
  }
  return icons;
}

void Trace(const char* text) { GlobalTraceLog().Write(text); }

}  // namespace

// The order of the steps matters. The menu and toolbar create the actions that LoadLanguage and
// BuildImages look up, and BuildPages creates the buttons and the scripts page that LoadLanguage
// writes to. LoadRecentFiles comes after LoadLanguage, so at this first call the recent list is
// still empty and the placeholder gets its language text.
COrbentaDlg::COrbentaDlg(AppContext& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  Trace("MainDlg: Construct");
  setWindowTitle(ProgramCaption());
  setWindowIcon(QIcon(QStringLiteral(":/res/orbenta.png")));
  resize(980, 680);
  BuildMenu();
  BuildToolbar();
  Trace("Init MainDlg: Init Toolbar & tooltip");
  BuildPages();
  LoadLanguage();
  BuildImages();
  UpdateCommandStates();
  Trace("Init MainDlg: Enable Start & Disable Save");
  // Taken before the title is connected to the shown script, so it holds the bare caption without
  // a script name.
  caption_ = windowTitle();
  // The title names the shown script.
  connect(&OpenFiles(), &CListOpenFilesDlg::currentChanged, this, &COrbentaDlg::UpdateWindowTitle);

  runStatus_ = new QLabel(this);
  statusBar()->addWidget(runStatus_, 1);
  statusBar()->setSizeGripEnabled(false);

  actions_.SetHandler(kCmdExit, [this] { close(); });
  actions_.SetHandler(kCmdFont, [this] { OnMenuFont(); });
  SetFileCommandHandlers();
  SetRunCommandHandlers();
  SetEditCommandHandlers();
  BuildFindDialogs();
  LoadRecentFiles();
  actions_.SetHandler(kCmdPrint, [this] { OnMenuPrint(); });
  actions_.SetHandler(kCmdAbout, [this] { OnMenuAbout(); });
  actions_.SetHandler(kCmdCalculator, [this] { OnMenuCalculator(); });
  actions_.SetHandler(kCmdGraphConstructor, [this] { OnMenuGraphConstructor(); });
  actions_.SetHandler(kCmdGraphScale, [this] { OnMenuGraphScale(); });
}

// Defined here because the header only forward-declares QPrinter, and the unique_ptr member needs
// the complete type to delete it.
COrbentaDlg::~COrbentaDlg() = default;

// Popups are created first, because each table entry is appended to the popup it names; the order
// of entries within a popup is therefore their order on screen.
void COrbentaDlg::BuildMenu() {
  const std::span<const char16_t* const> captions = PopupTemplateCaptions();
  for (int popup = 0; popup < kPopupCount; ++popup) {
    popups_[popup] = menuBar()->addMenu(ui::ToQString(captions[static_cast<size_t>(popup)]));
  }
  for (const MenuEntry& entry : MainMenuEntries()) {
    QMenu* menu = popups_[entry.popup];
    switch (entry.kind) {
      case MenuEntryKind::Separator: menu->addSeparator(); break;
      case MenuEntryKind::RecentFiles: {
        recentMenu_ = menu->addMenu(ui::ToQString(entry.templateText));
        QAction* placeholder = recentMenu_->addAction(ui::ToQString(u"Пусто"));
        placeholder->setEnabled(false);
        // The placeholder carries the first recent-file number, the one that maps to index 0.
        placeholder->setData(kCmdRecentFirst);
        // Every item of the submenu carries its command number.
        connect(recentMenu_, &QMenu::triggered, this, [this](QAction* item) {
          // One connection on the submenu serves items added later too. The offset from
          // kCmdRecentFirst is the index in the list, so an item carrying kCmdRecentFirst + 2
          // opens entry 2.
          const int command = item->data().toInt();
          if (ActionRegistry::MayStart(command)) OpenRecentFile(command - kCmdRecentFirst);
        });
        break;
      }
      case MenuEntryKind::Command: {
        QAction* action = actions_.Add(entry.command);
        action->setText(ui::ToQString(entry.templateText));
        menu->addAction(action);
        break;
      }
    }
  }
  // The shortcuts belong to this window: they act only while it is the active window, never
  // inside a dialog.
  for (const Accelerator& accelerator : MainAccelerators()) {
    // Add is called again for commands that already have a menu item, and the shortcut then lands
    // on that same action. setShortcut replaces what was there, so a command keeps one shortcut,
    // that of its last table row.
    QAction* action = actions_.Add(accelerator.command);
    action->setShortcut(accelerator.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action belongs to a widget; adding it to the window covers
    // commands that have no menu item.
    addAction(action);
  }
}

void COrbentaDlg::BuildToolbar() {
  toolbar_ = addToolBar(QStringLiteral("Orbenta"));
  toolbar_->setObjectName(QStringLiteral("mainToolbar"));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
  toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
  const std::vector<QIcon> icons = StripIcons(QStringLiteral(":/res/toolbar.png"), kToolbarImageSize,
                                              palette().color(QPalette::Dark));
  const std::span<const int> menuImages = MenuImageCommands();
  for (const ToolbarItem& item : MainToolbarItems()) {
    if (item.command == 0) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = actions_.Add(item.command);
    // An index that is negative or past the end of the strip leaves the action without an icon
    // from this strip.
    if (item.imageIndex >= 0 && static_cast<size_t>(item.imageIndex) < icons.size()) {
      action->setIcon(icons[static_cast<size_t>(item.imageIndex)]);
    }
    // The menu shows pictures only beside the commands of the menu-image strip.
    action->setIconVisibleInMenu(std::find(menuImages.begin(), menuImages.end(), item.command) != menuImages.end());
    toolbar_->addAction(action);
  }
}

void COrbentaDlg::BuildImages() {
  const std::vector<QIcon> icons = StripIcons(QStringLiteral(":/res/menu_images.png"), kToolbarImageSize,
                                              palette().color(QPalette::Dark));
  const std::span<const int> commands = MenuImageCommands();
  // Pairs command i with picture i and stops at the shorter of the two, so a short strip leaves
  // the later commands as they were.
  for (size_t i = 0; i < commands.size() && i < icons.size(); ++i) {
    // The action is shared, so for a command that is also on the toolbar this picture replaces the
    // one BuildToolbar set. That is why BuildImages has to run after it.
    if (QAction* action = Action(commands[i])) action->setIcon(icons[i]);
  }
}

void COrbentaDlg::BuildPages() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(6, 4, 6, 6);
  layout->setSpacing(4);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  auto* scripts = new QPushButton(ui::ToQString(u"Скрипты"), central);
  auto* graph = new QPushButton(ui::ToQString(u"График"), central);
  for (QPushButton* button : {scripts, graph}) {
    // A click toggles a checkable button by itself, so clicking the button of the page already
    // shown would release it; the Show methods set both buttons explicitly and press it again.
    button->setCheckable(true);
    button->setMinimumWidth(120);
    // Reachable with Tab but not focused by a click, so switching pages with the mouse does not
    // move the keyboard focus to the button.
    button->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  scriptsButton_ = scripts;
  graphButton_ = graph;
  controls_.Add(kScriptsPageButton, scripts);
  controls_.Add(kGraphPageButton, graph);
  connect(scripts, &QPushButton::clicked, this, &COrbentaDlg::ShowScriptsPage);
  connect(graph, &QPushButton::clicked, this, &COrbentaDlg::ShowGraphPage);

  pages_ = new DialogPages(central);
  scriptsPage_ = new CMainTab1(pages_);
  graphPage_ = new CMainTab2(pages_);
  // The pages are added in the order of MainPage, scripts as 0 and graph as 1, the numbers
  // ShowPage is called with. Keep the two in step.
  pages_->AddPage(scriptsPage_);
  pages_->AddPage(graphPage_);
  layout->addWidget(pages_, 1);
  setCentralWidget(central);
  // The variables list's menu items are the commands' actions.
  for (QAction* action : scriptsPage_->VariablesMenu().actions()) actions_.Adopt(action->data().toInt(), action);
  // Needs pages_ and both button members, so it comes after they are set.
  ShowScriptsPage();
  Trace("Init MainDlg: Loading pages");
}

void COrbentaDlg::LoadLanguage() {
  // The language holders never change after loading, so the lookups need no lock of the engine.
  std::u16string caption;
  // The window's own section becomes its ID, from which the page buttons take texts 0 and 1. The
  // menu and toolbar sections below are held in local variables and passed to each lookup, leaving
  // the ID alone.
  SetID(LoadWindow(u"main", u"window", caption));
  SetControlText(controls_, kScriptsPageButton, 0, kLanguageText, GetID());
  SetControlText(controls_, kGraphPageButton, 1, kLanguageText, GetID());
  scriptsPage_->LoadLanguage();

  // Menu text 0 holds the popup captions; popups without a piece keep theirs.
  const int menuEntry = LoadWindow(u"main", u"menu", caption);
  const std::u16string text0 = GetString(0, menuEntry);
  // A missing text gives no pieces, so every popup keeps its caption. With "A;;B" the empty piece
  // is skipped: popup 0 becomes "A", popup 1 becomes "B", and the remaining three stay unchanged.
  const QStringList captions = text0 == kMissingText ? QStringList() : PopupCaptions(text0);
  for (int popup = 0; popup < kPopupCount && popup < captions.size(); ++popup) {
    popups_[popup]->setTitle(captions[popup]);
  }
  Trace("MainDlg: LoadLanguage: Load title menu");
  for (const MenuEntry& entry : MainMenuEntries()) {
    if (entry.kind == MenuEntryKind::RecentFiles) {
      recentMenu_->setTitle(ui::LangText(*this, static_cast<unsigned>(entry.textIndex), menuEntry));
    } else if (entry.kind == MenuEntryKind::Command) {
      // The action exists because BuildMenu added one for each Command entry of this same table.
      Action(entry.command)->setText(ui::LangText(*this, static_cast<unsigned>(entry.textIndex), menuEntry));
    }
  }
  // The placeholder's text while it stands for no file.
  if (recentFiles_.Entries().isEmpty()) {
    // Relies on the placeholder being item 0 of the submenu while the list is empty.
    recentMenu_->actions().at(0)->setText(ui::LangText(*this, kRecentPlaceholderTextIndex, menuEntry));
  }
  Trace("MainDlg: LoadLanguage: Load menus");

  const int toolbarEntry = LoadWindow(u"main", u"toolbar", caption);
  toolTipButton_ = 0;
  for (int i = 0; i < kToolbarTipCount; ++i) {
    AddToolbarTooltip(i, ui::LangText(*this, static_cast<unsigned>(i), toolbarEntry));
  }
  Trace("MainDlg: LoadLanguage: Load toolbar");
}

// Finds the action by tip index, not by button position, so separators do not shift the tips. An
// index without an action is skipped.
void COrbentaDlg::AddToolbarTooltip(int i, const QString& text) {
  QAction* action = Action(ToolbarCommandId(i));
  if (action == nullptr) return;
  action->setToolTip(text);
  // A button without a menu item is named by its tip; the others keep their menu texts.
  const auto inMenu = [command = ToolbarCommandId(i)](const MenuEntry& entry) {
    return entry.kind == MenuEntryKind::Command && entry.command == command;
  };
  if (std::none_of(MainMenuEntries().begin(), MainMenuEntries().end(), inMenu)) action->setText(text);
}

QString COrbentaDlg::ToolbarTip(int item) const {
  const QList<QAction*> items = toolbar_->actions();
  // Separators take up a position here, unlike in the tip indexes; an index outside the toolbar
  // also gives an empty string.
  if (item < 0 || item >= items.size() || items[item]->isSeparator()) return QString();
  return items[item]->toolTip();
}

void COrbentaDlg::SetRunState(RunState state) {
  runState_ = state;
  UpdateCommandStates();
}

void COrbentaDlg::UpdateCommandStates() {
  // Idle enables Run alone; running enables Pause and Stop; paused enables Run, which then
  // resumes, and Stop.
  actions_.SetEnabled(kCmdRun, runState_ != RunState::kRunning);
  actions_.SetEnabled(kCmdPause, runState_ == RunState::kRunning);
  actions_.SetEnabled(kCmdStop, runState_ != RunState::kIdle);
  actions_.SetEnabled({kCmdSave, kCmdSaveAs, kCmdSaveAll, kCmdClose, kCmdCloseAll}, scriptOpened_);
  // Before BuildPages has made the scripts page there is no editor to ask, so Undo and Redo are
  // disabled; the same holds while no script is open.
  const editor::ExtEdit* edit = scriptsPage_ != nullptr ? OpenFiles().CurrentEditor() : nullptr;
  actions_.SetEnabled(kCmdUndo, edit != nullptr && edit->History().CanUndo());
  actions_.SetEnabled(kCmdRedo, edit != nullptr && edit->History().CanRedo());
  // These two follow scriptRunning_, not runState_, so SetRunState alone does not change them.
  actions_.SetEnabled({kCmdCalculator, kCmdSettings}, !scriptRunning_);
}

void COrbentaDlg::ShowScriptsPage() {
  pages_->ShowPage(kScriptsPage);
  scriptsButton_->setChecked(true);
  graphButton_->setChecked(false);
}

void COrbentaDlg::ShowGraphPage() {
  pages_->ShowPage(kGraphPage);
  scriptsButton_->setChecked(false);
  graphButton_->setChecked(true);
}

int COrbentaDlg::CurrentPage() const { return pages_->GetCurrentPage(); }

QAbstractButton& COrbentaDlg::PageButton(int page) const {
  // Any number other than kGraphPage yields the scripts button.
  return page == kGraphPage ? *graphButton_ : *scriptsButton_;
}

void COrbentaDlg::SetScriptRunning(bool running) {
  // The flag and the commands are updated before the signal, so a receiver that asks the window
  // already sees the new state.
  scriptRunning_ = running;
  UpdateCommandStates();
  Q_EMIT scriptRunningChanged(running);
}

void COrbentaDlg::OnMenuPrint() {
  const editor::ExtEdit* edit = OpenFiles().CurrentEditor();
  if (edit == nullptr) return;
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The printer object is kept between prints, but the number of copies starts at 1 again each
  // time.
  printer_->setCopyCount(1);
  if (!ui::Dialogs().PrintDialog(this, *printer_)) return;
  // A printer that cannot start the job prints nothing.
  PrintScriptText(*printer_, ui::ToQString(edit->GetText()), PrintFont(app_.options.CustomPrintFont));
}

void COrbentaDlg::OnMenuAbout() {
  CAboutDlg dialog(app_, this);
  ui::Dialogs().RunModal(dialog);
  FocusCurrentEditor();
}

void COrbentaDlg::OnMenuCalculator() {
  // The command is disabled during a run, but this method is public and can be called without
  // going through the action.
  if (scriptRunning_) return;
  CFuncLibTesterDlg dialog(app_, this);
  dialog.SetScriptRunning(scriptRunning_);
  // Passes on a run that starts or ends while the dialog is open; Qt drops the connection when the
  // dialog is destroyed on return.
  connect(this, &COrbentaDlg::scriptRunningChanged, &dialog, &CFuncLibTesterDlg::SetScriptRunning);
  ui::Dialogs().RunModal(dialog);
  FocusCurrentEditor();
}

void COrbentaDlg::OnMenuGraphConstructor() {
  graph::GraphWindow& window = GraphPage().Graph();
  graph::GraphicsDialog dialog(window.Plotter().Graphs(), this);
  dialog.OnInitDialog();
  if (ui::Dialogs().RunModal(dialog) == QDialog::Accepted) {
    // Only OK queues a full redraw. The pending redraw request is cleared here, whereas
    // OnMenuGraphScale raises one.
    window.QueueGraphCommand(graph::kGraphDrawAll);
    window.ClearRedrawRequest();
  }
  FocusCurrentEditor();
}

void COrbentaDlg::OnMenuGraphScale() {
  graph::GraphWindow& window = GraphPage().Graph();
  graph::CGraphicsScaleDlg dialog(this);
  // The dialog receives the current view and the window's width before its initialisation, and its
  // fields are read back only after OK.
  dialog.TakePlane(window.Plotter().View(), window.width());
  dialog.OnInitDialog();
  if (ui::Dialogs().RunModal(dialog) == QDialog::Accepted) {
    // Centre, cell count and x range are written within one ChangeView call, so the change is
    // handed over as a whole, before the redraw is queued.
    window.Plotter().ChangeView([&dialog](graph::GraphView& plane) {
      plane.centreX = dialog.centreX;
      plane.centreY = dialog.centreY;
      plane.cells = dialog.cells;
      plane.xMin = dialog.xMin;
      plane.xMax = dialog.xMax;
    });
    window.QueueGraphCommand(graph::kGraphDrawAll);
    window.RequestRedraw();
  }
  FocusCurrentEditor();
}

void COrbentaDlg::OnMenuFont() {
  editor::ExtEdit* edit = OpenFiles().CurrentEditor();
  if (edit == nullptr) return;
  // The font of this editor only; the settings keep theirs.
  if (const std::optional<QFont> font = ui::Dialogs().ChooseFont(this, edit->GetEditorFont())) {
    edit->SetEditorFont(*font);
    edit->viewport()->update();
  }
  // Runs after a cancelled choice as well.
  edit->Refresh();
}

void COrbentaDlg::closeEvent(QCloseEvent* event) {
  // A close inside a wait (the shutdown's own wait among them) would start a second shutdown.
  if (ui::GuiWaiting() || (closeGuard_ && !closeGuard_())) {
    event->ignore();
    return;
  }
  // Sent only once neither the wait nor the guard has refused, so receivers can rely on the window
  // closing. The wait is tested first, so the guard is not even called during one.
  Q_EMIT closing();
  event->accept();
}

void COrbentaDlg::keyPressEvent(QKeyEvent* event) {
  // Return and Escape never end the main window.
  switch (event->key()) {
    // Accepting the event without passing it on ends its handling here; all other keys go to the
    // base class.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QMainWindow::keyPressEvent(event);
  }
}

}  // namespace orbenta::app
