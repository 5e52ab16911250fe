#pragma once

// Printing of plain text lines. CPrinter starts and ends a print job on a printer, opens the
// pages, writes a header on each (the application's name, the page number and a red rule) and
// wraps lines wider than the page at blanks and tabs. Every length is in the printer's device
// units.

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "runtime/cx_allocator.h"
#include "settings/log_font.h"

class QPainter;
class QPrinter;

namespace orbenta::app {

// The columns between two tab stops of a printed line.
inline constexpr int kPrintTabWidth = 4;

class CPrinter : public CXAllocator {
 public:
  // The printer stays the caller's and must outlive this object.
  explicit CPrinter(QPrinter& printer);
  // Ends a document that is still open.
  virtual ~CPrinter();
  CPrinter(const CPrinter&) = delete;
  CPrinter& operator=(const CPrinter&) = delete;

  // Starts the job, named after the application; false, with nothing changed, when the printer
  // could not start it.
  bool StartDocument();
  // Prints one line at the next line position, wrapped when it is wider than the printable width;
  // the first line of a page first opens the page and prints its header. Each tab is printed as
  // blanks up to the next multiple of kPrintTabWidth columns.
  void PrintLine(const QString& line);
  // Ends the last page and the job.
  void EndDocument();

  // The header of the current page, drawn in the text font.
  virtual void PrintHeader();
  // Makes `font` the font of the printer.
  virtual void SelectFont();

  // The width of a text in the text font, while the document is open.
  int32_t Extent(QStringView text) const;
  // The printable width: the page less a margin on each side.
  int32_t PrintableWidth() const { return pageWidth - 2 * leftMargin; }

  int32_t topMargin = 0;   // half an inch; also the bottom margin
  int32_t leftMargin = 0;  // half an inch; also the right margin
  int32_t pageHeight = 0;
  int32_t pageWidth = 0;
  int32_t lineY = 0;       // top of the next line
  int32_t lineHeight = 0;  // the font's cell height plus its internal leading
  int32_t pageOpen = 0;    // 1 once a page has been started
  int32_t docOpen = 0;     // 1 between a successful start of the job and its end
  int32_t pageNumber = 0;  // pages started
  // The text font, set by the caller before StartDocument.
  QFont font;

 private:
  // Ends the open page, if any, and starts the next with its header.
  void NewPage();
  // True when the next line would start below the printable part of the page.
  bool PageFull() const { return pageOpen == 0 || lineY > pageHeight - topMargin; }
  // The end of the piece of `text` that starts at `start` and is drawn on one line.
  qsizetype PieceEnd(const QString& text, qsizetype start) const;
  void TextOut(int32_t x, int32_t y, const QString& text);

  QPrinter& printer_;
  std::unique_ptr<QPainter> dc_;
};

// The print font of the settings record as the printer draws it. The record's height counts pixels
// of its reference screen (96 pixels per inch), so a height of -16 prints at 12 points.
QFont PrintFont(const LogFont& record);

// The name printed in page headers and given to print jobs: the application's name.
QString PrintApplicationName();

// What the Print command prints of a script: its lines, split at every run of CR and LF characters,
// so empty lines are left out.
QStringList PrintedLines(const QString& text);

// Prints the lines of a script on the printer in the given font; false when the printer did not
// start the job (nothing is printed then).
bool PrintScriptText(QPrinter& printer, const QString& text, const QFont& font);

}  // namespace orbenta::app
