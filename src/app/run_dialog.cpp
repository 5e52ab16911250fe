#include "app/run_dialog.h"

#include <QFontMetrics>

#include <algorithm>

namespace orbenta::app {
namespace {

// The letters whose mean width is the font's average character width.
constexpr const char* kAverageSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

CRunDlg::CRunDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                        Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(false);
  // Closing destroys the window; an open script window never holds the program open.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(TemplateSize());
}

CRunDlg::~CRunDlg() = default;

QSize CRunDlg::TemplateSize() const {
  const QFontMetrics metrics(font());
  const QString sample = QString::fromLatin1(kAverageSample);
  // The 52 letters' width over 26, halved and rounded: the average width of dialog units.
  const int average = (metrics.horizontalAdvance(sample) / 26 + 1) / 2;
  return {kWidthUnits * std::max(average, 1) / 4, kHeightUnits * std::max(metrics.height(), 1) / 8};
}

}  // namespace orbenta::app
