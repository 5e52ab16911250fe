#include "app/qt_variable_rows.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/scripts_page.h"
#include "ui/qt_text.h"
#include "ui/thread_handoff.h"

namespace orbenta::app {

void QtVariableRows::SetPage(CMainTab1* page) {
  std::lock_guard lock(pageMutex_);
  page_ = page;
}

int QtVariableRows::ShowRow(std::string_view name, std::string_view valueText) {
  QPointer<CMainTab1> page;
  {
    std::lock_guard lock(pageMutex_);
    page = page_;
  }
  QCoreApplication* application = QCoreApplication::instance();
  if (page.isNull() || application == nullptr) return 1;
  // The texts are converted here, on the calling thread: the queued call owns its copies. The call
  // goes to the application, which outlives the page; the page is looked at on the GUI thread only.
  ui::PostToThreadOf(
      application,
      [page, name = ui::AnsiToQString(name), value = ui::AnsiToQString(valueText)] {
        if (!page.isNull()) page->ShowVariable(name, value);
      });
  return 1;
}

}  // namespace orbenta::app
