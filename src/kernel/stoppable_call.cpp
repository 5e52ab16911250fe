#include "kernel/stoppable_call.h"

#include <mpfr.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace orbenta::kernel {

namespace {

// One call shared by its caller and its helper; whichever leaves last frees it.
struct HelperCall {
  std::function<void(const AbandonFlag&)> work;
  AbandonFlag abandon;
  std::mutex mutex;  // guards done and error
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr error;
};

// The count of running helpers, guarded by its mutex.
std::mutex helpersMutex;
std::condition_variable helpersEnded;
size_t helpers = 0;

void HelperBody(const std::shared_ptr<HelperCall>& call) {
  std::exception_ptr error;
  try {
    call->work(call->abandon);
  } catch (...) {
    error = std::current_exception();
  }
  call->work = nullptr;
  // MPFR keeps its constants per thread; this thread ends here.
  mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  {
    std::lock_guard lock(call->mutex);
    call->error = error;
    call->done = true;
  }
  call->ended.notify_all();
  {
    std::lock_guard lock(helpersMutex);
    --helpers;
  }
  helpersEnded.notify_all();
}

}  // namespace

bool RunOnHelper(std::function<void(const AbandonFlag&)> work, const StopRequested& stopRequested) {
  if (stopRequested && stopRequested()) return false;
  auto call = std::make_shared<HelperCall>();
  call->work = std::move(work);
  {
    std::lock_guard lock(helpersMutex);
    ++helpers;
  }
  try {
    std::thread([call] { HelperBody(call); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the caller computes, and answers a stop after.
    {
      std::lock_guard lock(helpersMutex);
      --helpers;
    }
    call->work(call->abandon);
    return true;
  }
  std::unique_lock lock(call->mutex);
  while (!call->done) {
    if (stopRequested && stopRequested()) {
      call->abandon.Set();
      return false;
    }
    call->ended.wait_for(lock, kStopPollInterval);
  }
  if (call->error) std::rethrow_exception(call->error);
  return true;
}

size_t RunningHelperCalls() {
  std::lock_guard lock(helpersMutex);
  return helpers;
}

bool WaitForHelperCalls(std::chrono::milliseconds timeout) {
  std::unique_lock lock(helpersMutex);
  return helpersEnded.wait_for(lock, timeout, [] { return helpers == 0; });
}

}  // namespace orbenta::kernel
