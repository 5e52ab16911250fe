#pragma once

// The report pane: the lines a run writes (printed values, script errors, warnings). Lines may come
// from any thread; they are queued and appended on the GUI thread in the order they were written,
// and the writer never waits for the GUI.

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>

#include "runtime/report_output.h"

namespace orbenta::app {

// The pane's line width in characters: twice the client width in pixels divided by the width of
// "A" in pixels; 0 when either is not positive.
int ReportLineWidth(int clientWidthPixels, int widthOfA);

// The text that one new line adds to the pane: a line break first unless the pane is empty, then
// the line itself when its ANSI length in bytes is below `lineWidth`; otherwise the line cut into
// pieces of `lineWidth` characters, each followed by a line break (the next line then follows an
// empty one). A width below 1 (a pane of no width, a minimised window) breaks nothing.
QString ReportLineText(bool paneEmpty, size_t ansiBytes, const QString& line, int lineWidth);

class OutputPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit OutputPane(QWidget* parent = nullptr);

  // Appends one line by the rule of ReportLineText, at the end of the pane. GUI thread only.
  void AppendReportLine(const QString& line, size_t ansiBytes);

  struct ReportLine {
    QString text;
    size_t ansiBytes = 0;
  };
  // Appends lines in order as AppendReportLine would, in one edit of the pane.
  void AppendReportLines(const std::deque<ReportLine>& lines);

  // The current line width (ReportLineWidth of the viewport and the font).
  int LineWidth() const;

  // True while the pane holds no text at all.
  bool Empty() const;
};

// The engine's report output, delivered to an OutputPane.
class QtReportOutput : public ReportOutput, public std::enable_shared_from_this<QtReportOutput> {
 public:
  // Lines written before a pane is set wait for it.
  void SetPane(OutputPane* pane);

  // Any thread: queues the line and, unless a delivery is on its way, asks the GUI thread for one.
  // On the GUI thread the queue is delivered at once.
  void AppendLine(std::string_view ansiText) override;

  // GUI thread: appends every queued line to the pane.
  void Deliver();

  // Lines queued and not yet in the pane.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;  // guards the fields below
  std::deque<OutputPane::ReportLine> queue_;
  bool deliveryAsked_ = false;
  QPointer<OutputPane> pane_;
};

}  // namespace orbenta::app
