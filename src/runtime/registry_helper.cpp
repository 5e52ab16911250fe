/*
 * Turns a registry root into a platform store and passes reads, writes, deletions and enumerations
 * on to it. The typed reads share Read, which asks the store first and then SystemValue, and check
 * the value's type afterwards; the typed writes share Write. The store is obtained anew in each
 * call and not kept. What stays in a RegistryHelper between calls is its two name lists, which the
 * enumerations extend and do not clear.
 */
#include "runtime/registry_helper.h"

#include <cerrno>

#include "platform/message_box.h"
#include "platform/processor.h"
#include "platform/registry_store.h"
#include "runtime/system_info.h"

namespace orbenta {
namespace {

constexpr std::string_view kProcessorKeyPrefix = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";
constexpr std::string_view kProcessorClockValue = "~MHz";

// A root without a store gives nullopt, which the callers turn into ENOENT when they change
// something and into an empty result or 0 when they read.
std::optional<platform::RegistryStore> StoreOf(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::CurrentUser: return platform::RegistryStore::CurrentUser();
    case RegistryRoot::LocalMachine: return platform::RegistryStore::LocalMachine();
    default: return std::nullopt;
  }
}

// Folds A to Z alone, so the result does not depend on the C locale; any other byte must match
// exactly.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) {
      return false;
    }
  }
  return true;
}

// Values the machine root takes from the running system rather than from its file.
std::optional<platform::RegistryValue> SystemValue(RegistryRoot root, std::string_view subKey,
                                                   std::string_view valueName) {
  // The prefix test and the equal sizes together compare the whole value name without regard to
  // case: "~mhz" passes, while "~MHz2" has the prefix but is one character too long.
  if (root != RegistryRoot::LocalMachine || !StartsWithIgnoringCase(subKey, kProcessorKeyPrefix) ||
      !StartsWithIgnoringCase(valueName, kProcessorClockValue) || valueName.size() != kProcessorClockValue.size()) {
    return std::nullopt;
  }
  // The rest of the key must be digits alone: "0" is answered, an empty rest or "0\x" is not. The
  // number is not checked against the processors present, so "999" gets the same clock as "0".
  const std::string_view index = subKey.substr(kProcessorKeyPrefix.size());
  if (index.empty() || index.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  // The clock the start-up measured, else the system's answer now.
  const uint32_t measured = CpuFrequencyMhz();
  return platform::RegistryValue::Dword(measured != 0 ? measured : platform::ProcessorClockMhz());
}

std::optional<platform::RegistryValue> Read(RegistryRoot root, std::string_view subKey, std::string_view valueName) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  if (!store) {
    return std::nullopt;
  }
  // A stored value wins whatever its type: a "~MHz" stored as text hides the system's clock, and
  // ReadDword then returns 0.
  if (std::optional<platform::RegistryValue> value = store->GetValue(subKey, valueName)) {
    return value;
  }
  return SystemValue(root, subKey, valueName);
}

int32_t Write(RegistryRoot root, std::string_view subKey, std::string_view valueName,
              const platform::RegistryValue& value) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  if (!store) {
    return ENOENT;
  }
  return store->SetValue(subKey, valueName, value);
}

}  // namespace

std::optional<std::string> RegistryHelper::ReadString(RegistryRoot root, std::string_view subKey,
                                                      std::string_view valueName) {
  std::optional<platform::RegistryValue> value = Read(root, subKey, valueName);
  if (!value || (value->type != platform::RegistryValueType::String &&
                 value->type != platform::RegistryValueType::ExpandString)) {
    return std::nullopt;
  }
  // The value is local and about to go, so its text is moved out; a plain return of this member
  // would copy it.
  return std::move(value->text);
}

void RegistryHelper::WriteString(RegistryRoot root, std::string_view subKey, std::string_view valueName,
                                 std::string_view text) {
  const int32_t error = Write(root, subKey, valueName, platform::RegistryValue::String(text));
  // Nothing is returned to the caller, so the box is the only sign that the write failed.
  if (error != 0) {
    platform::ShowMessageBox(RegistryErrorText(error), "Register error", platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
}

uint32_t RegistryHelper::ReadDword(RegistryRoot root, std::string_view subKey, std::string_view valueName) {
  std::optional<platform::RegistryValue> value = Read(root, subKey, valueName);
  // The caller cannot tell a stored 0 from a missing value or one of another type.
  if (!value || value->type != platform::RegistryValueType::Dword) {
    return 0;
  }
  return value->dword;
}

int32_t RegistryHelper::WriteDword(RegistryRoot root, std::string_view subKey, std::string_view valueName,
                                   uint32_t value) {
  return Write(root, subKey, valueName, platform::RegistryValue::Dword(value));
}

std::optional<std::vector<uint8_t>> RegistryHelper::ReadBinary(RegistryRoot root, std::string_view subKey,
                                                               std::string_view valueName) {
  std::optional<platform::RegistryValue> value = Read(root, subKey, valueName);
  if (!value || value->type != platform::RegistryValueType::Binary) {
    return std::nullopt;
  }
  return std::move(value->bytes);
}

int32_t RegistryHelper::WriteBinary(RegistryRoot root, std::string_view subKey, std::string_view valueName,
                                    const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  // With size 0 the data pointer is not looked at, so it may be null and an empty value is
  // written. Null with a larger size ends in EINVAL before the store is reached.
  if (size > 0) {
    if (data == nullptr) {
      return EINVAL;
    }
    bytes.assign(data, data + size);
  }
  return Write(root, subKey, valueName, platform::RegistryValue::Binary(std::move(bytes)));
}

int32_t RegistryHelper::CreateKey(RegistryRoot root, std::string_view subKey) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  return store ? store->CreateKey(subKey) : ENOENT;
}

int32_t RegistryHelper::DeleteKey(RegistryRoot root, std::string_view subKey) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  return store ? store->DeleteKey(subKey) : ENOENT;
}

int32_t RegistryHelper::DeleteValue(RegistryRoot root, std::string_view subKey, std::string_view valueName) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  return store ? store->DeleteValue(subKey, valueName) : ENOENT;
}

int32_t RegistryHelper::EnumKeys(RegistryRoot root, std::string_view subKey) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  // A root without a store and a store that gives no list both end as nullopt here, so one test
  // covers them.
  std::optional<std::vector<std::string>> names = store ? store->SubKeyNames(subKey) : std::nullopt;
  if (!names) {
    return 0;
  }
  // Names are added behind those of earlier calls: two calls on a key with 3 subkeys return 3 each
  // and leave 6 entries. A caller that wants one key's names clears the list first or takes the
  // last ones by the returned count.
  keyNames.insert(keyNames.end(), names->begin(), names->end());
  return static_cast<int32_t>(names->size());
}

int32_t RegistryHelper::EnumValues(RegistryRoot root, std::string_view subKey) {
  std::optional<platform::RegistryStore> store = StoreOf(root);
  std::optional<std::vector<std::string>> names = store ? store->ValueNames(subKey) : std::nullopt;
  // The result 0 also stands for a key that has no values; in both cases valueNames stays as it
  // was.
  if (!names) {
    return 0;
  }
  valueNames.insert(valueNames.end(), names->begin(), names->end());
  return static_cast<int32_t>(names->size());
}

// The platform:: qualifier is needed: without it the call would find this function and recurse.
std::string RegistryErrorText(int32_t error) { return platform::RegistryErrorText(error); }

}  // namespace orbenta
