#pragma once

// The English texts built into the program: the language a lookup falls back to for a text that
// neither the current nor the default language file gives, so that a language file with lines
// or sections missing still shows every message.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/language_item.h"

namespace orbenta {

// What a parsed section holds at a position that no line of its file gives (a line missing
// between two numbered ones): a lookup goes on to the next language, and shows this text when
// none gives one.
inline constexpr std::u16string_view kAbsentLanguageText = u"LANGERROR: EMPTY";

// The bytes of Data/Languages/english.xml as the program was built with them.
std::string_view BuiltInEnglishText();

// Section `id` of element `elementName` of the built-in English, parsed once; null when it has
// none. Safe on any thread.
std::shared_ptr<const LanguageSection> BuiltInEnglishSection(std::u16string_view id,
                                                             std::u16string_view elementName);
// The caption of that section, without parsing its texts; empty when it has none.
std::u16string BuiltInEnglishCaption(std::u16string_view id, std::u16string_view elementName);
// Its button captions: 0 OK, 1 Cancel.
const std::vector<std::u16string>& BuiltInEnglishButtons();

// How many texts of the built-in English `language` lacks: positions of its sections that the
// same sections of the language do not give (a section it lacks counts all of their texts), and
// its button captions beyond the language's.
int32_t CountTextsLacking(const CLanguageItem& language);

// The warning, in both languages, that the language file lacks texts the program shows and how
// many; empty when it lacks none.
std::string IncompleteLanguageWarning(const CLanguageItem& language);

// A file's lacking texts are found as they are looked up, not by reading every section at each
// start. A lookup that finds the current language lacking a text the program shows notes it;
// the warning is said where that is safe, never inside the lookup, which may run on any thread
// and under a lock. Only the first note of a start costs more than a load.
void NoteLanguageLacksText();
// True once after a note: to the first caller, who says the warning.
bool TakeLanguageLackNote();
// A new start: nothing noted, nothing said.
void ResetLanguageLackNote();
// Called by the first note of a start, on the looking-up thread and perhaps under a lock: it may
// only hand the saying on to a safe place (the desktop posts it to its window thread). Null:
// nothing is called, and the program asks TakeLanguageLackNote at its own points.
using LanguageLackWake = void (*)();
void SetLanguageLackWake(LanguageLackWake wake);

}  // namespace orbenta
