#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

// The registry roots. HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE have stores
// (the user's writable one and the read-only machine one); the others have
// none: reads find nothing and writes fail.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;
inline constexpr RegistryRoot HKEY_USERS = RegistryRoot::Users;
inline constexpr RegistryRoot HKEY_CURRENT_CONFIG = RegistryRoot::CurrentConfig;

// Registry access over the registry store. Texts are 8-bit text as the engine
// keeps it. Results of the writing operations are 0 on success, else an error
// code whose text RegistryErrorText gives.
//
// The machine root also answers the processor's clock: the value "~MHz" of
// "HARDWARE\DESCRIPTION\System\CentralProcessor\<n>" is the clock the system
// reports (as UpdateCpuFrequency last measured it, if it did), unless the machine
// store holds that value itself.
class RegistryHelper {
 public:
  // Reads a text value (plain or expandable, not expanded); nullopt when the
  // key or the value is missing or holds another type.
  std::optional<std::string> ReadString(RegistryRoot root, std::string_view subKey, std::string_view valueName);

  // Creates the key when needed and writes the text. A failure shows the
  // error's text in a box titled "Register error" with the error icon.
  void WriteString(RegistryRoot root, std::string_view subKey, std::string_view valueName, std::string_view text);

  // Reads a 32-bit value; 0 when the key or the value is missing or of another type.
  uint32_t ReadDword(RegistryRoot root, std::string_view subKey, std::string_view valueName);
  int32_t WriteDword(RegistryRoot root, std::string_view subKey, std::string_view valueName, uint32_t value);

  std::optional<std::vector<uint8_t>> ReadBinary(RegistryRoot root, std::string_view subKey,
                                                 std::string_view valueName);
  int32_t WriteBinary(RegistryRoot root, std::string_view subKey, std::string_view valueName,
                      const uint8_t* data, size_t size);

  int32_t CreateKey(RegistryRoot root, std::string_view subKey);
  // Deletes a key that has no subkeys.
  int32_t DeleteKey(RegistryRoot root, std::string_view subKey);
  int32_t DeleteValue(RegistryRoot root, std::string_view subKey, std::string_view valueName);

  // Append the names of the key's subkeys / values to keyNames / valueNames
  // and return how many were appended (0 for a missing key).
  int32_t EnumKeys(RegistryRoot root, std::string_view subKey);
  int32_t EnumValues(RegistryRoot root, std::string_view subKey);

  std::vector<std::string> keyNames;
  std::vector<std::string> valueNames;
};

std::string RegistryErrorText(int32_t error);

}  // namespace orbenta
