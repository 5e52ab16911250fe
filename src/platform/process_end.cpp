#include "platform/process_end.h"

#include <signal.h>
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

void OnFirstInterrupt(void (*handler)()) {
  gInterruptHandler = handler;
  struct sigaction action {};
  action.sa_handler = CallInterruptHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace orbenta::platform
