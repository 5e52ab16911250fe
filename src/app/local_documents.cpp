#include "app/local_documents.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

namespace orbenta::app {
namespace {

// What the desktop may open for these commands: pages and texts, nothing it could run.
constexpr std::array<const char*, 4> kDocumentExtensions = {".html", ".htm", ".txt", ".pdf"};

bool IsDocumentKind(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kDocumentExtensions.begin(), kDocumentExtensions.end(), extension) != kDocumentExtensions.end();
}

// Whether `path` is `folder` itself or lies below it; both already canonical.
bool LiesBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return mismatch.first == folder.end();
}

}  // namespace

std::optional<std::filesystem::path> LocalDocument(const std::filesystem::path& programFolder,
                                                   const std::filesystem::path& name) {
  if (name.empty() || name.is_absolute() || name.has_root_name() || name.has_root_directory()) return std::nullopt;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(programFolder, error);
  if (error) return std::nullopt;
  // Links are followed: what counts is where the file really is.
  const std::filesystem::path document = std::filesystem::weakly_canonical(programFolder / name, error);
  if (error || !LiesBelow(document, folder) || document == folder || !IsDocumentKind(document)) return std::nullopt;
  if (!std::filesystem::is_regular_file(document, error) || error) return std::nullopt;
  return document;
}

}  // namespace orbenta::app
