#include "ui/thread_handoff.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace orbenta::ui {
namespace {

// Held while a call is queued and taken first when the call runs or is dropped: the call is built
// before Qt's queue has it, so whatever the receiving thread does with it comes after the lock.
// Recursive: the queuing thread drops its moved-from copies, and Qt a call it refuses, inside it.
std::recursive_mutex& QueueLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The call as it lies in Qt's queue.
class QueuedWork {
 public:
  explicit QueuedWork(std::function<void()> work) : work_(std::move(work)) {}
  QueuedWork(QueuedWork&& other) noexcept : work_(std::exchange(other.work_, nullptr)) {}
  QueuedWork(const QueuedWork&) = delete;
  QueuedWork& operator=(const QueuedWork&) = delete;
  QueuedWork& operator=(QueuedWork&&) = delete;
  ~QueuedWork() { const std::lock_guard taken(QueueLock()); }

  void operator()() const {
    { const std::lock_guard taken(QueueLock()); }
    work_();
  }

 private:
  std::function<void()> work_;
};

// The end of one waited-for call.
struct CallEnd {
  std::mutex mutex;
  std::condition_variable over;
  bool ended = false;  // ran or was dropped
  bool ran = false;
};

// Held by the queued call only: it goes when the call has run or is dropped, and ends the wait.
class EndOnDrop {
 public:
  explicit EndOnDrop(std::shared_ptr<CallEnd> end) : end_(std::move(end)) {}
  EndOnDrop(const EndOnDrop&) = delete;
  EndOnDrop& operator=(const EndOnDrop&) = delete;
  ~EndOnDrop() {
    {
      const std::lock_guard hold(end_->mutex);
      end_->ended = true;
    }
    end_->over.notify_all();
  }

 private:
  std::shared_ptr<CallEnd> end_;
};

}  // namespace

bool PostToThreadOf(QObject* receiver, std::function<void()> work) {
  const std::lock_guard hold(QueueLock());
  return QMetaObject::invokeMethod(receiver, QueuedWork(std::move(work)), Qt::QueuedConnection);
}

bool RunOnThreadOf(QObject* receiver, const std::function<void()>& work) {
  if (receiver->thread() == QThread::currentThread()) {
    work();
    return true;
  }
  auto end = std::make_shared<CallEnd>();
  {
    auto dropEnds = std::make_shared<EndOnDrop>(end);
    PostToThreadOf(receiver, [&work, end, dropEnds] {
      work();
      const std::lock_guard hold(end->mutex);
      end->ran = true;
    });
    // From here only the queued call holds dropEnds.
  }
  std::unique_lock hold(end->mutex);
  end->over.wait(hold, [&] { return end->ended; });
  return end->ran;
}

}  // namespace orbenta::ui
