#include "app/printer.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

#include "ui/qt_font.h"

namespace orbenta::app {
namespace {

// The header's rule is a hundredth of an inch wide.
constexpr int kRuleWidthsPerInch = 100;
constexpr double kPointsPerInch = 72.0;

bool IsSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool OnlySeparatorsFrom(const QString& text, qsizetype start) {
  return std::all_of(text.begin() + start, text.end(), IsSeparator);
}

QString ExpandTabs(const QString& line) {
  if (!line.contains(QLatin1Char('\t'))) return line;
  QString expanded;
  expanded.reserve(line.size() + kPrintTabWidth);
  for (const QChar c : line) {
    if (c == QLatin1Char('\t')) {
      expanded.append(QString(kPrintTabWidth - expanded.size() % kPrintTabWidth, QLatin1Char(' ')));
    } else {
      expanded.append(c);
    }
  }
  return expanded;
}

}  // namespace

CPrinter::CPrinter(QPrinter& printer) : printer_(printer) {}

CPrinter::~CPrinter() {
  if (docOpen != 0) EndDocument();
}

bool CPrinter::StartDocument() {
  printer_.setDocName(PrintApplicationName());
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&printer_)) return false;
  dc_ = std::move(painter);
  SelectFont();
  docOpen = 1;
  // The cell of a line and the leading inside it: the font's height less its em size.
  const QFontMetrics metrics = dc_->fontMetrics();
  const int32_t cell = metrics.ascent() + metrics.descent();
  lineHeight = cell + std::max(0, cell - dc_->fontInfo().pixelSize());
  topMargin = printer_.logicalDpiY() / 2;
  leftMargin = printer_.logicalDpiX() / 2;
  pageHeight = printer_.height();
  pageWidth = printer_.width();
  lineY = topMargin;
  return true;
}

void CPrinter::SelectFont() {
  if (dc_) dc_->setFont(font);
}

void CPrinter::NewPage() {
  if (pageOpen != 0) printer_.newPage();
  ++pageNumber;
  lineY = topMargin;
  pageOpen = 1;
  PrintHeader();
}

void CPrinter::PrintLine(const QString& line) {
  if (docOpen == 0) return;
  // A font has no picture for a tab: it is printed as blanks.
  const QString text = ExpandTabs(line);
  if (PageFull()) NewPage();
  if (Extent(text) <= PrintableWidth()) {
    TextOut(leftMargin, lineY, text);
  } else {
    qsizetype start = 0;
    while (start < text.size()) {
      const qsizetype end = PieceEnd(text, start);
      TextOut(leftMargin, lineY, text.mid(start, end - start));
      start = end;
      if (OnlySeparatorsFrom(text, start)) break;
      lineY += lineHeight;
      // The rest of a long line goes on the next page rather than past the paper's edge.
      if (PageFull()) NewPage();
    }
  }
  lineY += lineHeight;
}

qsizetype CPrinter::PieceEnd(const QString& text, qsizetype start) const {
  const int32_t width = PrintableWidth();
  const qsizetype size = text.size();
  // Candidates end one character past a word (the separator after it); the piece is the longest
  // candidate narrower than the printable width.
  qsizetype piece = start;
  qsizetype position = start;
  for (;;) {
    qsizetype wordStart = position;
    while (wordStart < size && IsSeparator(text[wordStart])) ++wordStart;
    if (wordStart == size) return size;  // every remaining word fits
    qsizetype wordEnd = wordStart;
    while (wordEnd < size && !IsSeparator(text[wordEnd])) ++wordEnd;
    const qsizetype candidate = std::min(wordEnd + 1, size);
    if (Extent(QStringView(text).mid(start, candidate - start)) >= width) break;
    piece = candidate;
    if (candidate == size) return size;
    position = wordEnd;
  }
  if (piece > start) return piece;
  // A word wider than the printable width by itself is cut between characters, at least one
  // character a piece, so the printing always moves on.
  qsizetype end = start + 1;
  while (end < size && Extent(QStringView(text).mid(start, end + 1 - start)) < width) ++end;
  return end;
}

void CPrinter::PrintHeader() {
  dc_->save();
  dc_->setPen(Qt::black);
  const int32_t h = lineHeight;
  const int32_t top = topMargin - 3 * h / 2;
  TextOut(leftMargin, top, PrintApplicationName());
  const QString number = QString::number(pageNumber);
  TextOut(pageWidth - leftMargin - Extent(number), top, number);
  QPen rule(QColor(255, 0, 0));
  rule.setWidth(printer_.logicalDpiX() / kRuleWidthsPerInch);
  dc_->setPen(rule);
  dc_->drawLine(leftMargin, topMargin - h / 2, pageWidth - leftMargin, topMargin - h / 2);
  dc_->restore();
}

void CPrinter::EndDocument() {
  if (docOpen == 0) return;
  dc_->end();
  dc_.reset();
  docOpen = 0;
}

int32_t CPrinter::Extent(QStringView text) const {
  return dc_->fontMetrics().horizontalAdvance(text.toString());
}

void CPrinter::TextOut(int32_t x, int32_t y, const QString& text) {
  // (x, y) is the top left of the text's cell.
  dc_->drawText(QPoint(x, y + dc_->fontMetrics().ascent()), text);
}

QFont PrintFont(const LogFont& record) {
  QFont font = ui::FontFromLogFont(record);
  if (record.height != 0) {
    const double pixels = std::abs(static_cast<double>(record.height));
    font.setPointSizeF(pixels * kPointsPerInch / LogFont::kReferencePixelsPerInch);
  }
  return font;
}

QString PrintApplicationName() { return QCoreApplication::applicationName(); }

QStringList PrintedLines(const QString& text) {
  static const QRegularExpression kLineEnds(QStringLiteral("[\\r\\n]+"));
  return text.split(kLineEnds, Qt::SkipEmptyParts);
}

bool PrintScriptText(QPrinter& device, const QString& text, const QFont& font) {
  CPrinter printer(device);
  printer.font = font;
  if (!printer.StartDocument()) return false;
  for (const QString& line : PrintedLines(text)) printer.PrintLine(line);
  printer.EndDocument();
  return true;
}

}  // namespace orbenta::app
