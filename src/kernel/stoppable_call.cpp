#include "kernel/stoppable_call.h"

#include <mpfr.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace orbenta::kernel {

namespace {

// One call shared by its caller and its helper; whichever leaves last frees it.
struct HelperCall {
  std::function<void(const AbandonFlag&)> work;
  AbandonFlag abandon;
  std::mutex mutex;  // guards done, abandoned and error
  std::condition_variable ended;
  bool done = false;
  bool abandoned = false;  // the caller stopped waiting: counted in Helpers::abandoned
  std::exception_ptr error;
};

// The process's helper calls. Never destroyed: a helper may still count
// itself out while the process ends around it.
struct Helpers {
  std::mutex mutex;  // guards running and abandoned
  std::condition_variable changed;
  std::size_t running = 0;
  std::size_t abandoned = 0;
};

Helpers& TheHelpers() {
  static Helpers* const helpers = new Helpers;
  return *helpers;
}

void HelperBody(std::shared_ptr<HelperCall> call) {
  std::exception_ptr error;
  try {
    call->work(call->abandon);
  } catch (...) {
    error = std::current_exception();
  }
  call->work = nullptr;
  // MPFR keeps its constants per thread; this thread ends here.
  mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  bool abandoned = false;
  {
    std::lock_guard lock(call->mutex);
    call->error = error;
    call->done = true;
    abandoned = call->abandoned;
    call->ended.notify_all();
  }
  // The record goes before the count: once counted out, this thread touches
  // nothing that a waiter for the count may tear down.
  error = nullptr;
  call.reset();
  Helpers& helpers = TheHelpers();
  std::lock_guard lock(helpers.mutex);
  --helpers.running;
  if (abandoned) --helpers.abandoned;
  helpers.changed.notify_all();
}

// Counts a new helper in once fewer than the cap of abandoned calls still
// compute; false when a stop was asked meanwhile.
bool ReserveHelper(const StopRequested& stopRequested) {
  Helpers& helpers = TheHelpers();
  for (;;) {
    {
      std::unique_lock lock(helpers.mutex);
      if (helpers.changed.wait_for(lock, kStopPollInterval,
                                   [&helpers] { return helpers.abandoned < kMaxAbandonedHelperCalls; })) {
        ++helpers.running;
        return true;
      }
    }
    if (stopRequested && stopRequested()) return false;
  }
}

void ReleaseReservation() {
  Helpers& helpers = TheHelpers();
  std::lock_guard lock(helpers.mutex);
  --helpers.running;
  helpers.changed.notify_all();
}

}  // namespace

bool RunOnHelper(std::function<void(const AbandonFlag&)> work, const StopRequested& stopRequested) {
  if (stopRequested && stopRequested()) return false;
  if (!ReserveHelper(stopRequested)) return false;
  auto call = std::make_shared<HelperCall>();
  call->work = std::move(work);
  try {
    std::thread([helperCall = call]() mutable { HelperBody(std::move(helperCall)); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the caller computes, and answers a stop after.
    ReleaseReservation();
    call->work(call->abandon);
    return true;
  }
  std::unique_lock lock(call->mutex);
  while (!call->ended.wait_for(lock, kStopPollInterval, [&call] { return call->done; })) {
    // The stop question may park a paused run: the helper must be able to end meanwhile.
    lock.unlock();
    const bool stop = stopRequested && stopRequested();
    lock.lock();
    if (stop && !call->done) {
      call->abandoned = true;
      call->abandon.Set();
      Helpers& helpers = TheHelpers();
      std::lock_guard count(helpers.mutex);
      ++helpers.abandoned;
      return false;
    }
  }
  if (call->error) std::rethrow_exception(call->error);
  return true;
}

std::size_t RunningHelperCalls() {
  Helpers& helpers = TheHelpers();
  std::lock_guard lock(helpers.mutex);
  return helpers.running;
}

std::size_t AbandonedHelperCalls() {
  Helpers& helpers = TheHelpers();
  std::lock_guard lock(helpers.mutex);
  return helpers.abandoned;
}

bool WaitForHelperCalls(std::chrono::milliseconds timeout) {
  Helpers& helpers = TheHelpers();
  std::unique_lock lock(helpers.mutex);
  return helpers.changed.wait_for(lock, timeout, [&helpers] { return helpers.running == 0; });
}

}  // namespace orbenta::kernel
