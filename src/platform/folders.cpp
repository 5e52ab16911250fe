#include "platform/folders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace orbenta::platform {
namespace {

constexpr const char* kProductFolder = "Orbenta";

std::filesystem::path HomeFolder() {
  if (const char* home = ::getenv("HOME"); home != nullptr && home[0] == '/') {
    return home;
  }
  // No usable HOME: ask the password database, as a login shell would.
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return std::filesystem::temp_directory_path();
}

// The XDG rule: a variable that is unset, empty or relative is ignored.
std::filesystem::path XdgFolder(const char* variable, const char* homeRelativeDefault) {
  if (const char* value = ::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  return HomeFolder() / homeRelativeDefault;
}

}  // namespace

std::filesystem::path ExecutablePath() {
  // Read once: the start-up asks for it several times, two system calls each, and the program's
  // folder stays the one it started from.
  static const std::filesystem::path path = [] {
    std::error_code error;
    std::filesystem::path read = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : read;
  }();
  return path;
}

std::filesystem::path ProgramFolder() {
  std::filesystem::path executable = ExecutablePath();
  if (executable.empty()) {
    std::error_code error;
    return std::filesystem::current_path(error);
  }
  return executable.parent_path();
}

std::filesystem::path DataFolder() {
  std::filesystem::path folder = XdgFolder("XDG_DATA_HOME", ".local/share") / kProductFolder;
  std::error_code ignored;  // a folder that cannot be made shows up as a failing file access later
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::filesystem::path ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config") / kProductFolder; }

}  // namespace orbenta::platform
