#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta::platform {

// The value types of the store, numbered as the classic registry numbers them.
enum class RegistryValueType : uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

struct RegistryValue {
  RegistryValueType type = RegistryValueType::String;
  std::string text;            // String and ExpandString: the bytes of the text, without terminator
  std::vector<uint8_t> bytes;  // Binary
  uint32_t dword = 0;          // Dword

  static RegistryValue String(std::string_view text);
  static RegistryValue Dword(uint32_t value);
  static RegistryValue Binary(std::vector<uint8_t> bytes);
};

// A small typed key/value store kept in one XML file: keys nest, a key holds
// named values (the empty name is the key's default value). Key paths use "\"
// between names; names compare without regard to ASCII case. Every call reads
// the file (within a RegistryReadScope, once); every change writes a complete new file beside it and renames it
// over the old one, so a half-written store is never left behind. Calls are
// serialised within the process. Operations that can fail return 0 or an
// errno value (EACCES for a read-only store, ENOENT for a missing key,
// EBADMSG for a store file that cannot be parsed, which is then left as it is).
class RegistryStore {
 public:
  RegistryStore(std::filesystem::path file, bool readOnly);

  // HKEY_CURRENT_USER: $XDG_CONFIG_HOME/Orbenta/registry.xml, writable.
  static RegistryStore CurrentUser();
  // HKEY_LOCAL_MACHINE: Data/machine-registry.xml beside the program, read-only.
  static RegistryStore LocalMachine();
  // Lets tests give the machine store another file; an empty path restores the program's own.
  static void SetLocalMachineFile(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  bool readOnly() const { return readOnly_; }

  bool KeyExists(std::string_view key) const;
  std::optional<RegistryValue> GetValue(std::string_view key, std::string_view name) const;
  // The names of a key's subkeys and values in stored order; nullopt when the key is missing.
  std::optional<std::vector<std::string>> SubKeyNames(std::string_view key) const;
  std::optional<std::vector<std::string>> ValueNames(std::string_view key) const;

  // Creates the key (and its parents) when missing, then sets the value.
  int SetValue(std::string_view key, std::string_view name, const RegistryValue& value) const;
  int CreateKey(std::string_view key) const;
  // Deletes a key without subkeys (EACCES when it has some, as the classic call does).
  int DeleteKey(std::string_view key) const;
  int DeleteValue(std::string_view key, std::string_view name) const;

  // 0 when the file can be read as a store or is missing; EBADMSG when it is damaged (it cannot be
  // parsed, or it is larger than any store), else the system's error.
  int FileState() const;
  // Moves a damaged file aside, to "<file>.damaged-YYYYMMDD-HHMMSS", so that the store starts
  // empty and the damaged one is kept. The new name; none, with the system's error in `error`,
  // when the file cannot be moved.
  std::optional<std::filesystem::path> SetAside(int* error) const;
  // From now on, for every store of this file in the process: changes are kept in memory and no
  // longer written to the file (whose folder cannot be written), starting from what the file
  // holds (nothing when it cannot be read).
  void KeepInMemory() const;
  bool InMemory() const;
  // Writes to the file again; what was kept in memory is dropped.
  void WriteToFileAgain() const;

 private:
  std::filesystem::path file_;
  bool readOnly_;
};

// While one lives, a store file's text is read once and kept for the reading calls, so that a
// start-up that asks for many values reads each file once. A change reads the file afresh and is
// made to what it holds; a change, a setting aside or a keeping in memory of any store drops what
// was kept. Once the last scope ends, every call reads the file again. Scopes may nest.
class RegistryReadScope {
 public:
  RegistryReadScope();
  ~RegistryReadScope();
  RegistryReadScope(const RegistryReadScope&) = delete;
  RegistryReadScope& operator=(const RegistryReadScope&) = delete;
};

// Human-readable text of an error code returned by the store.
std::string RegistryErrorText(int error);

}  // namespace orbenta::platform
