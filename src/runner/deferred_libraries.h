#pragma once

// Libraries that orbenta-run opens on the first call of one of their
// functions, through stubs written at build time
// (tools/deferred_library_stubs.py): the tables the stubs' generator writes
// for one group of libraries, and their opening.

#include <functional>
#include <vector>

#define ORBENTA_HIDDEN __attribute__((visibility("hidden")))

namespace orbenta {

// One group's tables, as the generator writes them (PREFIX_tables).
struct DeferredLibraries {
  unsigned symbolCount;
  unsigned libraryCount;
  const unsigned char* symbolLibrary;  // the library of each symbol, by its place in libraryNames
  const char* symbolNames;             // each ended by a zero byte
  const char* libraryNames;            // each ended by a zero byte
  void** slots;                        // where each stub jumps
};

// Opens the group's libraries and finds every function; `beforePublishing`
// (when given) then sees the opened libraries, and only then are the slots
// filled, so that no call gets through before it has run. A library or a
// function that cannot be found ends the program with the reason, which names
// a library as a `kind` ("number library").
void OpenDeferredLibraries(const DeferredLibraries& group, const char* kind,
                           const std::function<void(const std::vector<void*>& libraries)>& beforePublishing);

// The address of `name` in library number `library` of those opened; ends the
// program with the reason when it has none.
void* DeferredLibrarySymbol(const std::vector<void*>& libraries, std::size_t library, const char* name);

// The address slot `index` of the group holds once the group is open.
void* DeferredSlot(const DeferredLibraries& group, unsigned index);

}  // namespace orbenta
