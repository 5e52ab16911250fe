/*
 * Translates Qt key, mouse, wheel and focus events into calls on the input object, which works on
 * the text model, and then brings the scroll bars, caret, completion list and picture into line
 * with the result. Order matters in that second half: the line table is measured first because it
 * sets the ranges the bars may scroll in, the scroll to the caret comes next, and the completion
 * list is placed last because its position depends on the scroll. Mouse points are shifted by the
 * bar values into text coordinates and mapped to line and column by a layout built on demand from
 * the model and the font's cell size. Screen painting and rendering to an image share one drawing
 * path.
 */
#include "editor/widget/quillex_wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <stdexcept>

#include "ui/qt_text.h"

namespace orbenta::editor {
namespace {



// The editor's number for a key; letters and other keys keep a number of
// their own that no row of the key table uses.
int EditorKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. Both give the same number here, and the Shift state reaches
    // the input through its own key-down.
    case Qt::Key_Backtab: return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyCtrl;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Delete: return kKeyDelete;
    default: break;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // 65..90, as virtual keys
  // Adding 0x10000 lifts the remaining keys clear of the letter range: the digit 5, Qt key 0x35,
  // becomes 0x10035. Key 0, which Qt uses when it has no key code, becomes kKeyNone.
  return qtKey == 0 ? kKeyNone : 0x10000 + (qtKey & 0xFFFF);
}

// Keys whose key-down does all they do: they make no character.
bool EndsOnKeyDown(int key) {
  // Backspace and Escape are left out on purpose: CharactersOf makes a character for them, and
  // keyPressEvent would never ask for it if they were listed here.
  switch (key) {
    case kKeyTab:
    case kKeyEnter:
    case kKeyShift:
    case kKeyCtrl:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    case kKeyDelete:
      return true;
    default:
      return false;
  }
}

// The characters a key makes. Ctrl with a letter makes its control character
// (Ctrl+A 1 ... Ctrl+Z 26, Ctrl+[ 27); Ctrl with another character key makes
// that character, which asks for the completion list.
std::u16string CharactersOf(const QKeyEvent& event) {
  const int key = event.key();
  // Backspace and Escape are answered before the modifiers are looked at, so they make their
  // character with Ctrl or Alt held too.
  if (key == Qt::Key_Backspace) return std::u16string(1, kCharBackspace);
  if (key == Qt::Key_Escape) return std::u16string(1, kCharEscape);
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::AltModifier) return {};
  if (modifiers & Qt::ControlModifier) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::u16string(1, static_cast<char16_t>(key - Qt::Key_A + 1));
    if (key == Qt::Key_BracketLeft) return std::u16string(1, kCharEscape);
    // Letters and the opening bracket have already returned, so this takes the rest of printable
    // ASCII: Ctrl+Space makes 0x20. Keys from 0x7F up make nothing with Ctrl.
    if (key >= Qt::Key_Space && key < 0x7F) return std::u16string(1, static_cast<char16_t>(key));
    return {};
  }
  std::u16string units;
  // The text is passed on as UTF-16 units, so a character outside the basic plane yields two.
  // Control codes are dropped, among them any that the platform puts in the text of keys already
  // handled by their key-down.
  for (const QChar ch : event.text()) {
    if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F) units.push_back(ch.unicode());
  }
  return units;
}

}  // namespace

CQuillexWnd::CQuillexWnd(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setCursor(Qt::IBeamCursor);
  // The whole view is drawn on every paint; nothing behind it needs erasing.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Both bars start hidden. UpdateScrollRanges alone decides when they show, instead of leaving it
  // to Qt's as-needed policy.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt emits actionTriggered after it has moved the slider position but before the value follows,
  // which lets OnScrollAction replace Qt's step with the editor's.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(Qt::Horizontal, action); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(Qt::Vertical, action); });
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(10);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // This gives the character width and line height their first non-zero values; until then
  // UpdateScrollRanges and ScrollToPosition return at once. Being called from the constructor, it
  // runs this class's version even when a derived class overrides it.
  SetEditorFont(font);
  // The flash time covers one full on and off cycle, so each phase lasts half of it: 1000 ms gives
  // 500 ms. The interval never goes below 100 ms.
  caretBlink_.setInterval(std::max(QApplication::cursorFlashTime() / 2, 100));
  connect(&caretBlink_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    viewport()->update();
  });
}

CQuillexWnd::~CQuillexWnd() = default;

// Compares the calling thread with the one this object lives in and throws std::logic_error on a
// mismatch, before the caller has touched any state.
void CQuillexWnd::RequireOwnThread() const {
  if (QThread::currentThread() != thread()) {
    throw std::logic_error("The code editor is used only from its own thread; post the call to it");
  }
}

// The thread is checked only when the reference is handed out, not on later use through it, so a
// kept reference must stay on the window's thread.
TextModel& CQuillexWnd::Model() {
  RequireOwnThread();
  return model_;
}

const TextModel& CQuillexWnd::Model() const {
  RequireOwnThread();
  return model_;
}

SyntaxColouring& CQuillexWnd::Colouring() {
  RequireOwnThread();
  return colouring_;
}

EditorInput& CQuillexWnd::Input() {
  RequireOwnThread();
  return input_;
}

void CQuillexWnd::SetText(std::u16string_view text) {
  RequireOwnThread();
  // The completion list is closed before the text it was opened for is replaced, and
  // SyncCompletionList below then removes its widget.
  input_.CloseCompletion();
  model_.SetText(text);
  BuildLineTable();
  SyncCompletionList();
  viewport()->update();
}

std::u16string CQuillexWnd::GetText() const {
  RequireOwnThread();
  return model_.GetText();
}

void CQuillexWnd::SetBuiltinNamesText(std::u16string text) {
  RequireOwnThread();
  colouring_.SetBuiltinNamesText(std::move(text));
}

void CQuillexWnd::SetColourNamesText(std::u16string text) {
  RequireOwnThread();
  colouring_.SetColourNamesText(std::move(text));
}

void CQuillexWnd::SetSyntaxMode(int mode) {
  RequireOwnThread();
  colouring_.SetSyntaxMode(mode);
  // A mode change alters how the text is drawn but not its measurements, so a repaint is enough
  // and the line table stays.
  viewport()->update();
}

void CQuillexWnd::CopySelection() {
  RequireOwnThread();
  const std::u16string selected = input_.CopySelection();
  // With nothing selected, the clipboard keeps what it held.
  if (selected.empty()) return;
  QApplication::clipboard()->setText(ui::ToQString(selected));
}

void CQuillexWnd::Paste() {
  RequireOwnThread();
  input_.CloseCompletion();
  input_.Paste(ui::ToU16(QApplication::clipboard()->text()));
  AfterInput();
}

void CQuillexWnd::DeleteSelection() {
  RequireOwnThread();
  input_.CloseCompletion();
  input_.DeleteSelection();
  AfterInput();
}

// Changes the model directly instead of going through the input object, and measures again without
// comparing revisions. Unlike Paste, it does not scroll to the caret.
void CQuillexWnd::ReplaceSelection(std::u16string_view text) {
  RequireOwnThread();
  input_.CloseCompletion();
  model_.ReplaceSelection(text);
  BuildLineTable();
  SyncCompletionList();
  viewport()->update();
}

int CQuillexWnd::ClientWidth() const { return viewport()->width(); }

int CQuillexWnd::ClientHeight() const { return viewport()->height(); }

void CQuillexWnd::BuildLineTable() {
  RequireOwnThread();
  model_.BuildLineTable();
  // Remembers which revision the table was built for. AfterInput compares against it to skip
  // measuring when a key only moved the caret.
  measuredRevision_ = model_.Revision();
  UpdateScrollRanges();
}

void CQuillexWnd::UpdateScrollRanges() {
  // Changing a bar's policy below resizes the viewport, which can lead back here through
  // resizeEvent. The flag stops that nested pass, and the size checks keep the divisions below
  // from dividing by zero.
  if (settingRanges_ || charWidth_ <= 0 || lineHeight_ <= 0) return;
  settingRanges_ = true;
  const TextLayout layout = Layout();
  const int maxWidth = layout.MaxLineWidth();
  const int total = layout.TotalHeight();
  // This is the viewport size as if no bar were shown, so the decision does not depend on which
  // bars are visible now.
  const QSize whole = maximumViewportSize();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // A bar shows when the text does not fit beside the other bar.
  bool vertical = total >= whole.height();
  // Each bar takes room from the other, hence the second look at the vertical one. With a 400 by
  // 300 area, 16-pixel bars and text 500 wide and 288 high, the height fits at first; the
  // horizontal bar then leaves 284, so the vertical bar is needed too.
  const bool horizontal = maxWidth >= whole.width() - (vertical ? bar : 0);
  if (horizontal && !vertical) vertical = total >= whole.height() - bar;
  const int width = whole.width() - (vertical ? bar : 0);
  const int height = whole.height() - (horizontal ? bar : 0);

  QScrollBar* hbar = horizontalScrollBar();
  // The page is the whole characters that fit plus one: 384 pixels at 8 per character give (48 +
  // 1) * 8 = 392, so text 500 wide scrolls from 0 to 108.
  const int hpage = (width / charWidth_ + 1) * charWidth_;
  if (!horizontal) hbar->setValue(0);
  hbar->setRange(0, horizontal ? std::max(0, maxWidth - hpage) : 0);
  hbar->setPageStep(hpage);
  hbar->setSingleStep(charWidth_);
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

  QScrollBar* vbar = verticalScrollBar();
  // Only whole lines count for the page. A height of 284 with 16-pixel lines gives 17 * 16 = 272,
  // so text 288 high can scroll by 16, exactly one line.
  const int vpage = std::max(height / lineHeight_, 0) * lineHeight_;
  if (!vertical) vbar->setValue(0);
  vbar->setRange(0, vertical ? std::max(0, total - vpage) : 0);
  // In a view lower than one line the page comes out as 0; the step is then still one line.
  vbar->setPageStep(std::max(vpage, lineHeight_));
  vbar->setSingleStep(kScrollStepLines * lineHeight_);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  settingRanges_ = false;
}

void CQuillexWnd::OnScrollAction(Qt::Orientation orientation, int action) {
  // The bars' arrows and page areas move by the editor's own steps.
  QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
  const int step = orientation == Qt::Vertical ? kScrollStepLines * lineHeight_ : charWidth_;
  // The value is still the one from before the action, so the step is counted from the old
  // position and not from the one Qt has already prepared.
  int position = bar->value();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
      position = std::max(bar->minimum(), position - step);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
      // Downwards the last step is shortened to reach the end, while to the right a step that
      // would pass the end is dropped. With a maximum of 108 and 8-pixel characters, 100 moves to
      // 108 but 104 stays.
      position = orientation == Qt::Vertical ? std::min(position + step, bar->maximum())
                 : (position + step > bar->maximum() ? position : position + step);
      break;
    case QAbstractSlider::SliderMove:
      if (orientation == Qt::Horizontal && charWidth_ > 0) {
        // Dragging sideways snaps down to a whole character: position 45 with 8-pixel characters
        // becomes 40.
        position = bar->sliderPosition() / charWidth_ * charWidth_;
      } else {
        position = bar->sliderPosition();
      }
      break;
    default:
      // Other actions, such as a jump to either end, keep the position Qt chose and leave the
      // completion list open.
      return;
  }
  input_.CloseCompletion();
  SyncCompletionList();
  // Qt copies the slider position into the value once the signal returns, so the corrected
  // position has to be written there.
  bar->setSliderPosition(position);
}

// Page codes move by the same step as line codes. The thumb codes move nothing, but the completion
// list is still closed and the view repainted.
void CQuillexWnd::OnVScroll(int code) {
  input_.CloseCompletion();
  SyncCompletionList();
  QScrollBar* bar = verticalScrollBar();
  const int step = kScrollStepLines * lineHeight_;
  if (code == kScrollLineUp || code == kScrollPageUp) {
    bar->setValue(std::max(bar->minimum(), bar->value() - step));
  } else if (code == kScrollLineDown || code == kScrollPageDown) {
    bar->setValue(bar->value() + step);  // the bar keeps it in range
  }
  viewport()->update();
}

// Leaves the completion list open, unlike OnVScroll: ScrollToPosition calls this after each key,
// and closing the list here would end it as soon as typing scrolled the view sideways.
void CQuillexWnd::OnHScroll(int code) {
  QScrollBar* bar = horizontalScrollBar();
  if (code == kScrollLineUp || code == kScrollPageUp) {
    bar->setValue(std::max(bar->minimum(), bar->value() - charWidth_));
  } else if (code == kScrollLineDown || code == kScrollPageDown) {
    // A step that would pass the end is not taken.
    if (bar->value() + charWidth_ <= bar->maximum()) bar->setValue(bar->value() + charWidth_);
  }
  viewport()->update();
}

// Moves by a caller's count of lines without closing the completion list, because the scroll to
// the caret runs through it. Upwards it stops at the top; downwards a move past the end is not
// made.
void CQuillexWnd::ScrollLines(int code, int count) {
  QScrollBar* bar = verticalScrollBar();
  const int step = count * lineHeight_;
  if (code == kScrollLineUp || code == kScrollPageUp) {
    bar->setValue(std::max(bar->minimum(), bar->value() - step));
  } else if (code == kScrollLineDown || code == kScrollPageDown) {
    if (bar->value() + step <= bar->maximum()) bar->setValue(bar->value() + step);
  }
  viewport()->update();
}

void CQuillexWnd::ScrollToPosition(int line, int col) {
  // The empty document never scrolls.
  if (model_.TextLength() == 2 || lineHeight_ <= 0 || charWidth_ <= 0) return;
  const TextLayout layout = Layout();
  const int hpos = horizontalScrollBar()->value();
  const int vpos = verticalScrollBar()->value();
  const int first = layout.LineFromPoint(vpos);
  const int last = layout.LineFromPoint(vpos + ClientHeight());
  if (line < first) ScrollLines(kScrollLineUp, first - line);
  if (line >= last) ScrollLines(kScrollLineDown, line - last);
  if (line >= 0 && line < model_.LineCount()) {
    const int left = layout.ColumnFromX(line, hpos);
    const int right = layout.ColumnFromX(line, hpos + ClientWidth());
    const int x = layout.PointOf(line, col).x;
    if (right < col) {
      // The pixel distance is turned into single-character steps: a caret at 480 with the right
      // edge's column at 400 and 8-pixel characters takes 10 steps.
      for (int i = (x - layout.PointOf(line, right).x) / charWidth_; i > 0; --i) OnHScroll(kScrollLineDown);
    } else if (left >= col) {
      // The extra step shows one character before the caret when there is one. Scrolled to 80 with
      // the caret at 40 and 8-pixel characters, 6 steps lead to 32.
      for (int i = (hpos - x) / charWidth_ + 1; i > 0; --i) OnHScroll(kScrollLineUp);
    }
  }
  viewport()->update();
}

void CQuillexWnd::UpdateCaret() {
  RequireOwnThread();
  // Scrolling comes before the list is synchronised, because the list is placed at the caret's
  // position in the scrolled view.
  ScrollToPosition(model_.GetCaretLine(), model_.GetCaretColumn());
  RestartCaretBlink();
  SyncCompletionList();
}

void CQuillexWnd::Refresh() {
  RequireOwnThread();
  // Measuring must come before UpdateCaret: with the old ranges, the bars could refuse to scroll
  // to a caret in newly added text.
  BuildLineTable();
  UpdateCaret();
  setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

void CQuillexWnd::AfterInput() {
  if (model_.Revision() != measuredRevision_) BuildLineTable();
  UpdateCaret();
  viewport()->update();
}

void CQuillexWnd::SetEditorFont(const QFont& font) {
  RequireOwnThread();
  font_ = font;
  const QFontMetrics metrics(font_);
  // One width, that of the letter A, serves as the cell for every column, which is why the
  // constructor asks for a fixed-pitch font. The floor of 1 keeps both sizes usable as divisors.
  charWidth_ = std::max(metrics.horizontalAdvance(QLatin1Char('A')), 1);
  lineHeight_ = std::max(metrics.height(), 1);
  if (completionList_) completionList_->setFont(font_);
  viewport()->update();
}

QFont CQuillexWnd::GetEditorFont() const { return font_; }

QPoint CQuillexWnd::TextPointOf(QPoint viewPoint) const {
  // Adds the scroll offsets: view point (10, 20) scrolled by (80, 160) is text point (90, 180).
  return viewPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int CQuillexWnd::LineFromPoint(QPoint viewPoint) const { return Layout().LineFromPoint(TextPointOf(viewPoint).y()); }

int CQuillexWnd::ColumnFromPoint(QPoint viewPoint) const {
  const QPoint point = TextPointOf(viewPoint);
  const TextLayout layout = Layout();
  return layout.ColumnFromX(layout.LineFromPoint(point.y()), point.x());
}

// The state points at the window's own model and colouring instead of copying them, so it must not
// outlive the window and shows later edits. The scroll position, font and sizes are fixed at the
// time of the call.
EditorPaintState CQuillexWnd::PaintState(bool caretVisible) {
  EditorPaintState state;
  state.text = &model_;
  state.colouring = &colouring_;
  state.font = font_;
  state.charWidth = charWidth_;
  state.lineHeight = lineHeight_;
  state.horizontalPosition = horizontalScrollBar()->value();
  state.verticalPosition = verticalScrollBar()->value();
  state.clientSize = viewport()->size();
  state.backColor = backColor_;
  state.caretVisible = caretVisible;
  return state;
}

QImage CQuillexWnd::Render(bool caretVisible) {
  RequireOwnThread();
  QImage image(viewport()->size(), QImage::Format_RGB32);
  QPainter painter(&image);
  PaintEditor(painter, PaintState(caretVisible));
  return image;
}

void CQuillexWnd::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  // The caret needs both the keyboard focus and the visible half of the blink. Render leaves that
  // choice to its caller.
  PaintEditor(painter, PaintState(hasFocus() && caretShown_));
}

void CQuillexWnd::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize caused by UpdateScrollRanges showing or hiding a bar ends here, since the outer call
  // already has the sizes it works with.
  if (settingRanges_) return;
  UpdateScrollRanges();
  SyncCompletionList();
}

// Qt calls this whenever a bar's value changes, whatever moved it, so the completion list follows
// the caret here. The view is redrawn whole instead of shifting its pixels.
void CQuillexWnd::scrollContentsBy(int, int) {
  SyncCompletionList();
  viewport()->update();
}

void CQuillexWnd::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  BuildLineTable();
  UpdateCaret();
  caretBlink_.start();
}

void CQuillexWnd::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Shift and Ctrl go up where the editor cannot see them.
  input_.ReleaseModifiers();
  caretBlink_.stop();
  viewport()->update();
}

void CQuillexWnd::RestartCaretBlink() {
  caretShown_ = true;
  // Starting a running timer begins its interval anew, so the caret stays visible for a full phase
  // after each move. Without the focus only the flag is set and the timer stays stopped.
  if (hasFocus()) caretBlink_.start();
}

bool CQuillexWnd::event(QEvent* event) {
  // Tab is the editor's own key, not a move to the next control.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The base class would use these keys to move the focus before keyPressEvent saw them.
    // Returning true marks the event as handled.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void CQuillexWnd::keyPressEvent(QKeyEvent* event) {
  const int key = EditorKeyOf(event->key());
  // An auto-repeated Shift or Ctrl is still the same press.
  if (!(event->isAutoRepeat() && (key == kKeyShift || key == kKeyCtrl))) input_.KeyDown(key);
  if (!EndsOnKeyDown(key)) {
    // Key-down comes first and the characters follow one by one: Ctrl+C reaches the input as
    // KeyDown(67) and then Char(3).
    for (const char16_t ch : CharactersOf(*event)) input_.Char(ch);
  }
  AfterInput();
  event->accept();
}

void CQuillexWnd::keyReleaseEvent(QKeyEvent* event) {
  // A held key can send repeated releases while it is still down. Passing them on would tell the
  // input that Shift or Ctrl had gone up.
  if (event->isAutoRepeat()) return;
  input_.KeyUp(EditorKeyOf(event->key()));
  event->accept();
}

void CQuillexWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // Marks a drag as begun by a press in this view; mouseMoveEvent ignores moves without it.
    leftButtonDown_ = true;
    const QPoint text = TextPointOf(point);
    const TextLayout layout = Layout();
    const int line = layout.LineFromPoint(text.y());
    input_.ButtonDown(line, layout.ColumnFromX(line, text.x()));
    Refresh();
  } else if (event->button() == Qt::RightButton) {
    OnRButtonDown(point);
  }
  event->accept();
}

void CQuillexWnd::OnRButtonDown(QPoint viewPoint) {
  const QPoint text = TextPointOf(viewPoint);
  const TextLayout layout = Layout();
  const int line = layout.LineFromPoint(text.y());
  const int col = layout.ColumnFromX(line, text.x());
  const TextSelection& selection = model_.GetSelection();
  // With Shift held or nothing selected there is no selection to protect, so the press goes
  // straight on to act like a left one.
  if (!input_.ShiftDown() && !selection.IsEmpty()) {
    const bool inside = (line > std::min(selection.startLine, selection.endLine) &&
                         line < std::max(selection.startLine, selection.endLine)) ||
                        (line == selection.startLine && col > selection.startCol &&
                         (line != selection.endLine || col < selection.endCol)) ||
                        (line == selection.endLine && line != selection.startLine && col < selection.endCol);
    if (inside) return;
  }
  input_.ButtonDown(line, col);
  Refresh();
}

void CQuillexWnd::mouseMoveEvent(QMouseEvent* event) {
  // A double click does not set the flag, so moving the mouse while its second press is held
  // leaves the selected word alone. The button test also ignores moves after a release this window
  // never received.
  if (!leftButtonDown_ || !(event->buttons() & Qt::LeftButton)) return;
  QPoint text = TextPointOf(event->position().toPoint());
  // The pointer can leave the view while dragging. Above or left of the text the point would be
  // negative, so it is held at the first line or column.
  text.setX(std::max(text.x(), 0));
  text.setY(std::max(text.y(), 0));
  const TextLayout layout = Layout();
  const int line = layout.LineFromPoint(text.y());
  input_.Drag(line, layout.ColumnFromX(line, text.x()));
  RestartCaretBlink();
  viewport()->update();
}

void CQuillexWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    leftButtonDown_ = false;
    input_.ButtonUp();
    viewport()->update();
  }
  event->accept();
}

void CQuillexWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // A quick second press of another button arrives as a double click and is treated as an
    // ordinary press, so repeated right clicks all work.
    mousePressEvent(event);
    return;
  }
  const QPoint text = TextPointOf(event->position().toPoint());
  const TextLayout layout = Layout();
  const int line = layout.LineFromPoint(text.y());
  input_.SelectWordAt(line, layout.ColumnFromX(line, text.x()));
  RestartCaretBlink();
  viewport()->update();
  event->accept();
}

void CQuillexWnd::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // Only the direction counts: a delta of 120 or 240 moves one step of five lines. A purely
  // sideways wheel movement has a vertical delta of 0 and does nothing.
  if (delta != 0) OnVScroll(delta < 0 ? kScrollLineDown : kScrollLineUp);
  event->accept();
}

// Makes the list widget match the completion state held by the input object, which decides whether
// it is open, its words and its current entry. It may be called at any time, and creates, fills,
// moves or deletes the widget as needed.
void CQuillexWnd::SyncCompletionList() {
  const CompletionList& completion = input_.Completion();
  if (!completion.open) {
    if (completionList_) {
      // Deleting the widget also clears the guarded pointer, so CompletionListWidget returns null
      // from here on.
      delete completionList_.data();
      viewport()->setCursor(Qt::IBeamCursor);
    }
    return;
  }
  if (!completionList_) {
    auto* list = new QListWidget(viewport());
    // The list never takes the focus, so keys keep going to the editor while it is open.
    list->setFocusPolicy(Qt::NoFocus);
    list->setFont(font_);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
      // Reports only a choice made in the widget itself. The setCurrentRow call below sets the row
      // the input already holds, and clearing the list reports -1; neither must go back as a new
      // selection.
      if (row >= 0 && row != input_.Completion().current) input_.SelectCompletion(row);
    });
    completionList_ = list;
    viewport()->setCursor(Qt::ArrowCursor);
  }
  QListWidget* list = completionList_.data();
  QStringList words;
  for (const std::u16string& entry : completion.entries) words.push_back(ui::ToQString(entry));
  // The words are refilled only when they differ, so a mere scroll or caret update does not reset
  // the list's row and scroll position.
  bool same = list->count() == words.size();
  for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == words[i];
  if (!same) {
    list->clear();
    list->addItems(words);
  }
  if (list->currentRow() != completion.current) list->setCurrentRow(completion.current);
  // As large as its words need, no empty box around a single word: the widest word and every row,
  // up to the list's greatest height (then it scrolls, with room for the bar).
  int widest = 0;
  for (const QString& word : words) widest = std::max(widest, list->fontMetrics().horizontalAdvance(word));
  const int frame = 2 * list->frameWidth();
  // The hint is -1 for a list without rows; the floor keeps the height positive.
  const int rowHeight = std::max(list->sizeHintForRow(0), 1);
  const int rowsHeight = rowHeight * std::max(static_cast<int>(words.size()), 1);
  const int height = std::min(rowsHeight + frame, kCompletionHeight);
  // With 16-pixel rows and a frame of 2 in all, 5 words need 82 pixels and no bar; 20 words need
  // 322, so the height is cut to 200 and the bar's width is added.
  const int bar = rowsHeight + frame > kCompletionHeight ? list->verticalScrollBar()->sizeHint().width() : 0;
  const int width = std::max(widest + frame + bar + 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8,
                             kCompletionWidth);
  const TextPoint caret = Layout().PointOf(model_.GetCaretLine(), model_.GetCaretColumn());
  int x = caret.x - horizontalScrollBar()->value();
  int y = caret.y - verticalScrollBar()->value() + lineHeight_;
  // Kept inside the view: above the caret's line when there is no room below it.
  if (y + height > viewport()->height() && caret.y - verticalScrollBar()->value() - height >= 0) {
    y = caret.y - verticalScrollBar()->value() - height;
  }
  // Shifts the list left to fit: in a view 400 wide, a 100-pixel list for a caret at 350 starts at
  // 300. The outer limit wins when the list is wider than the view, so its left edge stays
  // visible.
  x = std::max(0, std::min(x, viewport()->width() - width));
  list->setGeometry(x, y, width, height);
  list->show();
}

}  // namespace orbenta::editor
