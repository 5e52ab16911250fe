#include "app/output_pane.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMetaObject>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>

#include <utility>

#include "ui/qt_text.h"
#include "ui/thread_handoff.h"

namespace orbenta::app {

int ReportLineWidth(int clientWidthPixels, int widthOfA) {
  if (clientWidthPixels <= 0 || widthOfA <= 0) return 0;
  return 2 * clientWidthPixels / widthOfA;
}

QString ReportLineText(bool paneEmpty, size_t ansiBytes, const QString& line, int lineWidth) {
  QString text;
  if (!paneEmpty) text += QLatin1Char('\n');
  if (lineWidth < 1 || ansiBytes < static_cast<size_t>(lineWidth)) {
    text += line;
    return text;
  }
  for (qsizetype start = 0; start < line.size(); start += lineWidth) {
    text += line.mid(start, lineWidth);
    text += QLatin1Char('\n');
  }
  return text;
}

OutputPane::OutputPane(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setUndoRedoEnabled(false);
}

bool OutputPane::Empty() const { return document()->isEmpty(); }

int OutputPane::LineWidth() const {
  return ReportLineWidth(viewport()->width(), fontMetrics().horizontalAdvance(QLatin1Char('A')));
}

void OutputPane::AppendReportLine(const QString& line, size_t ansiBytes) {
  AppendReportLines({ReportLine{line, ansiBytes}});
}

void OutputPane::AppendReportLines(const std::deque<ReportLine>& lines) {
  if (lines.empty()) return;
  const int width = LineWidth();
  bool empty = Empty();
  QString text;
  for (const ReportLine& line : lines) {
    text += ReportLineText(empty, line.ansiBytes, line.text, width);
    empty = false;
  }
  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() == bar->maximum();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  // Follow the newest line unless the user has scrolled back to read.
  if (atEnd) bar->setValue(bar->maximum());
}

void QtReportOutput::SetPane(OutputPane* pane) {
  {
    std::lock_guard lock(mutex_);
    pane_ = pane;
  }
  if (pane != nullptr) Deliver();
}

void QtReportOutput::AppendLine(std::string_view ansiText) {
  OutputPane::ReportLine line{ui::AnsiToQString(ansiText), ansiText.size()};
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
  std::deque<OutputPane::ReportLine> lines;
  QPointer<OutputPane> pane;
  {
    std::lock_guard lock(mutex_);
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
