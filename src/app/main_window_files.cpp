// The main window's file commands: New, Open, Save, Save as, Save all, Close, Close all, and the
// opening of recent files and of the command line's script.

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/script_file.h"
#include "app/scripts_page.h"
#include "app/shutdown.h"
#include "editor/widget/ext_edit.h"
#include "platform/folders.h"
#include "runtime/trace_log.h"
#include "ui/common_dialogs.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

void TraceFiles(const char* text) { GlobalTraceLog().Write(text); }

// The folder a never-saved script is first offered to be saved in.
// Where the file dialogs start: the user's documents folder, or the home folder where there is
// none (the dialog would otherwise start in the working folder).
QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

void COrbentaDlg::SetFileCommandHandlers() {
  actions_.SetHandler(kCmdNew, [this] { OnMenuNew(); });
  actions_.SetHandler(kCmdOpen, [this] { OnMenuOpen(); });
  actions_.SetHandler(kCmdSave, [this] { OnMenuSave(); });
  actions_.SetHandler(kCmdSaveAs, [this] { OnMenuSaveAs(); });
  actions_.SetHandler(kCmdSaveAll, [this] { OnMenuSaveAll(); });
  actions_.SetHandler(kCmdClose, [this] { OnMenuClose(); });
  actions_.SetHandler(kCmdCloseAll, [this] { OnMenuCloseAll(); });
}

void COrbentaDlg::LoadRecentFiles() {
  recentFiles_.SetPath(ui::Utf8ToQString((platform::DataFolder() / RecentFilesList::kFileName).string()));
  recentFiles_.SetSaveFailure(
      [this](const QString& path, const QString& reason) { ShowFileError(kRecentsFailedText, path, reason); });
  recentFiles_.SetLoadFailure(
      [this](const QString& path, const QString& reason) { ShowFileError(kRecentsUnreadText, path, reason); });
  recentFiles_.Load();
  recentFiles_.FillMenu(*recentMenu_);
}

CListOpenFilesDlg& COrbentaDlg::OpenFiles() const { return scriptsPage_->OpenFiles(); }

void COrbentaDlg::ShowFileError(unsigned text, const QString& path, const QString& reason) {
  QString message = ui::LangText(*this, text, GetID());
  message.replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)).replace(QStringLiteral("%2"), reason);
  platform::MessageBoxRequest box;
  box.text = message.toStdString();
  box.caption = ui::LangText(*this, kFileErrorCaptionText, GetID()).toStdString();
  box.icon = platform::MessageIcon::Error;
  ui::Dialogs().MessageBox(this, box);
}

void COrbentaDlg::FocusCurrentEditor() {
  if (editor::ExtEdit* edit = OpenFiles().CurrentEditor()) edit->Refresh();
}

int COrbentaDlg::OpenTabOfFile(const QString& path) const {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty()) return -1;
  const CListOpenFilesDlg& files = OpenFiles();
  for (int index = 0; index < files.GetTabCount(); ++index) {
    const QString& open = files.File(index).path;
    if (!open.isEmpty() && QFileInfo(open).canonicalFilePath() == canonical) return index;
  }
  return -1;
}

void COrbentaDlg::UpdateWindowTitle() {
  const CListOpenFilesDlg& files = OpenFiles();
  const int index = files.CurrentIndex();
  setWindowTitle(index < 0 ? caption_ : files.FileName(index) + QStringLiteral(" - ") + caption_);
}

void COrbentaDlg::OnMenuNew() {
  CListOpenFilesDlg& files = OpenFiles();
  // The name counts the tabs open before it; the script gets a file only through Save as.
  const QString name = QStringLiteral("file%1.orbscr").arg(files.GetTabCount());
  files.AddFile(name, ScriptFileRecord{}, std::u16string_view());
  ShowScriptsPage();
  FocusCurrentEditor();
  scriptOpened_ = true;
  UpdateCommandStates();
}

void COrbentaDlg::OnMenuOpen() {
  TraceFiles("MainDlg: OnMenuOpen: init");
  QString path = pathToOpen_;
  if (path.isEmpty()) {
    path = ui::OpenFileName(DocumentsFolder(), {ui::ScriptFileFilter()}, this,
                            ui::LangText(*this, kOpenTitleText, GetID()));
    TraceFiles("MainDlg: OnMenuOpen: fileopen");
  }
  OpenScriptFile(path);
}

bool COrbentaDlg::OpenScriptFile(const QString& given) {
  TraceFiles("MainDlg: OnMenuOpen: open file");
  // A path that names no file (a deleted recent file, a wrong command line) opens nothing, silently.
  if (given.isEmpty() || !QFileInfo(given).isFile()) return false;
  // The tab and the recent files keep the full path: a relative one from the command line would
  // name another file once the working folder changes.
  const QString path = QFileInfo(given).absoluteFilePath();
  // A file that is open already is shown, not opened a second time.
  if (const int open = OpenTabOfFile(path); open >= 0) {
    OpenFiles().ShowTab(open);
    recentFiles_.Add(path, *recentMenu_);
    ShowScriptsPage();
    FocusCurrentEditor();
    return true;
  }
  QString reason;
  const std::optional<std::string> bytes = ReadFileBytes(path, &reason);
  if (!bytes) {
    ShowFileError(kReadFailedText, path, reason);
    return false;
  }
  TraceFiles("MainDlg: OnMenuOpen: read file");
  ScriptText script = ScriptTextOfBytes(*bytes);
  const QString name = FileNameOf(path);
  OpenFiles().AddFile(name, ScriptFileRecord{path, script.lineEnds}, script.text);
  TraceFiles("MainDlg: OnMenuOpen: load file");
  recentFiles_.Add(path, *recentMenu_);
  TraceFiles("MainDlg: OnMenuOpen: add recent");
  ShowScriptsPage();
  FocusCurrentEditor();
  TraceFiles("MainDlg: OnMenuOpen: set focus");
  scriptOpened_ = true;
  UpdateCommandStates();
  TraceFiles("MainDlg: OnMenuOpen: enable save");
  return true;
}

void COrbentaDlg::OpenRecentFile(int index) {
  if (index < 0 || index >= recentFiles_.Entries().size()) return;
  pathToOpen_ = recentFiles_.Entries()[index];
  OnMenuOpen();
  pathToOpen_.clear();
}

bool COrbentaDlg::SaveScript(int index) {
  CListOpenFilesDlg& files = OpenFiles();
  if (index < 0 || index >= files.GetTabCount()) return false;
  const ScriptFileRecord& file = files.File(index);
  // A script that never had a file, or whose file is gone, is saved where the user says: Save
  // never writes to a file the user did not choose.
  if (file.path.isEmpty() || !QFileInfo(file.path).isFile()) return SaveScriptAs(index);
  const QString path = file.path;
  QString reason;
  if (!WriteFileAtomically(path, ScriptFileBytes(files.Editor(index)->GetText(), file.lineEnds), &reason)) {
    // The text stays in its editor, still marked as changed.
    ShowFileError(kSaveFailedText, path, reason);
    return false;
  }
  files.MarkSaved(index, path);
  if (index == files.CurrentIndex()) FocusCurrentEditor();
  return true;
}

bool COrbentaDlg::SaveScriptAs(int index) {
  CListOpenFilesDlg& files = OpenFiles();
  if (index < 0 || index >= files.GetTabCount()) return false;
  // The user sees which script the dialog is for.
  if (index != files.CurrentIndex()) files.ShowTab(index);
  const ScriptFileRecord& file = files.File(index);
  const QString proposed = file.path.isEmpty() ? DocumentsFolder() + QLatin1Char('/') + files.FileName(index) : file.path;
  const QString path =
      ui::SaveFileName(proposed, {ui::ScriptFileFilter()}, this, ui::LangText(*this, kSaveTitleText, GetID()));
  if (path.isEmpty()) return false;
  // The file may be open in another tab: its unsaved changes are never written over; a tab
  // without changes shows what the file held and is closed once this script replaces it.
  const int other = OpenTabOfFile(path);
  if (other >= 0 && other != index && files.IsModified(other)) {
    ShowFileError(kSaveOverChangedTabText, path, QString());
    return false;
  }
  QString reason;
  if (!WriteFileAtomically(path, ScriptFileBytes(files.Editor(index)->GetText(), file.lineEnds), &reason)) {
    ShowFileError(kSaveFailedText, path, reason);
    return false;
  }
  files.MarkSaved(index, path);
  // A script saved under a name of its own is found again like an opened one.
  recentFiles_.Add(QFileInfo(path).absoluteFilePath(), *recentMenu_);
  if (other >= 0 && other != index) {
    files.ShowTab(other);
    files.CloseCurrentFile();
    files.ShowTab(other < index ? index - 1 : index);
  }
  UpdateWindowTitle();
  FocusCurrentEditor();
  return true;
}

void COrbentaDlg::OnMenuSave() { SaveScript(OpenFiles().CurrentIndex()); }

void COrbentaDlg::OnMenuSaveAs() { SaveScriptAs(OpenFiles().CurrentIndex()); }

void COrbentaDlg::OnMenuSaveAll() {
  for (int index = 0; index < OpenFiles().GetTabCount(); ++index) SaveScript(index);
}

bool COrbentaDlg::CloseCurrentScript() {
  CListOpenFilesDlg& files = OpenFiles();
  const int index = files.CurrentIndex();
  if (index < 0) return false;
  if (!AskToSaveDocument(*this, index, this, *this, GetID())) return false;
  files.CloseCurrentFile();
  FocusCurrentEditor();
  return true;
}

void COrbentaDlg::OnMenuClose() { CloseCurrentScript(); }

void COrbentaDlg::OnMenuCloseAll() {
  CListOpenFilesDlg& files = OpenFiles();
  const int count = files.GetTabCount();
  for (int i = 0; i < count; ++i) {
    files.ShowTab(0);
    // A script the user keeps stops the closing; those after it stay open too.
    if (!CloseCurrentScript()) return;
  }
}

int COrbentaDlg::DocumentCount() const { return OpenFiles().GetTabCount(); }

bool COrbentaDlg::IsModified(int index) const { return OpenFiles().IsModified(index); }

QString COrbentaDlg::DocumentName(int index) const { return OpenFiles().FileName(index); }

}  // namespace orbenta::app
