#include "platform/shared_library.h"

#include <dlfcn.h>

namespace orbenta::platform {

namespace {

void TakeReason(std::string* reason) {
  if (reason == nullptr) return;
  const char* text = dlerror();
  *reason = text != nullptr ? text : "unknown reason";
}

}  // namespace

void* OpenSharedLibrary(const char* name, std::string* reason) {
  // Lazy binding, as the loader binds the libraries a program names; kept
  // local, so that nothing else binds to it by chance.
  void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) TakeReason(reason);
  return library;
}

void* SharedLibrarySymbol(void* library, const char* name, std::string* reason) {
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr) TakeReason(reason);
  return address;
}

}  // namespace orbenta::platform
