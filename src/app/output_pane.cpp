/*
 * Carries text lines from the thread that writes them to a read-only text widget on the GUI
 * thread. A writer puts its line in a queue under a mutex and, off the GUI thread, posts one
 * delivery that serves whatever is queued by the time it runs. The delivery swaps the queue out
 * under the lock and appends outside it, so other threads can go on writing meanwhile. With no
 * pane set, lines stay queued until SetPane delivers them.
 */
#include "app/output_pane.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QScrollBar>
#include <QTextOption>
#include <QTextCursor>
#include <QThread>

#include <utility>

#include "ui/qt_text.h"
#include "ui/thread_handoff.h"

namespace orbenta::app {

OutputPane::OutputPane(QWidget* parent) : QPlainTextEdit(parent) {
  // A number of a thousand digits has no blank to wrap at.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setUndoRedoEnabled(false);
  // The report is what the run wrote: it can be selected and copied, never edited.
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool OutputPane::Empty() const { return document()->isEmpty(); }

bool OutputPane::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    for (const QKeySequence::StandardKey editing :
         {QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Delete,
          QKeySequence::Undo, QKeySequence::Redo}) {
      if (key->matches(editing)) {
        // An accepted override makes Qt send the key to this widget as a plain key press instead
        // of triggering a shortcut.
        key->accept();
        return true;
      }
    }
  }
  return QPlainTextEdit::event(event);
}

void OutputPane::AppendReportLine(const QString& line) { AppendReportLines({line}); }

void OutputPane::AppendReportLines(const std::deque<QString>& lines) {
  if (lines.empty()) return;
  bool empty = Empty();
  QString text;
  for (const QString& line : lines) {
    // The break goes before a line, not after it, so no blank last line appears: "b" and "c" added
    // to "a" insert "\nb\nc".
    if (!empty) text += QLatin1Char('\n');
    text += line;
    empty = false;
  }
  QScrollBar* bar = verticalScrollBar();
  // Read before the insertion, which can raise the maximum and make a bar at the end look scrolled
  // back.
  const bool atEnd = bar->value() == bar->maximum();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  // Follow the newest line unless the user has scrolled back to read.
  if (atEnd) bar->setValue(bar->maximum());
}

void QtReportOutput::SetPane(OutputPane* pane) {
  {
    // The lock ends before Deliver, which takes the same mutex.
    std::lock_guard lock(mutex_);
    pane_ = pane;
  }
  if (pane != nullptr) Deliver();
}

void QtReportOutput::AppendLine(std::string_view ansiText) {
  QString line = ui::AnsiToQString(ansiText);
  QCoreApplication* application = QCoreApplication::instance();
  const bool onGuiThread = application != nullptr && QThread::currentThread() == application->thread();
  bool ask = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    if (!onGuiThread && !deliveryAsked_ && application != nullptr) {
      deliveryAsked_ = true;
      ask = true;
    }
  }
  if (onGuiThread) {
    Deliver();
  } else if (ask) {
    std::weak_ptr<QtReportOutput> self = weak_from_this();
    ui::PostToThreadOf(
        application,
        [self] {
          if (const std::shared_ptr<QtReportOutput> output = self.lock()) output->Deliver();
        });
  }
}

void QtReportOutput::Deliver() {
  std::deque<QString> lines;
  QPointer<OutputPane> pane;
  {
    std::lock_guard lock(mutex_);
    // Cleared even when no pane is set, so a later line can ask for a delivery again.
    deliveryAsked_ = false;
    pane = pane_;
    if (pane.isNull()) return;
    lines.swap(queue_);
  }
  pane->AppendReportLines(lines);
}

size_t QtReportOutput::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace orbenta::app
