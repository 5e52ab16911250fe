#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/output_pane.h"
#include "runtime/report_output.h"

namespace orbenta::app {
namespace {

// A line longer than the pane is wide is wrapped on the screen only: the pane's text, and so what
// is copied from it, holds every line whole, with nothing between two lines. A line of Russian
// text is no longer in characters than in bytes.
TEST(OutputPane, LongLinesAreWrappedOnTheScreenOnlyAndCopiedWhole) {
  QWidget holder;
  holder.resize(400, 300);
  OutputPane pane(&holder);
  pane.setGeometry(0, 0, 300, 200);
  holder.show();
  QApplication::processEvents();
  const QString digits = QStringLiteral("1.") + QString(1000, QLatin1Char('4'));
  const QString russian = QString(60, QChar(0x0439));  // 60 characters, 120 bytes in UTF-8
  const QString lines[] = {QStringLiteral("square root of 2:") + QLatin1Char(' ') + digits, russian,
                           QStringLiteral("next")};
  for (const QString& line : lines) pane.AppendReportLine(line);
  EXPECT_EQ(pane.toPlainText(), lines[0] + "\n" + lines[1] + "\n" + lines[2]);
  EXPECT_EQ(pane.document()->blockCount(), 3);
  // On the screen the long line takes several rows.
  QApplication::processEvents();
  const QTextBlock first = pane.document()->firstBlock();
  ASSERT_NE(first.layout(), nullptr);
  EXPECT_GT(first.layout()->lineCount(), 1);
  // Copied, the line is the line.
  pane.selectAll();
  pane.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), pane.toPlainText());
}

TEST(OutputPane, AMinimisedPaneAppendsWholeLines) {
  // A pane squeezed to nothing (a collapsed splitter, a tiny window).
  QWidget holder;
  holder.resize(300, 200);
  OutputPane pane(&holder);
  pane.setGeometry(0, 0, 0, 0);
  holder.show();
  QApplication::processEvents();
  const QString longLine(5000, QLatin1Char('x'));
  pane.AppendReportLine(longLine);
  pane.AppendReportLine(QStringLiteral("next"));
  EXPECT_EQ(pane.toPlainText(), longLine + QStringLiteral("\nnext"));
}

// The script thread writes as fast as it can; it never waits for the GUI, and the GUI shows every
// line in the order written.
TEST(QtReportOutput, TenThousandLinesFromAnotherThreadArriveInOrderWithoutBlockingIt) {
  constexpr int kLines = 10000;
  OutputPane pane;
  pane.resize(2000, 300);
  auto output = std::make_shared<QtReportOutput>();
  output->SetPane(&pane);
  const ScopedReportOutput installed(output);

  std::atomic<bool> writerDone{false};
  std::thread writer([&writerDone] {
    for (int i = 0; i < kLines; ++i) AppendOutputLine("line " + std::to_string(i));
    writerDone.store(true);
  });
  // The GUI serves no events until the writer is through: a writer that waited for the GUI would
  // never finish.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!writerDone.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  writer.join();
  ASSERT_TRUE(writerDone.load());
  EXPECT_TRUE(pane.Empty());

  while (output->Pending() > 0 && std::chrono::steady_clock::now() < deadline) QApplication::processEvents();
  const QStringList lines = pane.toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), kLines);
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(lines[i], QStringLiteral("line %1").arg(i));
  }
}

TEST(QtReportOutput, LinesWrittenBeforeThePaneExistsWaitForIt) {
  auto output = std::make_shared<QtReportOutput>();
  output->AppendLine("early");
  EXPECT_EQ(output->Pending(), 1u);
  OutputPane pane;
  output->SetPane(&pane);
  EXPECT_EQ(output->Pending(), 0u);
  EXPECT_EQ(pane.toPlainText(), QStringLiteral("early"));
  output->AppendLine("at once on the GUI thread");
  EXPECT_EQ(pane.toPlainText(), QStringLiteral("early\nat once on the GUI thread"));
}

}  // namespace
}  // namespace orbenta::app
