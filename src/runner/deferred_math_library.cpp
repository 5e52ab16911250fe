// The C math library is opened on the first call of one of its functions,
// not by the loader at every start: a run that calls none (an empty script)
// never pays for mapping, relocating and resolving it.
//
// The program, the C++ runtime linked into it and the XML reader call it
// through stubs written at build time (tools/deferred_library_stubs.py), as
// they call the number kernels' libraries; the first call opens it and fills
// every slot, on any thread.

#include <mutex>

#include "runner/deferred_libraries.h"

extern "C" {
// Written by the stubs' generator.
ORBENTA_HIDDEN extern const orbenta::DeferredLibraries orbenta_deferred_math_tables;
ORBENTA_HIDDEN void* orbenta_deferred_math_resolve(unsigned index);
}

void* orbenta_deferred_math_resolve(unsigned index) {
  static std::once_flag opened;
  std::call_once(opened, [] {
    orbenta::OpenDeferredLibraries(orbenta_deferred_math_tables, "math library", nullptr);
  });
  return orbenta::DeferredSlot(orbenta_deferred_math_tables, index);
}
