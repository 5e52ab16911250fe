#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/orbenta_app.h"
#include "app/printer.h"
#include "app/open_files.h"
#include "app_test_support.h"

namespace orbenta::app {
namespace {

// Printers print into PDF files at 72 dots per inch, so a device unit is a point and a page of
// W points is W units wide; the margins are then 36 units.
constexpr int kDotsPerInch = 72;
constexpr int kMargin = kDotsPerInch / 2;

QFont TestFont() { return QFont(QStringLiteral("DejaVu Sans"), 12); }

// The text of a PDF file as pdftotext lays it out, a form feed after each page. The tool is
// started with posix_spawn, not QProcess: after QProcess's fork the thread sanitizer cannot
// follow the threads that this process starts later.
QString PdfText(const QString& pdf) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) {
    ADD_FAILURE() << "pdftotext is missing: tools/ensure-packages.sh installs poppler-utils";
    return {};
  }
  std::vector<std::string> arguments{tool.toStdString(), "-layout", pdf.toStdString(), pdf.toStdString() + ".txt"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (started != 0) {
    ADD_FAILURE() << "pdftotext did not start: " << std::strerror(started);
    return {};
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pdftotext failed on " << arguments[2];
  QFile text(QString::fromStdString(arguments[3]));
  if (!text.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "pdftotext wrote no text for " << arguments[2];
    return {};
  }
  return QString::fromUtf8(text.readAll());
}

// A PDF printer with a page of the given size in points and no unprintable border.
class PdfPrinter {
 public:
  explicit PdfPrinter(QSizeF page = QSizeF(595, 842), const char* name = "print.pdf")
      : path_(QString::fromStdString((folder_.path() / name).string())) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path_);
    printer_.setResolution(kDotsPerInch);
    printer_.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  }

  QPrinter& Printer() { return printer_; }
  const QString& Path() const { return path_; }

  // The text of every page as pdftotext lays it out.
  QStringList Pages() const {
    QStringList pages = PdfText(path_).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
  }

 private:
  test::TempDir folder_{"orbenta-print"};
  QString path_;
  QPrinter printer_{QPrinter::HighResolution};
};

// The non-empty lines of a page, each without the blanks at its ends.
QStringList Lines(const QString& page) {
  QStringList lines;
  for (const QString& line : page.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
  }
  return lines;
}

// The header: the application's name, then the page number at the right (on a narrow page the
// two overlap and come back on lines of their own).
bool HasHeader(const QString& page, int number) {
  const QStringList words = page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  return words.size() >= 2 && words[0] == PrintApplicationName() && words[1] == QString::number(number);
}

// The lines of a page below its header.
QStringList Body(const QString& page) {
  const QStringList lines = Lines(page);
  return lines.mid(!lines.isEmpty() && lines[0] == PrintApplicationName() ? 2 : 1);
}

// A printer started on a page like the test pages, to measure with.
struct Measure {
  Measure() {
    printer.font = TestFont();
    EXPECT_TRUE(printer.StartDocument());
  }
  PdfPrinter pdf{QSizeF(595, 842), "measure.pdf"};
  CPrinter printer{pdf.Printer()};
};

// The width in device units of `text`.
int Width(const QString& text) { return Measure().printer.Extent(text); }

// The height of a line.
int LineHeight() { return Measure().printer.lineHeight; }

TEST(PrintedLines, EmptyLinesAreLeftOut) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("a = 1;\r\n\r\n\r\nb = 2;\r\n"), {QStringLiteral("a = 1;"), QStringLiteral("b = 2;")}},
      {QStringLiteral("a\rb\nc\n\r\nd"),
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
      {QStringLiteral("\r\n\n\r"), {}},
      {QStringLiteral("   \n x"), {QStringLiteral("   "), QStringLiteral(" x")}},
      {QStringLiteral("\tif(a){\n\t\tb;"), {QStringLiteral("\tif(a){"), QStringLiteral("\t\tb;")}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintedLines(c.text), c.lines) << c.text.toStdString();
}

TEST(PrintFontTest, TheRecordsHeightCountsPixelsOfTheReferenceScreen) {
  // The default print font is 12 points: a height of -16 pixels at 96 pixels per inch.
  const QFont standard = PrintFont(DefaultPrintFont());
  EXPECT_EQ(standard.family(), QStringLiteral("Times New Roman"));
  EXPECT_DOUBLE_EQ(standard.pointSizeF(), 12.0);
  EXPECT_FALSE(standard.bold());

  LogFont chosen = DefaultPrintFont();
  chosen.height = -21;
  chosen.weight = 700;
  chosen.italic = 1;
  chosen.underline = 1;
  chosen.SetFaceName(u"DejaVu Sans Mono");
  const QFont font = PrintFont(chosen);
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 15.75);
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_FALSE(font.strikeOut());
}

TEST(CPrinterTest, StartingTheJobTakesTheMarginsPageAndLineHeight) {
  PdfPrinter pdf(QSizeF(300, 400));
  CPrinter printer(pdf.Printer());
  printer.font = TestFont();
  EXPECT_EQ(printer.docOpen, 0);
  ASSERT_TRUE(printer.StartDocument());
  EXPECT_EQ(printer.docOpen, 1);
  EXPECT_EQ(printer.pageOpen, 0);
  EXPECT_EQ(printer.pageNumber, 0);
  EXPECT_EQ(printer.topMargin, kMargin);
  EXPECT_EQ(printer.leftMargin, kMargin);
  EXPECT_EQ(printer.pageWidth, 300);
  EXPECT_EQ(printer.pageHeight, 400);
  EXPECT_EQ(printer.PrintableWidth(), 300 - 2 * kMargin);
  EXPECT_EQ(printer.lineY, kMargin);
  // A 12-point font is 12 units high at 72 dots per inch: its cell with the leading inside it.
  EXPECT_GT(printer.lineHeight, 12);
  EXPECT_LT(printer.lineHeight, 24);
  printer.PrintLine(QStringLiteral("x"));
  EXPECT_EQ(printer.pageOpen, 1);
  EXPECT_EQ(printer.pageNumber, 1);
  EXPECT_EQ(printer.lineY, kMargin + printer.lineHeight);
  printer.EndDocument();
  EXPECT_EQ(printer.docOpen, 0);
}

TEST(CPrinterTest, APrinterThatCannotStartPrintsNothing) {
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  device.setOutputFileName(QStringLiteral("/nonexistent-folder/print.pdf"));
  CPrinter printer(device);
  printer.font = TestFont();
  EXPECT_FALSE(printer.StartDocument());
  EXPECT_EQ(printer.docOpen, 0);
  printer.PrintLine(QStringLiteral("nothing"));
  EXPECT_EQ(printer.pageNumber, 0);
  EXPECT_FALSE(PrintScriptText(device, QStringLiteral("a;"), TestFont()));
}

TEST(CPrinterTest, ALineExactlyAsWideAsThePrintableWidthIsDrawnWhole) {
  const QString line = QStringLiteral("alpha beta gamma");
  const int width = Width(line);
  for (const int extra : {0, 1}) {
    PdfPrinter pdf(QSizeF(width + 2 * kMargin - extra, 400));
    CPrinter printer(pdf.Printer());
    printer.font = TestFont();
    ASSERT_TRUE(printer.StartDocument());
    ASSERT_EQ(printer.PrintableWidth(), width - extra);
    printer.PrintLine(line);
    // One unit narrower and the line is wrapped: a wrapped piece must be strictly narrower.
    const int lines = extra == 0 ? 1 : 2;
    EXPECT_EQ(printer.lineY, kMargin + lines * printer.lineHeight) << extra;
    printer.EndDocument();
    const QStringList expected =
        extra == 0 ? QStringList{line} : QStringList{QStringLiteral("alpha beta"), QStringLiteral("gamma")};
    EXPECT_EQ(Body(pdf.Pages().value(0)), expected);
  }
}

TEST(CPrinterTest, WrappedLinesAdvanceOneLineHeightAPiece) {
  // Pieces break after a blank; blanks beyond one between words start the next piece, and blanks
  // after the last word end the line.
  const QString three = QStringLiteral("aaaa bbbb cccc");
  const int piece = Width(QStringLiteral("aaaa "));
  struct Case {
    QString line;
    int pieces;
    QStringList printed;
  };
  const std::vector<Case> cases = {
      {three, 3, {QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")}},
      {three + QStringLiteral("      "), 3, {QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")}},
      {QStringLiteral("aaaa bbbb"), 2, {QStringLiteral("aaaa"), QStringLiteral("bbbb")}},
  };
  for (const Case& c : cases) {
    PdfPrinter pdf(QSizeF(piece + 2 + 2 * kMargin, 400));
    CPrinter printer(pdf.Printer());
    printer.font = TestFont();
    ASSERT_TRUE(printer.StartDocument());
    printer.PrintLine(c.line);
    EXPECT_EQ(printer.lineY, kMargin + c.pieces * printer.lineHeight) << c.line.toStdString();
    printer.PrintLine(QStringLiteral("next"));
    printer.EndDocument();
    QStringList expected = c.printed;
    expected.append(QStringLiteral("next"));
    EXPECT_EQ(Body(pdf.Pages().value(0)), expected) << c.line.toStdString();
  }
}

TEST(CPrinterTest, TabsArePrintedAsBlanksToTheNextStopAndSeparateWords) {
  // "aaaa\tbbbb" is printed as "aaaa    bbbb" and wrapped after the first blank; the other three
  // open the next piece.
  const int width = std::max(Width(QStringLiteral("aaaa ")), Width(QStringLiteral("   bbbb"))) + 2;
  PdfPrinter pdf(QSizeF(width + 2 * kMargin, 400));
  CPrinter printer(pdf.Printer());
  printer.font = TestFont();
  ASSERT_TRUE(printer.StartDocument());
  printer.PrintLine(QStringLiteral("aaaa\tbbbb"));
  EXPECT_EQ(printer.lineY, kMargin + 2 * printer.lineHeight);
  printer.EndDocument();
  EXPECT_EQ(Body(pdf.Pages().value(0)), (QStringList{QStringLiteral("aaaa"), QStringLiteral("bbbb")}));
}

TEST(CPrinterTest, AWordWiderThanThePageIsCutBetweenCharacters) {
  const QString word = QStringLiteral("123456789012345678901234567890");
  PdfPrinter pdf(QSizeF(Width(QStringLiteral("1234567")) + 2 * kMargin, 800));
  CPrinter printer(pdf.Printer());
  printer.font = TestFont();
  ASSERT_TRUE(printer.StartDocument());
  printer.PrintLine(QStringLiteral("ab ") + word + QStringLiteral(" cd"));
  printer.EndDocument();
  const QStringList lines = Body(pdf.Pages().value(0));
  // Every piece is narrower than the printable width: six digits a line; nothing is lost.
  EXPECT_EQ(lines.join(QString()), QStringLiteral("ab") + word + QStringLiteral("cd"));
  for (const QString& line : lines) EXPECT_LE(line.size(), 6) << line.toStdString();
  EXPECT_GE(lines.size(), 6);

  // Even a page narrower than one character moves on, a character a line.
  PdfPrinter narrow(QSizeF(2 * kMargin + 1, 2000), "narrow.pdf");
  CPrinter tiny(narrow.Printer());
  tiny.font = TestFont();
  ASSERT_TRUE(tiny.StartDocument());
  tiny.PrintLine(QStringLiteral("abc"));
  EXPECT_EQ(tiny.lineY, kMargin + 3 * tiny.lineHeight);
}

TEST(CPrinterTest, ALineStartingBelowTheLastPlaceGoesOnANewPageWithItsHeader) {
  // Two lines fit above the bottom margin; the third starts below it.
  const int h = LineHeight();

  PdfPrinter pdf(QSizeF(300, 2 * kMargin + h + 1));
  CPrinter printer(pdf.Printer());
  printer.font = TestFont();
  ASSERT_TRUE(printer.StartDocument());
  printer.PrintLine(QStringLiteral("one"));
  printer.PrintLine(QStringLiteral("two"));
  EXPECT_EQ(printer.pageNumber, 1);
  printer.PrintLine(QStringLiteral("three"));
  EXPECT_EQ(printer.pageNumber, 2);
  EXPECT_EQ(printer.lineY, kMargin + h);
  printer.EndDocument();

  const QStringList pages = pdf.Pages();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(HasHeader(pages[0], 1)) << pages[0].toStdString();
  EXPECT_TRUE(HasHeader(pages[1], 2)) << pages[1].toStdString();
  EXPECT_EQ(Body(pages[0]), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(Body(pages[1]), QStringList{QStringLiteral("three")});
}

TEST(CPrinterTest, ALongWrappedLineGoesOnOnTheNextPageInsteadOfPastThePaper) {
  const int h = LineHeight();
  const int piece = Width(QStringLiteral("w00 "));

  // Room for three lines a page; a line of ten words, one a piece.
  PdfPrinter pdf(QSizeF(piece + 2 + 2 * kMargin, 2 * kMargin + 2 * h + 1));
  CPrinter printer(pdf.Printer());
  printer.font = TestFont();
  ASSERT_TRUE(printer.StartDocument());
  QStringList words;
  for (int i = 0; i < 10; ++i) words.append(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')));
  printer.PrintLine(words.join(QLatin1Char(' ')));
  printer.EndDocument();

  const QStringList pages = pdf.Pages();
  ASSERT_EQ(pages.size(), 4);
  QStringList printed;
  for (int page = 0; page < pages.size(); ++page) {
    EXPECT_TRUE(HasHeader(pages[page], page + 1)) << pages[page].toStdString();
    printed.append(Body(pages[page]));
  }
  EXPECT_EQ(printed, words);
}

TEST(PrintScript, ALongScriptFillsPagesEachWithItsHeaderAndLeavesBlankLinesOut) {
  QString script;
  for (int i = 1; i <= 150; ++i) {
    script += QStringLiteral("x%1 = %1;\r\n").arg(i);
    if (i % 10 == 0) script += QStringLiteral("\r\n\r\n");
  }
  PdfPrinter pdf(QSizeF(400, 300));
  ASSERT_TRUE(PrintScriptText(pdf.Printer(), script, TestFont()));

  const QStringList pages = pdf.Pages();
  ASSERT_GT(pages.size(), 5);
  QStringList printed;
  for (int page = 0; page < pages.size(); ++page) {
    EXPECT_TRUE(HasHeader(pages[page], page + 1)) << page;
    printed.append(Body(pages[page]));
  }
  ASSERT_EQ(printed.size(), 150);
  for (int i = 1; i <= 150; ++i) EXPECT_EQ(printed[i - 1], QStringLiteral("x%1 = %1;").arg(i));

  // Every page but the last is full: as many lines as fit between the margins.
  const int perPage = (300 - 2 * kMargin) / LineHeight() + 1;
  EXPECT_EQ(pages.size(), (150 + perPage - 1) / perPage);
  EXPECT_EQ(Lines(pages[0]).size(), 1 + perPage);
}

class PrintCommandTest : public ::testing::Test {
 protected:
  PrintCommandTest() {
    EXPECT_TRUE(app_.StartUp());
    window_ = &app_.CreateMainWindow(QString());
  }
  ~PrintCommandTest() override { app_.ExitInstance(); }

  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
  COrbentaApp app_{App()};
  COrbentaDlg* window_ = nullptr;
};

TEST_F(PrintCommandTest, PrintsTheCurrentScriptOnThePrinterTheDialogChose) {
  // No script open: no dialog.
  window_->Action(kCmdPrint)->trigger();
  EXPECT_EQ(dialogs_->PrintDialogs(), 0);

  window_->Action(kCmdNew)->trigger();
  window_->OpenFiles().SetEditorText(u"a = 1;\r\n\r\n\r\nprint(a);\r\n", 0);
  test::TempDir folder("orbenta-print");
  const QString path = QString::fromStdString((folder.path() / "script.pdf").string());

  // Cancelled: nothing printed.
  window_->Action(kCmdPrint)->trigger();
  EXPECT_EQ(dialogs_->PrintDialogs(), 1);

  dialogs_->QueuePrint([&path](QPrinter& printer) {
    EXPECT_EQ(printer.copyCount(), 1);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
  });
  window_->Action(kCmdPrint)->trigger();
  EXPECT_EQ(dialogs_->PrintDialogs(), 2);
  ASSERT_TRUE(QFile::exists(path));
  const QStringList lines = Lines(PdfText(path));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(PrintApplicationName()));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("1")));
  EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("a = 1;"), QStringLiteral("print(a);")}));
}

}  // namespace
}  // namespace orbenta::app
