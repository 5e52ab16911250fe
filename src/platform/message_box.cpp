#include "platform/message_box.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/failure_capture.h"

namespace orbenta::platform {
namespace {

std::vector<MessageAnswer> ButtonAnswers(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return {MessageAnswer::Ok};
    case MessageButtons::OkCancel: return {MessageAnswer::Ok, MessageAnswer::Cancel};
    case MessageButtons::AbortRetryIgnore:
      return {MessageAnswer::Abort, MessageAnswer::Retry, MessageAnswer::Ignore};
    case MessageButtons::YesNoCancel: return {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    case MessageButtons::YesNo: return {MessageAnswer::Yes, MessageAnswer::No};
    case MessageButtons::RetryCancel: return {MessageAnswer::Retry, MessageAnswer::Cancel};
  }
  return {MessageAnswer::Ok};
}

// Guards `installed`; held only to copy or swap the pointer, never while a box is shown.
std::mutex handlerMutex;
std::shared_ptr<MessageBoxHandler> installed;  // null: the console handler

std::shared_ptr<MessageBoxHandler> ConsoleHandler() {
  static const auto console = std::make_shared<ConsoleMessageBoxHandler>();
  return console;
}

}  // namespace

MessageAnswer DefaultAnswer(MessageButtons buttons, int defaultButton) {
  const std::vector<MessageAnswer> answers = ButtonAnswers(buttons);
  if (defaultButton < 0 || static_cast<size_t>(defaultButton) >= answers.size()) {
    return answers.front();  // an out-of-range default falls back to the first button, as a box does
  }
  return answers[static_cast<size_t>(defaultButton)];
}

MessageAnswer ConsoleMessageBoxHandler::Show(const MessageBoxRequest& request) {
  static std::mutex stderrMutex;  // keeps the boxes of different threads on separate lines
  {
    std::lock_guard lock(stderrMutex);
    // A text that begins with its caption ("Calculation error: ...") is not
    // preceded by it a second time.
    const std::string lead = request.caption + ": ";
    if (request.text.starts_with(lead)) {
      std::fprintf(stderr, "%s\n", request.text.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    }
    std::fflush(stderr);
  }
  return DefaultAnswer(request.buttons, request.defaultButton);
}

std::shared_ptr<MessageBoxHandler> InstallMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler) {
  std::lock_guard lock(handlerMutex);
  installed.swap(handler);
  return handler;
}

MessageAnswer ShowMessageBox(const MessageBoxRequest& request) {
  // A box that only reports a failure of a captured computation is not shown.
  if (request.buttons == MessageButtons::Ok) {
    if (FailureCapture* capture = ThreadFailureCapture()) {
      capture->Fail(request.text);
      return MessageAnswer::Ok;
    }
  }
  std::shared_ptr<MessageBoxHandler> handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = installed;
  }
  if (!handler) {
    handler = ConsoleHandler();
  }
  return handler->Show(request);
}

MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                             MessageIcon icon, int defaultButton) {
  return ShowMessageBox(MessageBoxRequest{std::string(text), std::string(caption), buttons, icon, defaultButton});
}

}  // namespace orbenta::platform
