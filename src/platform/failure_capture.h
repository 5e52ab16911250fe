#pragma once

// The failures of one computation that a thread keeps to itself. A thread
// that computes for an owner of its own (a graph window's plotting thread
// evaluating one sample of a formula) puts a FailureCapture in place around
// the computation. Meanwhile the engine's reports made on that thread go to
// the capture instead of the script's report, its error list or the screen:
// a calculation error, a script error line and a box that only reports (one
// OK button) mark the computation failed and keep their text. A failed
// computation ends the way a stopped one does (the run control's polls on
// that thread answer it), and the script's run goes on.

#include <string>
#include <string_view>

namespace orbenta::platform {

class FailureCapture {
 public:
  // Marks the computation failed; the first text that is not empty is kept.
  void Fail(std::string_view text);
  bool Failed() const noexcept { return failed_; }
  // The first text given, or empty.
  const std::string& Text() const noexcept { return text_; }
  // Ready for the next computation.
  void Clear() noexcept;

 private:
  bool failed_ = false;  // read only by the capturing thread
  std::string text_;
};

namespace failure_detail {
extern constinit thread_local FailureCapture* tCapture;
}  // namespace failure_detail

// The capture in place on the calling thread, or null.
inline FailureCapture* ThreadFailureCapture() noexcept { return failure_detail::tCapture; }

// Puts `capture` in place on the calling thread for the life of the object;
// the capture outlives it. Scopes nest: the previous capture returns.
class ScopedFailureCapture {
 public:
  explicit ScopedFailureCapture(FailureCapture& capture) noexcept : previous_(failure_detail::tCapture) {
    failure_detail::tCapture = &capture;
  }
  ~ScopedFailureCapture() { failure_detail::tCapture = previous_; }
  ScopedFailureCapture(const ScopedFailureCapture&) = delete;
  ScopedFailureCapture& operator=(const ScopedFailureCapture&) = delete;

 private:
  FailureCapture* previous_;
};

}  // namespace orbenta::platform
