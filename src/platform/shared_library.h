#pragma once

#include <string>

namespace orbenta::platform {

// A shared library opened while the program runs, by its file name as the
// system's loader finds it (a soname such as "libgmp.so.10"); never closed.
// Null when it cannot be opened, with the loader's reason in `reason`.
void* OpenSharedLibrary(const char* name, std::string* reason);

// The address of a symbol of an opened library or of the libraries it
// needs; null when none of them defines it, with the loader's reason.
void* SharedLibrarySymbol(void* library, const char* name, std::string* reason);

}  // namespace orbenta::platform
