/*
 * Keeps a tree of named keys and typed values in an XML file. Reads and changes take storeMutex,
 * load the store and walk from its root along a path split at backslashes; a change then saves the
 * whole document. An entry in MemoryStores takes the place of its file for both loading and
 * saving. KeptReads holds parsed stores while a RegistryReadScope is open, and changes empty it.
 * Failures come back as errno values, nullopt or false, and a change stops before saving when the
 * store did not load.
 */
#include "platform/registry_store.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"
#include "platform/folders.h"

namespace orbenta::platform {
namespace {

constexpr const char* kRootElement = "registry";
constexpr const char* kKeyElement = "key";
constexpr const char* kValueElement = "value";

// Serialises every store operation of the process (the files are tiny and rarely touched).
std::mutex storeMutex;

// Folds only A to Z, so the bytes of other UTF-8 characters must match exactly and the locale has
// no say.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) {
      return false;
    }
  }
  return true;
}

// Empty parts are dropped, so leading, doubled or trailing backslashes make no difference, and an
// empty path gives no parts, which stands for the root itself. The views point into `path` and
// must not outlive its text.
std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      parts.push_back(path.substr(start, end - start));
    }
    // After the last part `end` is path.size(), so `start` goes one beyond it and the loop ends.
    start = end + 1;
  }
  return parts;
}

bool IsValidUtf8WithoutControls(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      return false;
    }
    // The lead byte gives the length. C0, C1 and F5 upwards never occur in UTF-8 and get 0, as
    // does a continuation byte standing first; C3 starts a pair such as C3 A9.
    int length = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    // Checked before the continuation bytes are read, so a character cut off by the end of the
    // text is refused and not read past.
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
      return false;
    }
    for (int k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += static_cast<size_t>(length);
  }
  return true;
}

// Text that survives an XML round trip as it stands; anything else is stored as hex.
bool IsPlainText(std::string_view text) {
  // pugixml by default drops text made of blanks alone when it parses, so " " would come back
  // empty; a space at either end therefore sends the text to hex.
  return IsValidUtf8WithoutControls(text) && (text.empty() || (text.front() != ' ' && text.back() != ' '));
}

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

// An odd number of digits or one foreign character refuses the whole text, while an empty text
// gives empty bytes, not nullopt. "4A" gives 4 * 16 + 10 = 74.
std::optional<std::string> FromHex(std::string_view hex) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = value(hex[i]);
    const int low = value(hex[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

// Undoes SetNodeName. A hexname goes before a name, and one that is damaged reads as the empty
// name, so the node still takes part in lookups and lists.
std::string NodeName(const pugi::xml_node& node) {
  if (pugi::xml_attribute hex = node.attribute("hexname")) {
    return FromHex(hex.value()).value_or(std::string());
  }
  return node.attribute("name").value();
}

// Expects a node without a name yet, since the attribute is appended, not replaced. Spaces at the
// ends of a name need no hex here: unlike text between tags, an attribute of blanks alone is kept.
void SetNodeName(pugi::xml_node& node, std::string_view name) {
  if (IsValidUtf8WithoutControls(name)) {
    node.append_attribute("name").set_value(std::string(name).c_str());
  } else {
    node.append_attribute("hexname").set_value(ToHex(name).c_str());
  }
}

// The first match in document order wins. A null parent has no children, so it gives a null node
// like a name that is not found.
pugi::xml_node FindChild(const pugi::xml_node& parent, const char* element, std::string_view name) {
  for (pugi::xml_node child = parent.child(element); child; child = child.next_sibling(element)) {
    if (EqualsIgnoringAsciiCase(NodeName(child), name)) {
      return child;
    }
  }
  return {};
}

// An empty path gives the root itself, which is why DeleteKey has to test for it.
pugi::xml_node FindKey(const pugi::xml_node& root, std::string_view path) {
  pugi::xml_node node = root;
  for (std::string_view part : SplitKeyPath(path)) {
    node = FindChild(node, kKeyElement, part);
    if (!node) {
      return {};
    }
  }
  return node;
}

// Parts that exist are reused with the spelling they were made with, and only missing ones are
// added: with "A" present, "a\B\C" appends B below A and C below B.
pugi::xml_node FindOrCreateKey(pugi::xml_node root, std::string_view path) {
  pugi::xml_node node = root;
  for (std::string_view part : SplitKeyPath(path)) {
    pugi::xml_node child = FindChild(node, kKeyElement, part);
    if (!child) {
      child = node.append_child(kKeyElement);
      SetNodeName(child, part);
    }
    node = child;
  }
  return node;
}

// ReadValueNode compares with these same words, and they stand in saved files; a word changed here
// alone would make saved values unreadable.
const char* TypeName(RegistryValueType type) {
  switch (type) {
    case RegistryValueType::String: return "string";
    case RegistryValueType::ExpandString: return "expand-string";
    case RegistryValueType::Binary: return "binary";
    case RegistryValueType::Dword: return "dword";
  }
  return "string";
}

// An unknown type, a number that does not parse or damaged hex gives nullopt, so GetValue answers
// as it does for a value that is absent.
std::optional<RegistryValue> ReadValueNode(const pugi::xml_node& node) {
  const std::string_view type = node.attribute("type").value();
  const std::string_view content = node.text().get();
  RegistryValue value;
  if (type == "dword") {
    value.type = RegistryValueType::Dword;
    // Decimal, as WriteValueNode puts it. A number beyond 32 bits, such as 4294967296, is refused
    // and not cut down to 0.
    if (std::from_chars(content.data(), content.data() + content.size(), value.dword).ec != std::errc()) {
      return std::nullopt;
    }
    return value;
  }
  if (type == "binary") {
    std::optional<std::string> bytes = FromHex(content);
    if (!bytes) {
      return std::nullopt;
    }
    value.type = RegistryValueType::Binary;
    value.bytes.assign(bytes->begin(), bytes->end());
    return value;
  }
  if (type != "string" && type != "expand-string") {
    return std::nullopt;
  }
  value.type = type == "string" ? RegistryValueType::String : RegistryValueType::ExpandString;
  if (std::string_view(node.attribute("encoding").value()) == "hex") {
    std::optional<std::string> bytes = FromHex(content);
    if (!bytes) {
      return std::nullopt;
    }
    value.text = std::move(*bytes);
  } else {
    value.text = std::string(content);
  }
  return value;
}

// Expects a node fresh from append_child, because attributes are added, not replaced; SetValue
// removes the old value node first.
void WriteValueNode(pugi::xml_node& node, const RegistryValue& value) {
  node.append_attribute("type").set_value(TypeName(value.type));
  switch (value.type) {
    case RegistryValueType::Dword:
      node.text().set(std::to_string(value.dword).c_str());
      break;
    case RegistryValueType::Binary:
      node.text().set(ToHex(std::string_view(reinterpret_cast<const char*>(value.bytes.data()), value.bytes.size())).c_str());
      break;
    case RegistryValueType::String:
    case RegistryValueType::ExpandString:
      if (IsPlainText(value.text)) {
        // Empty text gets no text node at all; on reading, the missing text gives "" and the value
        // comes back empty, not absent.
        if (!value.text.empty()) {
          node.text().set(value.text.c_str());
        }
      } else {
        // Without this mark ReadValueNode would take the hex digits for the text itself.
        node.append_attribute("encoding").set_value("hex");
        node.text().set(ToHex(value.text).c_str());
      }
      break;
  }
}

// The parsed store; `error` is EBADMSG when the file exists but cannot be read as a store.
struct LoadedStore {
  pugi::xml_document document;
  // A handle into `document`, usable only as long as that lives; null when `error` is set.
  pugi::xml_node root;
  int error = 0;
};

// A store file has a few KB; a larger one than this is no store.
constexpr uint64_t kStoreFileLimit = uint64_t{16} << 20;

// The XML text of the stores kept in memory instead of in their files, by file; guarded by
// storeMutex.
std::map<std::filesystem::path, std::string>& MemoryStores() {
  // Made on first use, so it is ready even for a caller that runs while other static objects are
  // still being made.
  static std::map<std::filesystem::path, std::string> stores;
  return stores;
}

// Parses a store's text; a missing text is an empty store.
void Parse(const std::optional<std::string>& text, LoadedStore& store) {
  if (!text) {
    store.root = store.document.append_child(kRootElement);
    return;
  }
  const pugi::xml_parse_result parsed = store.document.load_buffer(text->data(), text->size());
  store.root = store.document.child(kRootElement);
  // Text without the root element counts as damaged too, even when it is well-formed XML. So does
  // an empty text, unlike a missing one.
  if (!parsed || !store.root) {
    store.error = EBADMSG;
    store.root = {};
  }
}

// Reads and parses the store's file.
void Load(const std::filesystem::path& file, LoadedStore& store) {
  // The memory copy goes first: once there is one, the file is not looked at.
  if (const auto kept = MemoryStores().find(file); kept != MemoryStores().end()) {
    Parse(kept->second, store);
    return;
  }
  const BoundedRead read = ReadFileWithin(file, kStoreFileLimit);
  switch (read.problem) {
    case ReadProblem::kNone: Parse(read.bytes, store); return;
    case ReadProblem::kMissing: Parse(std::nullopt, store); return;
    case ReadProblem::kTooLarge: store.error = EBADMSG; return;
    // An error of 0 would pass for a store that loaded, though with a null root, so EIO stands in
    // where no errno was given.
    case ReadProblem::kNotAFile: store.error = read.error != 0 ? read.error : EIO; return;
    case ReadProblem::kUnreadable: store.error = read.error; return;
    case ReadProblem::kStopped: store.error = EINTR; return;  // read without a stop look: never
  }
}

// The open RegistryReadScopes and the stores they kept, parsed, by file; guarded by storeMutex.
int readScopes = 0;
std::map<std::filesystem::path, std::unique_ptr<LoadedStore>>& KeptReads() {
  static std::map<std::filesystem::path, std::unique_ptr<LoadedStore>> reads;
  return reads;
}

// The store to read from: loaded into `fresh` now, or, while a scope is open, kept from the
// scope's first read of the file. Valid while storeMutex is held.
const LoadedStore& LoadForReading(const std::filesystem::path& file, LoadedStore& fresh) {
  // A read is kept only while a scope is open, because the end of the last scope is what empties
  // the kept reads. A store in memory is parsed anew each time.
  if (readScopes == 0 || MemoryStores().count(file) != 0) {
    Load(file, fresh);
    return fresh;
  }
  auto kept = KeptReads().find(file);
  if (kept == KeptReads().end()) {
    // A load that failed is kept as well, so further reads of the file get the same error until
    // the kept reads are emptied.
    auto store = std::make_unique<LoadedStore>();
    Load(file, *store);
    kept = KeptReads().emplace(file, std::move(store)).first;
  }
  return *kept->second;
}

// A store about to be changed: what the file holds now, never a kept read.
void LoadForChange(const std::filesystem::path& file, LoadedStore& store) {
  // Empties the kept reads of every file, not of this one alone, so references given by
  // LoadForReading end here.
  KeptReads().clear();
  Load(file, store);
}

std::string DocumentText(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// Writes the whole store, whole or not at all.
int Save(const std::filesystem::path& file, const pugi::xml_document& document) {
  KeptReads().clear();
  if (const auto kept = MemoryStores().find(file); kept != MemoryStores().end()) {
    // Only the memory copy changes; the file stays as it was.
    kept->second = DocumentText(document);
    return 0;
  }
  std::error_code error;
  // The folder may not exist before the first save; one that is there already is no error.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    return error.value();
  }
  const std::optional<WriteFailure> failure = WriteFileAtomically(file, DocumentText(document));
  return failure ? failure->error : 0;
}

}  // namespace

RegistryValue RegistryValue::String(std::string_view text) {
  RegistryValue value;
  value.type = RegistryValueType::String;
  value.text = std::string(text);
  return value;
}

RegistryValue RegistryValue::Dword(uint32_t dword) {
  RegistryValue value;
  value.type = RegistryValueType::Dword;
  value.dword = dword;
  return value;
}

RegistryValue RegistryValue::Binary(std::vector<uint8_t> bytes) {
  RegistryValue value;
  value.type = RegistryValueType::Binary;
  value.bytes = std::move(bytes);
  return value;
}

// Only notes the path. The file is read anew by the operations, so a missing or damaged one does
// not show here.
RegistryStore::RegistryStore(std::filesystem::path file, bool readOnly)
    : file_(std::move(file)), readOnly_(readOnly) {}

RegistryStore RegistryStore::CurrentUser() { return RegistryStore(ConfigFile("registry.xml"), false); }

namespace {

std::mutex machineFileMutex;  // guards machineFile
std::filesystem::path machineFile;  // empty: the file beside the program

std::filesystem::path FileBesideTheProgram() { return PathBelow(ProgramFolder(), {"Data", "machine-registry.xml"}); }

}  // namespace

RegistryStore RegistryStore::LocalMachine() {
  std::filesystem::path file;
  {
    // The lock covers the copy alone; the path building below works on the local `file`.
    std::lock_guard lock(machineFileMutex);
    file = machineFile;
  }
  if (file.empty()) {
    // The program's folder stays the one it started from: its file's path is made once.
    static const std::filesystem::path beside =
        ExecutablePath().empty() ? std::filesystem::path() : FileBesideTheProgram();
    // The static is made once, so if the program's path was unknown at the first call `beside`
    // stays empty for good, and the path is then built again on each call.
    file = beside.empty() ? FileBesideTheProgram() : beside;
  }
  return RegistryStore(std::move(file), true);
}

// Stores made earlier keep the path they copied; only later calls of LocalMachine see this one. An
// empty path brings back the file beside the program.
void RegistryStore::SetLocalMachineFile(std::filesystem::path file) {
  std::lock_guard lock(machineFileMutex);
  machineFile = std::move(file);
}

// False for a missing key and for a store that cannot be read alike; FileState tells the two
// apart. The empty key is the root, which exists in any store that loads.
bool RegistryStore::KeyExists(std::string_view key) const {
  std::lock_guard lock(storeMutex);
  LoadedStore fresh;
  const LoadedStore& store = LoadForReading(file_, fresh);
  return store.error == 0 && FindKey(store.root, key);
}

std::optional<RegistryValue> RegistryStore::GetValue(std::string_view key, std::string_view name) const {
  std::lock_guard lock(storeMutex);
  // Has to live as long as `store`, which refers to it unless a kept read is used.
  LoadedStore fresh;
  const LoadedStore& store = LoadForReading(file_, fresh);
  if (store.error != 0) {
    return std::nullopt;
  }
  pugi::xml_node node = FindKey(store.root, key);
  if (!node) {
    return std::nullopt;
  }
  pugi::xml_node valueNode = FindChild(node, kValueElement, name);
  if (!valueNode) {
    return std::nullopt;
  }
  return ReadValueNode(valueNode);
}

// nullopt stands for a missing key or an unreadable store, an empty list for a key without
// subkeys. Only direct children are listed, in file order.
std::optional<std::vector<std::string>> RegistryStore::SubKeyNames(std::string_view key) const {
  std::lock_guard lock(storeMutex);
  LoadedStore fresh;
  const LoadedStore& store = LoadForReading(file_, fresh);
  pugi::xml_node node = store.error == 0 ? FindKey(store.root, key) : pugi::xml_node();
  if (!node) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (pugi::xml_node child = node.child(kKeyElement); child; child = child.next_sibling(kKeyElement)) {
    names.push_back(NodeName(child));
  }
  return names;
}

// Works as SubKeyNames does, but on the values of the key; a value stored under an empty name
// appears as an empty string.
std::optional<std::vector<std::string>> RegistryStore::ValueNames(std::string_view key) const {
  std::lock_guard lock(storeMutex);
  LoadedStore fresh;
  const LoadedStore& store = LoadForReading(file_, fresh);
  pugi::xml_node node = store.error == 0 ? FindKey(store.root, key) : pugi::xml_node();
  if (!node) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (pugi::xml_node child = node.child(kValueElement); child; child = child.next_sibling(kValueElement)) {
    names.push_back(NodeName(child));
  }
  return names;
}

// Makes the missing keys of the path. A value whose name differs only in ASCII case is replaced:
// the new one goes to the end of the key with the spelling given now. Gives 0 or an errno value.
int RegistryStore::SetValue(std::string_view key, std::string_view name, const RegistryValue& value) const {
  if (readOnly_) {
    return EACCES;
  }
  std::lock_guard lock(storeMutex);
  LoadedStore store;
  LoadForChange(file_, store);
  // Going on from here would save a document built on a failed load over the file.
  if (store.error != 0) {
    return store.error;
  }
  pugi::xml_node node = FindOrCreateKey(store.root, key);
  if (pugi::xml_node old = FindChild(node, kValueElement, name)) {
    node.remove_child(old);
  }
  pugi::xml_node valueNode = node.append_child(kValueElement);
  SetNodeName(valueNode, name);
  WriteValueNode(valueNode, value);
  return Save(file_, store.document);
}

int RegistryStore::CreateKey(std::string_view key) const {
  if (readOnly_) {
    return EACCES;
  }
  std::lock_guard lock(storeMutex);
  LoadedStore store;
  LoadForChange(file_, store);
  if (store.error != 0) {
    return store.error;
  }
  // A key that is already there needs no save, so the file is not written.
  if (FindKey(store.root, key)) {
    return 0;
  }
  FindOrCreateKey(store.root, key);
  return Save(file_, store.document);
}

// Takes the key's values with it but refuses with EACCES a key that still has subkeys, so a tree
// has to be deleted from its leaves upwards.
int RegistryStore::DeleteKey(std::string_view key) const {
  if (readOnly_) {
    return EACCES;
  }
  std::lock_guard lock(storeMutex);
  LoadedStore store;
  LoadForChange(file_, store);
  if (store.error != 0) {
    return store.error;
  }
  pugi::xml_node node = FindKey(store.root, key);
  if (!node || node == store.root) {
    // A node found here can only be the root, which must stay; a null node means there is no such
    // key.
    return node ? EACCES : ENOENT;
  }
  if (node.child(kKeyElement)) {
    return EACCES;
  }
  node.parent().remove_child(node);
  return Save(file_, store.document);
}

// ENOENT stands for a missing key as well as a missing value. A key left without values stays.
int RegistryStore::DeleteValue(std::string_view key, std::string_view name) const {
  if (readOnly_) {
    return EACCES;
  }
  std::lock_guard lock(storeMutex);
  LoadedStore store;
  LoadForChange(file_, store);
  if (store.error != 0) {
    return store.error;
  }
  pugi::xml_node node = FindKey(store.root, key);
  if (!node) {
    return ENOENT;
  }
  pugi::xml_node valueNode = FindChild(node, kValueElement, name);
  if (!valueNode) {
    return ENOENT;
  }
  node.remove_child(valueNode);
  return Save(file_, store.document);
}

// A missing file gives 0 as well, since it loads as an empty store. While a scope is open the
// answer may come from its first read of the file.
int RegistryStore::FileState() const {
  std::lock_guard lock(storeMutex);
  LoadedStore fresh;
  const LoadedStore& store = LoadForReading(file_, fresh);
  return store.error;
}

std::optional<std::filesystem::path> RegistryStore::SetAside(int* error) const {
  std::lock_guard lock(storeMutex);
  // Without this an open scope would go on answering from the store read before the file was set
  // aside.
  KeptReads().clear();
  return SetFileAside(file_, error);
}

void RegistryStore::KeepInMemory() const {
  std::lock_guard lock(storeMutex);
  // A second call must not load and store again: the copy in memory may hold changes that the file
  // lacks.
  if (MemoryStores().count(file_) != 0) return;
  // An open scope may hold this file from before, and reads have to move over to the copy in
  // memory.
  KeptReads().clear();
  LoadedStore store;
  Load(file_, store);
  if (store.error != 0) {
    // What cannot be read is not taken: the kept store starts empty.
    store = LoadedStore();
    Parse(std::nullopt, store);
  }
  MemoryStores()[file_] = DocumentText(store.document);
}

bool RegistryStore::InMemory() const {
  std::lock_guard lock(storeMutex);
  return MemoryStores().count(file_) != 0;
}

// Drops the copy in memory without writing it out; the next load reads the file as it stands, and
// later changes are saved there.
void RegistryStore::WriteToFileAgain() const {
  std::lock_guard lock(storeMutex);
  MemoryStores().erase(file_);
  KeptReads().clear();
}

// The count is shared by the whole process, so scopes may nest or overlap on several threads and
// use the same kept reads.
RegistryReadScope::RegistryReadScope() {
  std::lock_guard lock(storeMutex);
  ++readScopes;
}

RegistryReadScope::~RegistryReadScope() {
  std::lock_guard lock(storeMutex);
  // Only the last scope to end empties the kept reads; an inner one leaves them to the outer.
  if (--readScopes == 0) KeptReads().clear();
}

std::string RegistryErrorText(int error) {
  // Load and Parse give EBADMSG for a store too large or not parsable, so it gets words of its own
  // instead of the system's.
  if (error == EBADMSG) {
    return "The registry file is damaged and was left unchanged";
  }
  return SystemErrorText(error);
}

}  // namespace orbenta::platform
