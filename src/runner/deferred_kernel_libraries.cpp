// The number kernels' libraries (GMP, MPFR) are opened on the first call of
// one of their functions, not by the loader at every start: a script that
// computes no long number never pays for loading and relocating them.
//
// The program calls them through stubs written at build time
// (tools/deferred_library_stubs.py). The first call of any stub opens the
// libraries, finds every function the program uses, installs the memory
// functions the program gave GMP meanwhile, and only then lets a call
// through, on any thread.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process_end.h"
#include "platform/shared_library.h"

#define ORBENTA_HIDDEN __attribute__((visibility("hidden")))

extern "C" {
// Written by the stubs' generator.
ORBENTA_HIDDEN extern const unsigned orbenta_deferred_symbol_count;
ORBENTA_HIDDEN extern const unsigned orbenta_deferred_library_count;
ORBENTA_HIDDEN extern const unsigned char orbenta_deferred_symbol_library[];
ORBENTA_HIDDEN extern const char orbenta_deferred_symbol_names[];
ORBENTA_HIDDEN extern const char orbenta_deferred_library_names[];
ORBENTA_HIDDEN extern void* orbenta_deferred_slots[];

ORBENTA_HIDDEN void* orbenta_resolve_deferred_symbol(unsigned index);

using GmpAllocate = void* (*)(std::size_t);
using GmpReallocate = void* (*)(void*, std::size_t, std::size_t);
using GmpRelease = void (*)(void*, std::size_t);
ORBENTA_HIDDEN void __gmp_set_memory_functions(GmpAllocate allocate, GmpReallocate reallocate, GmpRelease release);
}

namespace orbenta {
namespace {

constexpr int kExitCouldNotRun = 2;  // as orbenta-run's own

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

[[noreturn]] void CannotLoad(const std::string& what, const std::string& reason) {
  const std::string line = "orbenta-run: " + what + " cannot be loaded: " + reason + "\n";
  platform::EndProcessNow(line.data(), line.size(), kExitCouldNotRun);
}

// Name number `index` of a list of names each ended by a zero byte.
std::vector<const char*> SplitNames(const char* names, unsigned count) {
  std::vector<const char*> split;
  split.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    split.push_back(names);
    names += std::strlen(names) + 1;
  }
  return split;
}

void* FindSymbol(const std::vector<void*>& libraries, std::size_t library, const char* name) {
  std::string reason;
  if (void* address = platform::SharedLibrarySymbol(libraries[library], name, &reason)) return address;
  CannotLoad(std::string("the function ") + name, reason);
}

void OpenLibraries() {
  const std::vector<const char*> libraryNames =
      SplitNames(orbenta_deferred_library_names, orbenta_deferred_library_count);
  std::vector<void*> libraries;
  for (const char* name : libraryNames) {
    std::string reason;
    void* library = platform::OpenSharedLibrary(name, &reason);
    if (library == nullptr) CannotLoad(std::string("the number library ") + name, reason);
    libraries.push_back(library);
  }
  const std::vector<const char*> names = SplitNames(orbenta_deferred_symbol_names, orbenta_deferred_symbol_count);
  std::vector<void*> addresses(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    addresses[i] = FindSymbol(libraries, orbenta_deferred_symbol_library[i], names[i]);
  }
  {
    MemoryFunctions& memory = Memory();
    std::lock_guard lock(memory.mutex);
    // GMP is the first library: the others are built on it.
    memory.install = reinterpret_cast<decltype(memory.install)>(
        FindSymbol(libraries, 0, "__gmp_set_memory_functions"));
    if (memory.given) memory.install(memory.allocate, memory.reallocate, memory.release);
  }
  // Published last: a call that finds its function's address runs with the memory functions in place.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    std::atomic_ref<void*>(orbenta_deferred_slots[i]).store(addresses[i], std::memory_order_release);
  }
}

}  // namespace
}  // namespace orbenta

void* orbenta_resolve_deferred_symbol(unsigned index) {
  static std::once_flag opened;
  std::call_once(opened, orbenta::OpenLibraries);
  return std::atomic_ref<void*>(orbenta_deferred_slots[index]).load(std::memory_order_acquire);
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
