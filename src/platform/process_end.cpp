/*
 * Ends the process on request and takes SIGINT through either a one-shot handler or a wait.
 * InterruptWait blocks SIGINT on the making thread, so that it stays pending and can be read from
 * a signal descriptor, while an event descriptor carries Wake from other threads; one poll watches
 * both. Blocking and unblocking use the same set from HandledSignals.
 */
#include "platform/process_end.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace orbenta::platform {
namespace {

using InterruptHandler = void (*)();
constinit InterruptHandler gInterruptHandler = nullptr;

extern "C" void CallInterruptHandler(int) { gInterruptHandler(); }

}  // namespace

void WriteStandardError(const char* text, std::size_t length) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
}

void EndProcessNow(const char* line, std::size_t length, int status) {
  WriteStandardError(line, length);
  ::_exit(status);
}

sigset_t HandledSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  return signals;
}

InterruptWait::InterruptWait() {
  const sigset_t interrupt = HandledSignals();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &interrupt, &before);
  // A thread that had SIGINT blocked already keeps it blocked after Release: only what was blocked
  // here is undone.
  holding_ = sigismember(&before, SIGINT) != 1;
  interrupts_ = ::signalfd(-1, &interrupt, SFD_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
}

InterruptWait::~InterruptWait() {
  Release();
  if (interrupts_ >= 0) ::close(interrupts_);
  if (wake_ >= 0) ::close(wake_);
}

InterruptWait::Outcome InterruptWait::Wait(int milliseconds) {
  pollfd watched[2] = {{interrupts_, POLLIN, 0}, {wake_, POLLIN, 0}};
  // Without its descriptors the wait only waits out its time.
  const nfds_t count = interrupts_ >= 0 && wake_ >= 0 ? 2 : 0;
  int ready = 0;
  do {
    ready = ::poll(watched, count, milliseconds);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return Outcome::kTimedOut;
  if ((watched[0].revents & POLLIN) != 0) {
    signalfd_siginfo taken{};
    if (::read(interrupts_, &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
      // Reading the signal from the descriptor runs no handler, so SA_RESETHAND has not acted; the
      // default action is put back by hand.
      struct sigaction system {};
      system.sa_handler = SIG_DFL;
      sigemptyset(&system.sa_mask);
      sigaction(SIGINT, &system, nullptr);
      return Outcome::kInterrupted;
    }
  }
  // The event count is not read back, so after one Wake later waits return kWoken too, unless an
  // interrupt is found first.
  if ((watched[1].revents & POLLIN) != 0) return Outcome::kWoken;
  return Outcome::kTimedOut;
}

void InterruptWait::Wake() noexcept {
  const uint64_t one = 1;
  if (wake_ >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }
}

void InterruptWait::Release() noexcept {
  if (!holding_) return;
  holding_ = false;
  const sigset_t interrupt = HandledSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

void OnFirstInterrupt(void (*handler)()) {
  // Set before sigaction, because CallInterruptHandler calls it unchecked and a signal may come as
  // soon as that is installed.
  gInterruptHandler = handler;
  struct sigaction action {};
  action.sa_handler = CallInterruptHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace orbenta::platform
