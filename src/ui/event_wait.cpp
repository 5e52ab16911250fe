#include "ui/event_wait.h"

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
  WaitServingEventsUntil(done, std::chrono::steady_clock::time_point::max());
}

bool WaitServingEventsUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
  const bool onGuiThread =
      QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (onGuiThread) QCoreApplication::processEvents(QEventLoop::AllEvents, kServeStepMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace orbenta::ui
