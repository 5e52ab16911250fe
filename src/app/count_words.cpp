/*
 * Chooses a plural form by its name and uses that form's place in the rule as an offset into
 * consecutive language texts, so the rule's words and the phrases must stand in the same order.
 */
#include "app/count_words.h"

#include <QStringList>

#include "ui/control_texts.h"

namespace orbenta::app {

int PluralFormIndex(const QString& rule, int64_t count) {
  const QStringList forms = rule.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (forms.isEmpty()) return 0;
  const bool slavic = forms.contains(QStringLiteral("few"));
  // The sign plays no part in choosing the form; CountPhrase still prints it.
  const int64_t n = count < 0 ? -count : count;
  const int64_t last = n % 10;
  const int64_t lastTwo = n % 100;
  QString form;
  // With "one few many", 22 is "few", index 1, while 12 fails the lastTwo test and is "many",
  // index 2.
  if (slavic ? last == 1 && lastTwo != 11 : n == 1) {
    form = QStringLiteral("one");
  } else if (slavic && last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
    form = QStringLiteral("few");
  } else {
    form = slavic ? QStringLiteral("many") : QStringLiteral("other");
  }
  const int index = static_cast<int>(forms.indexOf(form));
  return index >= 0 ? index : static_cast<int>(forms.size()) - 1;
}

QString CountPhrase(const LangWindow& texts, int entry, unsigned ruleText, unsigned firstForm, int64_t count) {
  const int form = PluralFormIndex(ui::LangText(texts, ruleText, entry), count);
  QString phrase = ui::LangText(texts, firstForm + static_cast<unsigned>(form), entry);
  phrase.replace(QStringLiteral("%1"), QString::number(count));
  return phrase;
}

}  // namespace orbenta::app
