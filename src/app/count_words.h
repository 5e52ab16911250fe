#pragma once

// A count with its noun in the words of the current language: "1 error", "2 errors"; "1 ошибка",
// "3 ошибки", "5 ошибок". The language names its plural forms in one text ("one other" or
// "one few many") and gives the phrase of each form in the texts that follow one another.

#include <QString>

#include <cstdint>

namespace orbenta {
class LangWindow;
}

namespace orbenta::app {

// The index of the form a count takes among the forms that `rule` lists (words separated by
// blanks): "one" for 1 (with "few" in the rule: 1, 21, 31, ... but not 11), "few" for 2 to 4, 22 to
// 24, ... but not 12 to 14, and "other" or "many" for the rest. A form the rule does not list
// becomes its last.
int PluralFormIndex(const QString& rule, int64_t count);

// The phrase of `count`: text `firstForm` + the form's index of the entry, "%1" replaced by the
// count; the rule is text `ruleText` of the entry.
QString CountPhrase(const LangWindow& texts, int entry, unsigned ruleText, unsigned firstForm, int64_t count);

}  // namespace orbenta::app
