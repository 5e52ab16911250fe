/*
 * Lets the GUI thread wait for a condition while it goes on serving events, and lets other threads
 * sleep on a condition variable for the same thing. Each pass of a GUI wait lists a fresh local
 * loop under a mutex, tests the condition and runs the loop until a wake or the timer quits it.
 * Whoever changes the condition must do so before calling WakeGuiWaits, as Latch::Open does, or
 * the new test still sees the old state.
 */
#include "ui/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

#include "ui/thread_handoff.h"

namespace orbenta::ui {
namespace {

// The local loops of the waits now running on the GUI thread, innermost last.
std::mutex gLoopsMutex;
std::vector<QEventLoop*> gLoops;

// The quit is queued because QEventLoop::exec forgets a quit that came before it. One posted
// between the listing of the loop and its exec is still delivered once exec runs.
void QuitLater(QEventLoop* loop) {
  PostToThreadOf(loop, [loop] { loop->quit(); });
}

}  // namespace

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

bool GuiWaiting() {
  const std::lock_guard hold(gLoopsMutex);
  return !gLoops.empty();
}

// The lock is held while posting, so a wait cannot unlist its loop and destroy it halfway through.
void WakeGuiWaits() {
  const std::lock_guard hold(gLoopsMutex);
  for (QEventLoop* loop : gLoops) QuitLater(loop);
}

bool ServeEventsUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    QEventLoop loop;
    {
      // Listed before the test: a wake that comes after it ends this loop.
      const std::lock_guard hold(gLoopsMutex);
      gLoops.push_back(&loop);
    }
    const auto unlist = [&loop] {
      const std::lock_guard hold(gLoopsMutex);
      gLoops.erase(std::find(gLoops.begin(), gLoops.end(), &loop));
    };
    if (done()) {
      unlist();
      return true;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      unlist();
      return false;
    }
    QTimer timer;
    if (deadline != Clock::time_point::max()) {
      // Rounded up, so 0.4 ms left gives a timer of 1 ms and not one of 0 that would spin. A time
      // too long for int is cut, and the outer loop then starts another timer.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      timer.setSingleShot(true);
      timer.setTimerType(Qt::PreciseTimer);
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      timer.start(static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max())));
    }
    loop.exec();
    unlist();
  }
}

void Latch::Open() {
  {
    const std::lock_guard hold(mutex_);
    open_ = true;
  }
  opened_.notify_all();
  WakeGuiWaits();
}

bool Latch::IsOpen() const {
  const std::lock_guard hold(mutex_);
  return open_;
}

bool Latch::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  if (OnGuiThread()) return ServeEventsUntil([this] { return IsOpen(); }, deadline);
  std::unique_lock hold(mutex_);
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    opened_.wait(hold, [this] { return open_; });
    return true;
  }
  return opened_.wait_until(hold, deadline, [this] { return open_; });
}

}  // namespace orbenta::ui
