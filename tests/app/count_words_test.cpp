#include "app/count_words.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orbenta::app {
namespace {

TEST(CountWords, CountsTakeTheFormsOfTheirLanguage) {
  struct Case {
    int64_t count;
    int english;  // "one other"
    int russian;  // "one few many"
  };
  const Case cases[] = {{0, 1, 2},   {1, 0, 0},   {2, 1, 1},   {4, 1, 1},    {5, 1, 2},    {11, 1, 2},
                        {12, 1, 2},  {14, 1, 2},  {21, 1, 0},  {22, 1, 1},   {25, 1, 2},   {101, 1, 0},
                        {111, 1, 2}, {112, 1, 2}, {1001, 1, 0}, {1024, 1, 1}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PluralFormIndex(QStringLiteral("one other"), c.count), c.english) << c.count;
    EXPECT_EQ(PluralFormIndex(QStringLiteral("one few many"), c.count), c.russian) << c.count;
  }
  // A rule without the form a count takes gives its last form; no rule, the first text.
  EXPECT_EQ(PluralFormIndex(QStringLiteral("other"), 1), 0);
  EXPECT_EQ(PluralFormIndex(QString(), 7), 0);
}

}  // namespace
}  // namespace orbenta::app
