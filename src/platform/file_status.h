#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace orbenta::platform {

// Whether something exists at the path (a file, a folder, a device).
bool PathExists(const std::filesystem::path& path);

// The size of what the path names, following links; none, with the system's
// error number in `error`, when it cannot be asked.
std::optional<int64_t> SizeAt(const std::filesystem::path& path, int& error);

// The size of the open stream's file when it is a regular file of some bytes;
// none for a device, a pipe or an empty file, whose end its size does not tell.
std::optional<int64_t> RegularFileSize(std::FILE* stream);

// Drops what the stream holds in its buffer and has not handed to the system
// (after a failed write, so that a later flush does not try it again).
void DiscardBufferedBytes(std::FILE* stream);

}  // namespace orbenta::platform
