#include "script/values/name_ids.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orbenta {

namespace {

struct TransparentHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};

class NameRegistry {
 public:
  // The name's kept text and its id.
  const std::pair<const std::string, NameId>& Intern(std::string_view name) { return Entry(name); }
  const std::string& Kept(std::string_view name) { return Entry(name).first; }

  const std::string& Text(NameId id) {
    static const std::string none;
    const std::lock_guard lock(mutex_);
    if (id == kNoNameId || id > texts_.size()) return none;
    return *texts_[id - 1];
  }

 private:
  const std::pair<const std::string, NameId>& Entry(std::string_view name) {
    const std::lock_guard lock(mutex_);
    if (const auto found = ids_.find(name); found != ids_.end()) return *found;
    const NameId id = static_cast<NameId>(ids_.size()) + 1;
    const auto added = ids_.emplace(std::string(name), id).first;
    texts_.push_back(&added->first);  // nodes of the map never move
    return *added;
  }

  std::mutex mutex_;  // guards ids_
  std::unordered_map<std::string, NameId, TransparentHash, std::equal_to<>> ids_;
  std::vector<const std::string*> texts_;  // guarded by mutex_; the text of id i + 1 at i
};

NameRegistry& Registry() {
  static NameRegistry& registry = *new NameRegistry();  // never destroyed: tables may change during exit
  return registry;
}

}  // namespace

NameId InternName(std::string_view name) {
  // The name met last on this thread is at hand, the text deciding: an array
  // element stored again and again is named after the same variable.
  thread_local std::string_view lastText;
  thread_local NameId lastId = kNoNameId;
  if (lastId != kNoNameId && name == lastText) return lastId;
  const auto& [text, id] = Registry().Intern(name);
  lastText = text;
  lastId = id;
  return id;
}

std::string_view NameText(NameId id) { return Registry().Text(id); }

const std::string& InternedName(std::string_view name) { return Registry().Kept(name); }

const std::string& InternedNameOf(NameId id) {
  // The id met last on this thread is at hand: a script's statements name
  // the same variables again and again.
  thread_local NameId lastId = kNoNameId;
  thread_local const std::string* lastText = nullptr;
  if (id != lastId || lastText == nullptr) {
    lastText = &Registry().Text(id);
    lastId = id;
  }
  return *lastText;
}

}  // namespace orbenta
