/*
 * Searches UTF-16 text through Qt string views and tells whether a hit stands alone as a word.
 * Nothing is stored between calls: an offset from FindInText goes to IsWholeWordHit, which tests
 * the neighbouring units with IsNameUnit.
 */
#include "app/text_search.h"

#include <QChar>
#include <QStringView>

namespace orbenta::app {

int FindInText(std::u16string_view text, std::u16string_view find, int start, bool matchCase) {
  if (start < 0 || static_cast<std::size_t>(start) > text.size()) return -1;
  const QStringView haystack(text.data(), static_cast<qsizetype>(text.size()));
  const QStringView needle(find.data(), static_cast<qsizetype>(find.size()));
  return static_cast<int>(haystack.indexOf(needle, start, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

bool IsNameUnit(char16_t unit) {
  const QChar c(unit);
  return c.isLetterOrNumber() || unit == u'_' || c.isSurrogate();
}

bool IsWholeWordHit(std::u16string_view text, int position, int length) {
  if (length <= 0 || position < 0 || static_cast<std::size_t>(position) + static_cast<std::size_t>(length) > text.size()) {
    return false;
  }
  // The signed 64-bit index may lie outside the text. For "ab cd", position 3 and length 2, it
  // looks at 2 (a blank) and 5 (the end), so the hit is whole.
  const auto nameAt = [&text](long long index) {
    return index >= 0 && static_cast<std::size_t>(index) < text.size() && IsNameUnit(text[static_cast<std::size_t>(index)]);
  };
  return !nameAt(static_cast<long long>(position) - 1) && !nameAt(static_cast<long long>(position) + length);
}

}  // namespace orbenta::app
