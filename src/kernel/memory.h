#pragma once

// GMP's memory. GMP's own allocation failure prints a message and aborts the
// process; the kernels' functions instead hand a failed request to an
// out-of-memory handler, which the engine sets to throw its out-of-memory
// exception, so a result too large for memory ends one calculation, not the
// program.

#include <cstddef>

namespace orbenta::kernel {

// Called with the size of the request that could not be served. It must not
// return (it throws); the default throws std::bad_alloc.
using OutOfMemoryHandler = void (*)(std::size_t bytes);

// Makes GMP allocate through the kernels' functions, which call `handler`
// (null: the default) when a request fails. The functions are in place before
// main runs; this sets the handler. Call it before any thread computes.
void InstallMemoryFunctions(OutOfMemoryHandler handler = nullptr);

// Tests make requests fail on purpose: while set, a request of more than
// `bytes` bytes is treated as failed. 0 lifts the limit.
void SetAllocationRefusalAbove(std::size_t bytes);

}  // namespace orbenta::kernel
