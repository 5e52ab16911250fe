#pragma once

// The report pane: the lines a run writes (printed values, script errors, warnings). Lines may come
// from any thread; they are queued and appended on the GUI thread in the order they were written,
// and the writer never waits for the GUI.

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <string_view>

#include "runtime/report_output.h"

namespace orbenta::app {

// The pane holds each line as the script wrote it: a line longer than the pane is wider is only
// wrapped on the screen, so what is copied from the pane is the line itself. The user selects and
// copies; only the run writes.
class OutputPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit OutputPane(QWidget* parent = nullptr);

  // Appends one line at the end of the pane. GUI thread only.
  void AppendReportLine(const QString& line);

  // Appends lines in order, in one edit of the pane.
  void AppendReportLines(const std::deque<QString>& lines);

  // True while the pane holds no text at all.
  bool Empty() const;

 protected:
  // The editing keys are the pane's own while it has the focus: Select All and Copy work on the
  // report, and Cut, Paste, Delete, Undo and Redo do nothing, rather than reach the script.
  bool event(QEvent* event) override;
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
  std::deque<QString> queue_;
  bool deliveryAsked_ = false;
  QPointer<OutputPane> pane_;
};

}  // namespace orbenta::app
