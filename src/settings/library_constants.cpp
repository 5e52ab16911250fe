#include "settings/library_constants.h"

#include <mutex>
#include <utility>

namespace orbenta {

namespace {

std::mutex constantsMutex;  // guards installed; held only to copy or swap the pointer
std::shared_ptr<LibraryConstants> installed;

}  // namespace

std::shared_ptr<LibraryConstants> InstallLibraryConstants(std::shared_ptr<LibraryConstants> constants) {
  std::lock_guard lock(constantsMutex);
  installed.swap(constants);
  return constants;
}

std::shared_ptr<LibraryConstants> InstalledLibraryConstants() {
  std::lock_guard lock(constantsMutex);
  return installed;
}

}  // namespace orbenta
