#pragma once

// The editor of one open script: the code editor with an undo history of every
// change of its text (typing, deleting, completion, cut, paste, replace) and of
// every caret move by a navigation key or a click, and a context menu with
// Cut, Copy, Paste and Delete.

#include <QMenu>
#include <QPointer>

#include "editor/model/edit_history.h"
#include "editor/widget/quillex_wnd.h"
#include "settings/lang_window.h"

namespace orbenta::editor {

enum ContextMenuCommand : int {
  kMenuCut = 32903,
  kMenuCopy = 32904,
  kMenuPaste = 32905,
  kMenuDelete = 32906,
};

class ExtEdit : public CQuillexWnd, public LangWindow {
  Q_OBJECT

 public:
  explicit ExtEdit(QWidget* parent = nullptr);
  ~ExtEdit() override;

  UndoRedoData& History();
  const UndoRedoData& History() const;

  // Replays one record without recording it, then scrolls to the caret.
  void ApplyEditRecord(const EditRecord& record, bool backwards);
  // The Undo and Redo commands: one step back or forward (a record, or a
  // group of records made as one edit); false when there is none. The
  // history's state changes are told by editRecorded as well.
  bool UndoEdit();
  bool RedoEdit();

  // The context menu's commands.
  void OnCommand(int command);
  // The context menu while it is shown, else null.
  QMenu* ContextMenu() const;

  // The change hook of the scripts page and the file commands; it does nothing.
  void OnChange() {}
  void NotifyChange() { OnChange(); }

 Q_SIGNALS:
  // A record was added to the history, or Undo or Redo stepped through it:
  // the Undo and Redo commands may have changed state.
  void editRecorded();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowContextMenu(QPoint globalPosition);

  UndoRedoData history_;
  bool rightButtonDown_ = false;
  QPointer<QMenu> menu_;
};

}  // namespace orbenta::editor
