#pragma once

// The code editor window: a scroll area that draws the text model with line
// numbers and syntax colours, turns key, character, mouse and wheel events into
// the editor's input operations, shows the word-completion list and reaches
// the clipboard. Everything here belongs to the thread that made the window;
// calls from another thread are refused (post them to the window instead).

#include <QAbstractScrollArea>
#include <QListWidget>
#include <QFont>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <string_view>

#include "editor/model/editor_input.h"
#include "editor/model/syntax_colouring.h"
#include "editor/model/text_layout.h"
#include "editor/model/text_model.h"
#include "editor/widget/editor_painter.h"


namespace orbenta::editor {

// The codes of the scrolling operations: up and down by a step, by a page, or
// to a thumb position.
enum ScrollCode : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
};

class CQuillexWnd : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Lines one vertical scroll step (arrow, page area, wheel) moves.
  static constexpr int kScrollStepLines = 5;
  // The completion list below the caret is as large as its words need: at least this wide, at most
  // this high (it scrolls beyond).
  static constexpr int kCompletionWidth = 100;
  static constexpr int kCompletionHeight = 200;

  explicit CQuillexWnd(QWidget* parent = nullptr);
  ~CQuillexWnd() override;

  // The document. Callers that change it through the model call Refresh.
  TextModel& Model();
  const TextModel& Model() const;
  SyntaxColouring& Colouring();
  EditorInput& Input();
  void SetText(std::u16string_view text);
  std::u16string GetText() const;

  // The script mode takes the library's names, each followed by ";".
  void SetBuiltinNamesText(std::u16string text);
  void SetColourNamesText(std::u16string text);
  void SetSyntaxMode(int mode);

  // Editing commands of the main window and the context menu.
  void CopySelection();
  void Paste();
  void DeleteSelection();
  void ReplaceSelection(std::u16string_view text);

  // Re-measures the lines and sets the scroll bars.
  void BuildLineTable();
  // BuildLineTable, UpdateCaret, the keyboard focus and a repaint.
  void Refresh();
  // Scrolls the caret into view.
  void UpdateCaret();
  void ScrollToPosition(int line, int col);
  void ScrollLines(int code, int count);
  void OnVScroll(int code);
  void OnHScroll(int code);

  virtual void SetEditorFont(const QFont& font);
  virtual QFont GetEditorFont() const;
  int CharWidth() const { return charWidth_; }
  int LineHeight() const { return lineHeight_; }
  TextLayout Layout() const { return TextLayout(model_, charWidth_, lineHeight_); }
  // The text position under a point of the view.
  int LineFromPoint(QPoint viewPoint) const;
  int ColumnFromPoint(QPoint viewPoint) const;
  QPoint TextPointOf(QPoint viewPoint) const;

  ColorRef BackColor() const { return backColor_; }
  // The state the next paint draws, with or without the caret.
  EditorPaintState PaintState(bool caretVisible);
  // The view as it is drawn, into an image of the view's size.
  QImage Render(bool caretVisible);

  // The completion list while it is shown, else null.
  QListWidget* CompletionListWidget() const { return completionList_.data(); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

  // The right button outside ExtEdit: a press inside the selection keeps it
  // (for a context menu), elsewhere it acts as a left press.
  virtual void OnRButtonDown(QPoint viewPoint);
  // Throws when called from a thread other than the window's.
  void RequireOwnThread() const;
  // The input without the thread check, for the window's own teardown.
  EditorInput& OwnInput() { return input_; }
  // After input: measure again when the text changed, scroll to the caret,
  // show the completion list as the input left it, repaint.
  void AfterInput();

 private:
  void UpdateScrollRanges();
  void SyncCompletionList();
  void RestartCaretBlink();
  void OnScrollAction(Qt::Orientation orientation, int action);
  int ClientWidth() const;
  int ClientHeight() const;

  TextModel model_;
  SyntaxColouring colouring_;
  EditorInput input_{model_, colouring_};
  QFont font_;
  int charWidth_ = 0;
  int lineHeight_ = 0;
  ColorRef backColor_ = kDefaultBackColor;
  unsigned measuredRevision_ = ~0u;
  bool settingRanges_ = false;
  bool caretShown_ = true;
  bool leftButtonDown_ = false;
  QTimer caretBlink_;
  QPointer<QListWidget> completionList_;
};

}  // namespace orbenta::editor
