#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbenta {

// File helpers. ANSI paths are engine text in the ANSI code page, wide paths
// UTF-16; both are turned into the file system's names here. Read and write
// failures show a box titled "Error Opening file" with the error icon.

inline constexpr std::string_view kFileErrorCaption = "Error Opening file";
inline constexpr std::string_view kFileNotFoundText = "File not found";
inline constexpr std::string_view kFileNotOpenedText = "File not opened: invalid handle";
inline constexpr std::string_view kFileNotReadText = "File not opened: file no read";

// The file system path of an ANSI or a wide path text.
std::filesystem::path AnsiPathToFileSystem(std::string_view path);
std::filesystem::path WidePathToFileSystem(std::u16string_view path);

// Whether a file or folder exists at the path.
bool FileExists(std::u16string_view path);
bool FileExistsAnsi(std::string_view path);
bool FileExistsString(const std::u16string& path);

// Size in bytes; 0 when it cannot be read.
int64_t GetFileLength(std::string_view path);
// Size in bytes; -1 after a diagnostic on standard error when it cannot be read.
int64_t GetFileLengthWide(std::u16string_view path);

// The whole file, unconverted. A missing file shows "File not found", one
// that cannot be opened "File not opened: invalid handle", a read error "File
// not opened: file no read"; each then gives nullopt. An empty file is an
// empty text.
std::optional<std::string> ReadWholeFile(std::string_view path);
// As ReadWholeFile; `size` receives the number of bytes read (0 after a failure).
std::optional<std::string> ReadWholeFileWithSize(std::string_view path, int64_t& size);

// Replaces the file's contents with `data` (creating it); 1 on success, 0
// after a box: "File not opened: invalid handle" when it cannot be opened,
// "File not opened: file no read" when the bytes could not all be written.
// Writing no bytes empties the file and succeeds.
int32_t WriteWholeFile(std::string_view path, std::string_view data);

// Appends the text and CR LF, creating the file when missing.
bool AppendLineToFile(std::string_view text, std::string_view path);

// The program's folder, without a trailing separator.
std::u16string GetProgramFolder();

// The part of the path after its last "/" (trailing "/" ignored). The
// caller's text is replaced by that part, which is also returned.
std::string ExtractFileName(std::string& path);

// The part after the last "."; the whole text when it has none.
std::string GetFileExtension(std::string_view path);
// The part after the last "."; nullopt when the path has none.
std::optional<std::u16string> GetFileExtensionW(std::u16string_view path);
// The part after the last "."; empty when the path has none.
std::u16string GetFileExtensionString(const std::u16string& path);

}  // namespace orbenta
