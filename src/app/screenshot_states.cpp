#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

#include "app/language_dialog.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/screenshot_tour.h"

namespace orbenta::app {
namespace {

ScreenshotState MenuState(const QString& name, int popup) {
  return {name,
          [popup](COrbentaDlg& window) {
            QMenu& menu = window.Popup(popup);
            window.menuBar()->setActiveAction(menu.menuAction());
            if (!menu.isVisible()) {
              menu.popup(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(menu.menuAction()).bottomLeft()));
            }
          },
          [popup](COrbentaDlg& window) {
            window.Popup(popup).hide();
            window.menuBar()->setActiveAction(nullptr);
          }};
}

}  // namespace

std::vector<ScreenshotState> ScreenshotStates(AppContext& app) {
  auto languages = std::make_shared<QPointer<CLanguageDlg>>();
  std::vector<ScreenshotState> states = {
      {QStringLiteral("main-window"), [](COrbentaDlg& window) { window.ShowScriptsPage(); }, nullptr},
      {QStringLiteral("graph-page"), [](COrbentaDlg& window) { window.ShowGraphPage(); },
       [](COrbentaDlg& window) { window.ShowScriptsPage(); }},
      MenuState(QStringLiteral("menu-file"), kPopupFile),
      MenuState(QStringLiteral("menu-edit"), kPopupEdit),
      MenuState(QStringLiteral("menu-view"), kPopupView),
      MenuState(QStringLiteral("menu-service"), kPopupService),
      MenuState(QStringLiteral("menu-help"), kPopupHelp),
      {QStringLiteral("languages"),
       [&app, languages](COrbentaDlg& window) {
         auto* dialog = new CLanguageDlg(app, &window);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         dialog->move(window.geometry().center() - dialog->rect().center());
         *languages = dialog;
       },
       [languages](COrbentaDlg&) {
         if (!languages->isNull()) (*languages)->close();
       }},
  };
  return states;
}

}  // namespace orbenta::app
