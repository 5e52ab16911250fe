#pragma once

#include <cstddef>

namespace orbenta::platform {

// Writes bytes to standard error straight, without the C library's buffers or
// allocation; safe in a signal handler and when memory has run out.
void WriteStandardError(const char* text, std::size_t length);

// Writes a line to standard error and ends the process at once with the status,
// running no exit handlers and no destructors; safe in a signal handler.
[[noreturn]] void EndProcessNow(const char* line, std::size_t length, int status);

// Calls the handler on the process's first interrupt (Ctrl+C, SIGINT); a second
// one then ends the process the system's way.
void OnFirstInterrupt(void (*handler)());

}  // namespace orbenta::platform
