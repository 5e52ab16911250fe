#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace orbenta::platform {

// Full path of the running executable (/proc/self/exe), as it was at the first call.
std::filesystem::path ExecutablePath();

// The folder of the running executable; Data/ lies beside it.
std::filesystem::path ProgramFolder();

// `folder` with the names below it, one below the other ({"Data", "pi.txt"}), made as a path in one
// piece: each appending to a path parses the whole path again.
std::filesystem::path PathBelow(const std::filesystem::path& folder, std::initializer_list<std::string_view> names);

// Orbenta's folder for options, recent files and logs: $XDG_DATA_HOME/Orbenta,
// or ~/.local/share/Orbenta when XDG_DATA_HOME is unset or not absolute.
// Created when missing (best effort; a folder that cannot be made is still returned).
std::filesystem::path DataFolder();
// The same folder, named without making it: for a reader that makes it where it finds it missing.
std::filesystem::path DataFolderNamed();

// Orbenta's folder for per-user configuration (the user part of the registry
// store): $XDG_CONFIG_HOME/Orbenta, or ~/.config/Orbenta. Not created here.
std::filesystem::path ConfigFolder();
// The file of that name in ConfigFolder.
std::filesystem::path ConfigFile(std::string_view name);

}  // namespace orbenta::platform
