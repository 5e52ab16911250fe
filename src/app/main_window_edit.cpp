// The main window's editing commands on the current script's editor: Undo and Redo over its
// history (whose states the Undo and Redo items follow), Cut, Copy, Paste and Delete, and the
// searches and replacements that the find and replace dialogs ask for. The dialogs only collect
// what the user typed; the search, the selection of a hit and the replacement are done here.

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/scripts_page.h"
#include "app/text_search.h"
#include "editor/widget/ext_edit.h"
#include "editor/widget/find_dialogs.h"
#include "runtime/trace_log.h"
#include "ui/control_texts.h"
#include "ui/dialog_service.h"

namespace orbenta::app {
namespace {

void TraceEdit(const char* text) { GlobalTraceLog().Write(text); }

int Length(const std::u16string& text) { return static_cast<int>(text.size()); }

// Selects the hit and puts the caret at its end, in view, with the keyboard focus.
void SelectHit(editor::ExtEdit& edit, int position, int length) {
  edit.Model().MoveCaretToOffset(position + length);
  edit.Model().SelectRange(position, position + length);
  edit.Refresh();
}

// Whether a hit of the request is taken: with "whole word" only a hit that no name character
// touches. Letter case has been decided by the search itself.
bool Accepted(const std::u16string& text, int position, int length, int wholeWord) {
  return wholeWord == 0 || IsWholeWordHit(text, position, length);
}

// The first hit at or after `start` that the request takes; -1 when there is none. Each rejected
// place is passed by one unit, so an empty search text ends too.
int FindAccepted(const std::u16string& text, const std::u16string& find, int start, int matchCase, int wholeWord) {
  for (;;) {
    const int hit = FindInText(text, find, start, matchCase != 0);
    if (hit < 0 || Accepted(text, hit, Length(find), wholeWord)) return hit;
    start = hit + 1;
  }
}

// A command on the current script's editor, which then has the keyboard focus; nothing while no
// script is open.
void EditCurrentScript(const CListOpenFilesDlg& files, const std::function<void(editor::ExtEdit&)>& command) {
  editor::ExtEdit* edit = files.CurrentEditor();
  if (edit == nullptr) return;
  command(*edit);
  edit->Refresh();
}

}  // namespace

void COrbentaDlg::SetEditCommandHandlers() {
  actions_.SetHandler(kCmdUndo, [this] { OnMenuUndo(); });
  actions_.SetHandler(kCmdRedo, [this] { OnMenuRedo(); });
  actions_.SetHandler(kCmdCut, [this] { OnMenuCut(); });
  actions_.SetHandler(kCmdCopy, [this] { OnMenuCopy(); });
  actions_.SetHandler(kCmdPaste, [this] { OnMenuPaste(); });
  actions_.SetHandler(kCmdDelete, [this] { OnMenuDelete(); });
  actions_.SetHandler(kCmdFind, [this] { OnMenuFind(); });
  actions_.SetHandler(kCmdReplace, [this] { OnMenuReplace(); });
  // Undo and Redo follow the shown script's history.
  CListOpenFilesDlg& files = OpenFiles();
  connect(&files, &CListOpenFilesDlg::filesChanged, this, &COrbentaDlg::FollowEditors);
  connect(&files, &CListOpenFilesDlg::currentChanged, this, &COrbentaDlg::UpdateCommandStates);
  UpdateCommandStates();
}

void COrbentaDlg::BuildFindDialogs() {
  findDialog_ = new editor::CFindDlg(this);
  replaceDialog_ = new editor::CReplaceDlg(this);
  // The dialogs' requests are handled after their buttons have returned, as posted messages are.
  connect(findDialog_, &editor::CFindDlg::findRequested, this, &COrbentaDlg::OnFindData, Qt::QueuedConnection);
  connect(findDialog_, &editor::CFindDlg::closeRequested, this, &COrbentaDlg::OnFindClosed, Qt::QueuedConnection);
  connect(replaceDialog_, &editor::CReplaceDlg::findRequested, this, &COrbentaDlg::OnRPFindData,
          Qt::QueuedConnection);
  connect(replaceDialog_, &editor::CReplaceDlg::replaceRequested, this, &COrbentaDlg::OnRPReplaceData,
          Qt::QueuedConnection);
  connect(replaceDialog_, &editor::CReplaceDlg::cancelRequested, this, &COrbentaDlg::OnReplaceClosed,
          Qt::QueuedConnection);
}

void COrbentaDlg::FollowEditors() {
  CListOpenFilesDlg& files = OpenFiles();
  for (int index = 0; index < files.GetTabCount(); ++index) {
    if (editor::ExtEdit* edit = files.Editor(index)) {
      connect(edit, &editor::ExtEdit::editRecorded, this, &COrbentaDlg::UpdateCommandStates, Qt::UniqueConnection);
    }
  }
  UpdateCommandStates();
}

void COrbentaDlg::OnMenuUndo() {
  EditCurrentScript(OpenFiles(), [](editor::ExtEdit& edit) { edit.UndoEdit(); });
  UpdateCommandStates();
}

void COrbentaDlg::OnMenuRedo() {
  EditCurrentScript(OpenFiles(), [](editor::ExtEdit& edit) { edit.RedoEdit(); });
  UpdateCommandStates();
}

void COrbentaDlg::OnMenuCut() {
  EditCurrentScript(OpenFiles(), [](editor::ExtEdit& edit) {
    edit.CopySelection();
    edit.DeleteSelection();
  });
}

void COrbentaDlg::OnMenuCopy() {
  EditCurrentScript(OpenFiles(), [](editor::ExtEdit& edit) { edit.CopySelection(); });
}

void COrbentaDlg::OnMenuPaste() {
  EditCurrentScript(OpenFiles(), [](editor::ExtEdit& edit) {
    // A paste over a selection is one step of the history.
    const EditGroup group(edit.History());
    edit.Paste();
  });
}

void COrbentaDlg::OnMenuDelete() {
  EditCurrentScript(OpenFiles(), [](editor::ExtEdit& edit) { edit.DeleteSelection(); });
}

void COrbentaDlg::OnMenuFind() { OpenSearchDialog(*findDialog_); }

void COrbentaDlg::OnMenuReplace() {
  const bool opening = !replaceDialog_->isVisible();
  OpenSearchDialog(*replaceDialog_);
  // A new replace dialog takes what the find dialog was asked to find.
  const QString sought = findDialog_->FindTextEdit().text();
  if (opening && !sought.isEmpty()) replaceDialog_->FindTextEdit().setText(sought);
}

void COrbentaDlg::OpenSearchDialog(QDialog& dialog) {
  // An open dialog only comes to the front; opening it anew empties its fields.
  if (dialog.isVisible()) {
    dialog.raise();
    dialog.activateWindow();
    return;
  }
  dialog.show();
  FocusCurrentEditor();
}

void COrbentaDlg::OnFindClosed() { findDialog_->hide(); }

void COrbentaDlg::OnReplaceClosed() { replaceDialog_->hide(); }

void COrbentaDlg::ShowSearchBox(const QString& text, const QString& caption) {
  platform::MessageBoxRequest box;
  box.text = text.toStdString();
  box.caption = caption.toStdString();
  box.icon = platform::MessageIcon::Information;
  ui::Dialogs().MessageBox(this, box);
}

void COrbentaDlg::OnFindData(const editor::FindRequest& request) {
  editor::ExtEdit* edit = OpenFiles().CurrentEditor();
  if (edit == nullptr) return;
  TraceEdit("MainDlg: OnFindData: preload");
  const std::u16string text = edit->GetText();
  const int length = Length(request.findText);
  const int hit =
      FindAccepted(text, request.findText, findDialog_->searchStart, request.matchCase, request.wholeWord);
  TraceEdit("MainDlg: OnFindData: find");
  if (hit < 0) {
    // The start stays: later searches find nothing either until a hit lies behind it again.
    ShowSearchBox(ui::LangText(*this, kTextNotFoundText, GetID()), QString::fromLatin1(kSearchBoxCaption));
    return;
  }
  SelectHit(*edit, hit, length);
  findDialog_->searchStart = hit + length;
  TraceEdit("MainDlg: OnFindData: found");
}

void COrbentaDlg::OnRPFindData(const editor::ReplaceRequest& request) {
  editor::ExtEdit* edit = OpenFiles().CurrentEditor();
  if (edit == nullptr) return;
  TraceEdit("MainDlg: OnRPFindData: init");
  const std::u16string text = edit->GetText();
  const int length = Length(request.findText);
  // The replace dialog's Find always starts at the beginning of the text.
  const int hit = FindAccepted(text, request.findText, 0, request.matchCase, request.wholeWord);
  TraceEdit("MainDlg: OnRPFindData: find");
  if (hit >= 0) {
    SelectHit(*edit, hit, length);
    replaceDialog_->searchStart = hit + length;
    TraceEdit("MainDlg: OnRPFindData: found");
  }
  edit->Refresh();
}

void COrbentaDlg::OnRPReplaceData(const editor::ReplaceRequest& request) {
  editor::ExtEdit* edit = OpenFiles().CurrentEditor();
  if (edit == nullptr) return;
  // Replace all with nothing to search for would replace at one place for ever.
  if (request.replaceAll != 0 && request.findText.empty()) return;
  const int length = Length(request.findText);
  int count = 0;
  int start = replaceDialog_->searchStart;
  {
    // Every replacement of one command is one step of the history.
    const EditGroup group(edit->History());
    for (;;) {
      const int hit = FindAccepted(edit->GetText(), request.findText, start, request.matchCase, request.wholeWord);
      if (hit < 0) break;
      SelectHit(*edit, hit, length);
      edit->ReplaceSelection(request.replaceText);
      ++count;
      if (request.replaceAll == 0) break;
      // The search goes on behind the inserted text, so what it brought is never searched again.
      start = hit + Length(request.replaceText);
      replaceDialog_->searchStart = start;
    }
  }
  edit->Refresh();
  // One box says what was done: nothing found, or how many places were replaced.
  if (count == 0) {
    ShowSearchBox(ui::LangText(*this, kNoFurtherMatchText, GetID()), QString::fromLatin1(kSearchBoxCaption));
    return;
  }
  QString message = ui::LangText(*this, kReplacedCountText, GetID());
  message.replace(QLatin1Char('%'), QString::number(count));
  ShowSearchBox(message, ui::LangText(*this, kReplacedCaptionText, GetID()));
}

}  // namespace orbenta::app
