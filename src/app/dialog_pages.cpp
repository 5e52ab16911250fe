#include "app/dialog_pages.h"

#include <QGridLayout>

namespace orbenta::app {

DialogPages::DialogPages(QWidget* parent) : QWidget(parent) {
  layout_ = new QGridLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
}

void DialogPages::AddPage(QWidget* page) {
  if (page == nullptr) return;
  // Every page takes the same cell, so each fills the whole area when it is shown.
  layout_->addWidget(page, 0, 0);
  page->hide();
  pages_.push_back(page);
}

void DialogPages::ShowPage(int index) {
  if (index < 0 || index >= PageCount()) return;
  if (currentPage_ >= 0 && currentPage_ != index) pages_[static_cast<size_t>(currentPage_)]->hide();
  pages_[static_cast<size_t>(index)]->show();
  currentPage_ = index;
}

QWidget* DialogPages::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

}  // namespace orbenta::app
