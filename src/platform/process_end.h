#pragma once

#include <signal.h>

#include <cstddef>

namespace orbenta::platform {

// Writes bytes to standard error straight, without the C library's buffers or
// allocation; safe in a signal handler and when memory has run out.
void WriteStandardError(const char* text, std::size_t length);

// Writes a line to standard error and ends the process at once with the status,
// running no exit handlers and no destructors; safe in a signal handler.
[[noreturn]] void EndProcessNow(const char* line, std::size_t length, int status);

// The signals the process takes on one thread, by a wait (InterruptWait) or a
// handler (OnFirstInterrupt): the threads started through the platform layer
// hold them back, so that a thread busy computing never takes one late.
sigset_t HandledSignals();

// Calls the handler on the process's first interrupt (Ctrl+C, SIGINT); a second
// one then ends the process the system's way.
void OnFirstInterrupt(void (*handler)());

// A thread's wait for a wake-up from another thread or an interrupt,
// whichever comes first. From its making until Release (or its end) the
// making thread holds interrupts back, as the threads started through the
// platform layer do, so that the wait takes them as they come: a handler
// may run late (the thread sanitizer defers one that comes while a thread
// starts another) or never (one deferred on a thread that is ending).
class InterruptWait {
 public:
  InterruptWait();
  ~InterruptWait();  // Release
  InterruptWait(const InterruptWait&) = delete;
  InterruptWait& operator=(const InterruptWait&) = delete;

  // Waits up to `milliseconds` (below 0: without a bound) for Wake or an
  // interrupt: kInterrupted when an interrupt came, which is taken (the next
  // one ends the process the system's way once the thread no longer holds
  // them back, as after the handler of OnFirstInterrupt); kWoken once Wake
  // was called; kTimedOut else.
  enum class Outcome { kWoken, kInterrupted, kTimedOut };
  Outcome Wait(int milliseconds);
  // Ends a Wait, now or the next. Any thread, while the wait is alive.
  void Wake() noexcept;
  // The making thread no longer holds interrupts back: one held and not
  // taken goes to the handler now.
  void Release() noexcept;

 private:
  int interrupts_ = -1;  // a signal descriptor of SIGINT
  int wake_ = -1;        // an event descriptor
  bool holding_ = false;
};

}  // namespace orbenta::platform
