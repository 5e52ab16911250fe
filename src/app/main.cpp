// orbenta: the desktop program. The first argument, when given, is a script to open.

#include <QApplication>
#include <QStringList>

#include "app/orbenta_app.h"
#include "platform/process_barrier.h"
#include "settings/app_context.h"

int main(int argc, char** argv) {
  // Asked before the first thread starts: the system answers at once then.
  orbenta::platform::ProcessBarrierReady();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orbenta"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  orbenta::app::COrbentaApp app(orbenta::App());
  return app.InitInstance(QApplication::arguments().mid(1));
}
