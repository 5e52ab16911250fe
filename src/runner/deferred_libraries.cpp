/*
 * Opens a group of shared libraries at run time and fills a table of slots with their functions'
 * addresses. OpenDeferredLibraries opens every library, looks up every symbol, runs the caller's
 * hook and only then stores the addresses that DeferredSlot reads. A library or symbol that cannot
 * be found ends the process with a message, so callers have no failure to handle.
 */
#include "runner/deferred_libraries.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/process_end.h"
#include "platform/shared_library.h"

namespace orbenta {
namespace {

constexpr int kExitCouldNotRun = 2;  // as orbenta-run's own

[[noreturn]] void CannotLoad(const std::string& what, const std::string& reason) {
  const std::string line = "orbenta-run: " + what + " cannot be loaded: " + reason + "\n";
  platform::EndProcessNow(line.data(), line.size(), kExitCouldNotRun);
}

// The names of a list of names each ended by a zero byte.
std::vector<const char*> SplitNames(const char* names, unsigned count) {
  std::vector<const char*> split;
  split.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    split.push_back(names);
    // Steps over the name and its zero byte: after "ab" at offset 0 the next name starts at offset
    // 3. The pointers refer into the given text, which must outlive them.
    names += std::strlen(names) + 1;
  }
  return split;
}

}  // namespace

void* DeferredLibrarySymbol(const std::vector<void*>& libraries, std::size_t library, const char* name) {
  std::string reason;
  if (void* address = platform::SharedLibrarySymbol(libraries[library], name, &reason)) return address;
  CannotLoad(std::string("the function ") + name, reason);
}

void OpenDeferredLibraries(const DeferredLibraries& group, const char* kind,
                           const std::function<void(const std::vector<void*>& libraries)>& beforePublishing) {
  std::vector<void*> libraries;
  for (const char* name : SplitNames(group.libraryNames, group.libraryCount)) {
    std::string reason;
    void* library = platform::OpenSharedLibrary(name, &reason);
    if (library == nullptr) CannotLoad(std::string("the ") + kind + " " + name, reason);
    libraries.push_back(library);
  }
  const std::vector<const char*> names = SplitNames(group.symbolNames, group.symbolCount);
  std::vector<void*> addresses(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // symbolLibrary[i] is a position in libraries, which therefore must keep the order of the
    // group's names.
    addresses[i] = DeferredLibrarySymbol(libraries, group.symbolLibrary[i], names[i]);
  }
  if (beforePublishing) beforePublishing(libraries);
  // Published last: a call that finds its function's address runs with what came before in place.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    // The release store pairs with the acquire load in DeferredSlot: a thread that sees an address
    // also sees what the hook wrote before it.
    std::atomic_ref<void*>(group.slots[i]).store(addresses[i], std::memory_order_release);
  }
}

void* DeferredSlot(const DeferredLibraries& group, unsigned index) {
  return std::atomic_ref<void*>(group.slots[index]).load(std::memory_order_acquire);
}

}  // namespace orbenta
