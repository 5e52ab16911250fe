// The number kernels' libraries (GMP, MPFR) are opened on the first call of
// one of their functions, not by the loader at every start: a script that
// computes no long number never pays for loading and relocating them.
//
// The program calls them through stubs written at build time
// (tools/deferred_library_stubs.py). The first call of any stub opens the
// libraries, finds every function the program uses, installs the memory
// functions the program gave GMP meanwhile, and only then lets a call
// through, on any thread.

#include <cstddef>
#include <mutex>
#include <vector>

#include "runner/deferred_libraries.h"

extern "C" {
// Written by the stubs' generator.
ORBENTA_HIDDEN extern const orbenta::DeferredLibraries orbenta_deferred_tables;
ORBENTA_HIDDEN void* orbenta_deferred_resolve(unsigned index);

using GmpAllocate = void* (*)(std::size_t);
using GmpReallocate = void* (*)(void*, std::size_t, std::size_t);
using GmpRelease = void (*)(void*, std::size_t);
ORBENTA_HIDDEN void __gmp_set_memory_functions(GmpAllocate allocate, GmpReallocate reallocate, GmpRelease release);
}

namespace orbenta {
namespace {

// The memory functions GMP is to use: the last ones given, handed on once the library is open.
struct MemoryFunctions {
  std::mutex mutex;
  bool given = false;
  GmpAllocate allocate = nullptr;
  GmpReallocate reallocate = nullptr;
  GmpRelease release = nullptr;
  void (*install)(GmpAllocate, GmpReallocate, GmpRelease) = nullptr;  // GMP's own, once open
};

MemoryFunctions& Memory() {
  static MemoryFunctions memory;
  return memory;
}

void OpenLibraries() {
  OpenDeferredLibraries(orbenta_deferred_tables, "number library", [](const std::vector<void*>& libraries) {
    MemoryFunctions& memory = Memory();
    std::lock_guard lock(memory.mutex);
    // GMP is the first library: the others are built on it.
    memory.install = reinterpret_cast<decltype(memory.install)>(
        DeferredLibrarySymbol(libraries, 0, "__gmp_set_memory_functions"));
    if (memory.given) memory.install(memory.allocate, memory.reallocate, memory.release);
  });
}

}  // namespace
}  // namespace orbenta

void* orbenta_deferred_resolve(unsigned index) {
  static std::once_flag opened;
  std::call_once(opened, orbenta::OpenLibraries);
  return orbenta::DeferredSlot(orbenta_deferred_tables, index);
}

// Taken at the start, before any number needs GMP: kept until the library is open.
void __gmp_set_memory_functions(GmpAllocate allocate, GmpReallocate reallocate, GmpRelease release) {
  orbenta::MemoryFunctions& memory = orbenta::Memory();
  std::lock_guard lock(memory.mutex);
  memory.given = true;
  memory.allocate = allocate;
  memory.reallocate = reallocate;
  memory.release = release;
  if (memory.install != nullptr) memory.install(allocate, reallocate, release);
}
