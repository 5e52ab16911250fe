/*
 * Adds an undo history and a context menu to the code editor. The input object of the base class
 * records edits into the history owned here and reports each one through a callback that becomes
 * editRecorded. Undo and Redo walk that history and replay its records through the same input
 * object, treating joined records as one step. The menu is built at its first use, and its items
 * end in OnCommand.
 */
#include "editor/widget/ext_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include <array>

#include "ui/control_texts.h"
#include "ui/qt_text.h"

namespace orbenta::editor {
namespace {

// `languageText` is the item's position among the texts of the menu's language entry.
struct MenuItem {
  int command;
  unsigned languageText;
  const char16_t* resourceText;  // shown when no language has the item
};

constexpr std::array<MenuItem, 4> kMenuItems = {{
    {kMenuCut, 0, u"Вырезать"},
    {kMenuCopy, 1, u"Копировать"},
    {kMenuPaste, 2, u"Вставить"},
    {kMenuDelete, 3, u"Удалить"},
}};


}  // namespace

ExtEdit::ExtEdit(QWidget* parent) : CQuillexWnd(parent) {
  Input().AttachHistory(&history_, [this] { Q_EMIT editRecorded(); });
}

// The history is a member and dies before the base class does, so the input object must let go of
// it, and of the callback that captures this editor, here.
ExtEdit::~ExtEdit() { OwnInput().AttachHistory(nullptr, nullptr); }

UndoRedoData& ExtEdit::History() {
  RequireOwnThread();
  return history_;
}

const UndoRedoData& ExtEdit::History() const {
  RequireOwnThread();
  return history_;
}

void ExtEdit::ApplyEditRecord(const EditRecord& record, bool backwards) {
  RequireOwnThread();
  Input().ApplyEditRecord(record, backwards);
  AfterInput();
}

// Goes backwards through a group until it has undone a record that is not joined. With records A
// and B, B joined to A, it undoes B, then A, and stops there.
bool ExtEdit::UndoEdit() {
  RequireOwnThread();
  if (!history_.CanUndo()) return false;
  // A step is a record and the records joined to it before it.
  for (;;) {
    // Taken before Undo, which moves the history off this record.
    const EditRecord record = history_.GetCurrentRecord();
    history_.Undo();
    ApplyEditRecord(record, true);
    if (!record.joined || !history_.CanUndo()) break;
  }
  Q_EMIT editRecorded();
  return true;
}

// Mirrors UndoEdit: here the history steps first and the record it arrives at is replayed. For A
// with B joined to it, A is applied, then B. The signal follows once for the whole group.
bool ExtEdit::RedoEdit() {
  RequireOwnThread();
  if (!history_.Redo()) return false;
  ApplyEditRecord(history_.GetCurrentRecord(), false);
  while (history_.NextIsJoined()) {
    history_.Redo();
    ApplyEditRecord(history_.GetCurrentRecord(), false);
  }
  Q_EMIT editRecorded();
  return true;
}

void ExtEdit::OnCommand(int command) {
  RequireOwnThread();
  switch (command) {
    case kMenuCut:
      // The copy has to come first, as the deletion takes the selection away.
      CopySelection();
      DeleteSelection();
      break;
    case kMenuCopy:
      CopySelection();
      break;
    case kMenuPaste:
      Paste();
      break;
    case kMenuDelete:
      DeleteSelection();
      break;
    default:
      break;
  }
}

// The menu object is kept after it closes, so its existence alone does not mean that it is shown.
QMenu* ExtEdit::ContextMenu() const { return menu_ && menu_->isVisible() ? menu_.data() : nullptr; }

void ExtEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Caret and selection stay for the menu.
    rightButtonDown_ = true;
    event->accept();
    return;
  }
  CQuillexWnd::mousePressEvent(event);
}

void ExtEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Opens only when the press was seen here too; a button pressed elsewhere and released over
    // the editor is ignored.
    if (rightButtonDown_) ShowContextMenu(event->globalPosition().toPoint());
    rightButtonDown_ = false;
    event->accept();
    return;
  }
  CQuillexWnd::mouseReleaseEvent(event);
}

void ExtEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The menu belongs to the right button's release; the keyboard's menu key opens it too.
  if (event->reason() == QContextMenuEvent::Keyboard) ShowContextMenu(event->globalPos());
  event->accept();
}

// Loads the language entry and creates the actions once; later calls only show the same menu at
// the new position.
void ExtEdit::ShowContextMenu(QPoint globalPosition) {
  if (!menu_) {
    auto* menu = new QMenu(this);
    std::u16string caption;
    const int entry = LoadWindow(u"editor", u"menu", caption);
    SetID(entry);
    for (const MenuItem& item : kMenuItems) {
      QString text = ui::LangText(*this, item.languageText, entry);
      if (text == ui::ToQString(kMissingText)) text = ui::ToQString(item.resourceText);
      QAction* action = menu->addAction(text);
      const int command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    // The editor owns the menu as its parent; the guarded pointer turns null if the menu is
    // destroyed, and the next call builds a new one.
    menu_ = menu;
  }
  menu_->popup(globalPosition);
}

}  // namespace orbenta::editor
