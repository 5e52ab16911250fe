#pragma once

// The documents that the Help and What's new commands hand to the desktop: only files below the
// program folder, named there by the language file, and only of a document kind (a page or a
// text), so that a language file can never make the program open a program or a file elsewhere.

#include <filesystem>
#include <optional>

namespace orbenta::app {

// The document `name` (a path relative to the program folder) when it is a file of a document kind
// that lies below `programFolder`; nothing otherwise (also for an absolute name, a name that leads
// out of the folder, or a file that does not exist).
std::optional<std::filesystem::path> LocalDocument(const std::filesystem::path& programFolder,
                                                   const std::filesystem::path& name);

}  // namespace orbenta::app
