#pragma once

// A set of pages of which at most one is shown at a time, all in the same place of their parent:
// the main window keeps its scripts page and graph page in one.

#include <QWidget>

#include <vector>

class QGridLayout;

namespace orbenta::app {

class DialogPages : public QWidget {
  Q_OBJECT

 public:
  explicit DialogPages(QWidget* parent = nullptr);

  // Takes the page into this widget, hidden; the pages are owned as Qt children.
  void AddPage(QWidget* page);
  // Hides the current page and shows page `index`; an index outside the pages changes nothing.
  void ShowPage(int index);
  // The shown page, -1 while none is.
  int GetCurrentPage() const { return currentPage_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  QWidget* Page(int index) const;

 private:
  QGridLayout* layout_ = nullptr;
  std::vector<QWidget*> pages_;
  int currentPage_ = -1;
};

}  // namespace orbenta::app
