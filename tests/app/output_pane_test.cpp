#include <gtest/gtest.h>

#include <QApplication>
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

TEST(ReportLine, BreaksLinesAsThePaneWidthSays) {
  struct Case {
    const char* name;
    bool paneEmpty;
    QString line;
    int width;
    QString expected;
  };
  const Case cases[] = {
      {"first line: no leading break", true, QStringLiteral("abc"), 10, QStringLiteral("abc")},
      {"further lines start with a break", false, QStringLiteral("abc"), 10, QStringLiteral("\nabc")},
      {"one below the width stays whole", true, QStringLiteral("abcdefghi"), 10, QStringLiteral("abcdefghi")},
      {"exactly the width is one piece and a break", true, QStringLiteral("abcdefghij"), 10,
       QStringLiteral("abcdefghij\n")},
      {"longer lines are cut into pieces", false, QStringLiteral("abcdefghijklmnopqrstuvw"), 10,
       QStringLiteral("\nabcdefghij\nklmnopqrst\nuvw\n")},
      {"a width below one breaks nothing", false, QStringLiteral("abcdefghijklmnop"), 0,
       QStringLiteral("\nabcdefghijklmnop")},
      {"a negative width breaks nothing", true, QStringLiteral("abcdef"), -3, QStringLiteral("abcdef")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportLineText(c.paneEmpty, static_cast<size_t>(c.line.size()), c.line, c.width), c.expected)
        << c.name;
  }
  // The length that decides is the line's length in bytes of the code page.
  EXPECT_EQ(ReportLineText(true, 12, QStringLiteral("abcdef"), 10), QStringLiteral("abcdefghij\n").left(6) + "\n");
}

TEST(ReportLine, TheWidthIsTwiceTheClientWidthOverTheWidthOfA) {
  EXPECT_EQ(ReportLineWidth(400, 8), 100);
  EXPECT_EQ(ReportLineWidth(401, 8), 100);
  EXPECT_EQ(ReportLineWidth(0, 8), 0);
  EXPECT_EQ(ReportLineWidth(400, 0), 0);
  EXPECT_EQ(ReportLineWidth(-20, 8), 0);
}

TEST(OutputPane, AMinimisedPaneAppendsWholeLines) {
  // A pane squeezed to nothing (a collapsed splitter, a tiny window) has no line width.
  QWidget holder;
  holder.resize(300, 200);
  OutputPane pane(&holder);
  pane.setGeometry(0, 0, 0, 0);
  holder.show();
  QApplication::processEvents();
  ASSERT_LT(pane.LineWidth(), 1);
  const QString longLine(5000, QLatin1Char('x'));
  pane.AppendReportLine(longLine, 5000);
  pane.AppendReportLine(QStringLiteral("next"), 4);
  EXPECT_EQ(pane.toPlainText(), longLine + QStringLiteral("\nnext"));
}

TEST(OutputPane, AWidePaneBreaksLongLines) {
  QWidget holder;
  holder.resize(400, 300);
  OutputPane pane(&holder);
  pane.setGeometry(0, 0, 300, 200);
  holder.show();
  QApplication::processEvents();
  const int width = pane.LineWidth();
  ASSERT_GT(width, 0);
  const QString line(width + 3, QLatin1Char('y'));
  pane.AppendReportLine(line, static_cast<size_t>(line.size()));
  EXPECT_EQ(pane.toPlainText(), line.left(width) + "\n" + line.mid(width) + "\n");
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
