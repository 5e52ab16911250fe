#include "script/values/name_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace orbenta::test {
namespace {

TEST(NameIds, ATextKeepsItsIdWhateverWasAskedJustBefore) {
  // The same text again, a text that begins or continues the last one, one
  // written over the last one's place, the empty name.
  std::string place = "nid_alpha";
  const char* const texts[] = {"nid_alpha", "nid_alpha", "nid_alph", "nid_alpha", "nid_alphab", "nid_alphb",
                               "",          "nid_alpha", "",         "nid_b",     "nid_alphb",  "nid_alpha"};
  std::map<std::string, NameId> first;
  std::set<NameId> ids;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    place = text;
    const NameId id = InternName(place);
    const auto [known, added] = first.try_emplace(text, id);
    EXPECT_EQ(id, known->second);
    if (added) {
      EXPECT_TRUE(ids.insert(id).second) << "an id given to two texts";
    }
    EXPECT_NE(id, kNoNameId);
    EXPECT_EQ(NameText(id), text);
  }
  EXPECT_EQ(ids.size(), 6u);
}

}  // namespace
}  // namespace orbenta::test
