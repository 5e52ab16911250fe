#pragma once

// Name ids: every distinct variable name gets a number the first time it is
// asked for, and keeps it for the life of the process. A variable table
// finds an entry by the id of its name without comparing texts; a compiled
// statement knows the ids of its names from the time it is compiled, so
// that looking a variable up is an index, not a search.

#include <cstdint>
#include <string>
#include <string_view>

namespace orbenta {

using NameId = uint32_t;

// No name: the id of no text (ids of names start at 1).
inline constexpr NameId kNoNameId = 0;

// The id of the name; the same text always gives the same id. Any thread.
NameId InternName(std::string_view name);
// The text of a name's id; empty for kNoNameId and an id never given. The
// text stays where it is for the life of the process. Any thread.
std::string_view NameText(NameId id);

// The name's own text kept by the registry, where it stays for the life of
// the process: for a reference that must outlive the text it was read from.
const std::string& InternedName(std::string_view name);
// The kept text of a name's id; an empty text for kNoNameId and an id never
// given. Any thread.
const std::string& InternedNameOf(NameId id);

}  // namespace orbenta
