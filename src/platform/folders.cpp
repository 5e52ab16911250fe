#include "platform/folders.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <system_error>

namespace orbenta::platform {
namespace {

constexpr const char* kProductFolder = "Orbenta";

// `folder` with the relative `name` below it, as text: a path made of it is parsed once, where each
// appending to a path parses it again.
std::string Below(std::string folder, std::string_view name) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  folder.append(name);
  return folder;
}

std::string HomeFolder() {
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
  return std::filesystem::temp_directory_path().string();
}

// The product's folder below the XDG folder of `variable`, as text. The XDG rule: a variable that is
// unset, empty or relative is ignored.
std::string XdgProductFolder(const char* variable, const char* homeRelativeDefault) {
  const char* value = ::getenv(variable);
  std::string folder = value != nullptr && value[0] == '/' ? value : Below(HomeFolder(), homeRelativeDefault);
  return Below(std::move(folder), kProductFolder);
}

}  // namespace

std::filesystem::path ExecutablePath() {
  // Read once: the start-up asks for it several times, and the program's folder stays the one it
  // started from. The link is read straight, without asking for its status first. A path as long
  // as the system's limit names nothing the system could open.
  static const std::filesystem::path path = [] {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::filesystem::path();
    return std::filesystem::path(std::string(target, static_cast<std::size_t>(length)));
  }();
  return path;
}

std::filesystem::path ProgramFolder() {
  // The executable's folder is taken apart once; without one the current folder is asked each time.
  static const std::filesystem::path folder = ExecutablePath().parent_path();
  if (folder.empty()) {
    std::error_code error;
    return std::filesystem::current_path(error);
  }
  return folder;
}

std::filesystem::path PathBelow(const std::filesystem::path& folder, std::initializer_list<std::string_view> names) {
  std::string text = folder.native();
  for (const std::string_view name : names) text = Below(std::move(text), name);
  return std::filesystem::path(std::move(text));
}

std::filesystem::path DataFolderNamed() { return std::filesystem::path(XdgProductFolder("XDG_DATA_HOME", ".local/share")); }

std::filesystem::path DataFolder() {
  std::filesystem::path folder = DataFolderNamed();
  std::error_code ignored;  // a folder that cannot be made shows up as a failing file access later
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::filesystem::path ConfigFolder() { return std::filesystem::path(XdgProductFolder("XDG_CONFIG_HOME", ".config")); }

std::filesystem::path ConfigFile(std::string_view name) {
  return std::filesystem::path(Below(XdgProductFolder("XDG_CONFIG_HOME", ".config"), name));
}

}  // namespace orbenta::platform
