/*
 * Polls a condition until it holds, running the Qt event loop between tests when called on the
 * application's thread; a condition already true returns at once.
 */
#include "app/ui/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <thread>

namespace orbenta::ui {
namespace {

// How long one round of serving events lasts.
constexpr int kServeStepMs = 10;

}  // namespace

void WaitServingEvents(const std::function<bool()>& done) {
  const bool onGuiThread =
      QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
  while (!done()) {
    if (onGuiThread) QCoreApplication::processEvents(QEventLoop::AllEvents, kServeStepMs);
    // processEvents returns early when nothing is pending, so this keeps the loop from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace orbenta::ui
