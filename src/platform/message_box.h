#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orbenta::platform {

// Button sets of a message box, in the order of the classic box styles.
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

enum class MessageIcon { None, Error, Question, Warning, Information };

// The answer of a box; the numbers are the classic button ids (IDOK = 1 ...).
enum class MessageAnswer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// One message box as the engine asks for it. Texts are UTF-8.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  int defaultButton = 0;  // 0-based position in the button set
};

// Whoever shows boxes: the desktop program (on its GUI thread), the console
// runner, or a test. Show may be called from any thread at the same time; a
// box asked for on a non-GUI thread blocks only that thread.
class MessageBoxHandler {
 public:
  virtual ~MessageBoxHandler() = default;
  virtual MessageAnswer Show(const MessageBoxRequest& request) = 0;
};

// Prints "caption: text" to standard error and answers the default button.
class ConsoleMessageBoxHandler : public MessageBoxHandler {
 public:
  MessageAnswer Show(const MessageBoxRequest& request) override;
};

// The answer that pressing the box's default button gives.
MessageAnswer DefaultAnswer(MessageButtons buttons, int defaultButton);

// Installs the handler that ShowMessageBox uses and returns the previous one.
// Null restores the console handler. Thread-safe: a box being shown keeps the
// handler it started with alive until it returns.
std::shared_ptr<MessageBoxHandler> InstallMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler);

// Shows the box through the installed handler. On a thread with a failure
// capture in place (failure_capture.h) a box with only an OK button is not
// shown: its text fails the captured computation and the answer is OK.
MessageAnswer ShowMessageBox(const MessageBoxRequest& request);
MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                             MessageButtons buttons = MessageButtons::Ok, MessageIcon icon = MessageIcon::None,
                             int defaultButton = 0);

// Installs a handler for the life of the object and restores the previous one.
class ScopedMessageBoxHandler {
 public:
  explicit ScopedMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler)
      : previous_(InstallMessageBoxHandler(std::move(handler))) {}
  ~ScopedMessageBoxHandler() { InstallMessageBoxHandler(std::move(previous_)); }
  ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
  ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

 private:
  std::shared_ptr<MessageBoxHandler> previous_;
};

}  // namespace orbenta::platform
