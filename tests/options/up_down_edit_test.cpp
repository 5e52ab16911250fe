/*
 * These tests drive a number edit that holds both the text as typed and a value kept within a
 * range. SetText and key presses set the text and clamp the value, while steps write the new
 * number into both. SetPosition moves the position, and the tests call Take before reading that
 * position back as the value.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "options/up_down_edit.h"

namespace orbenta::options {
namespace {

TEST(UpDownEdit, TypedTextIsClampedIntoTheRangeAndKeptAsTyped) {
  UpDownEdit edit(kPiDigitRange);
  struct Case {
    const char* typed;
    int expected;
  };
  // The range is 2 to 10000, so 20000 gives 10000 and -7 gives 2. Text without a number counts as
  // the lower end, 2.
  for (const Case& c : {Case{"20000", 10000}, Case{"1", 2}, Case{"-7", 2}, Case{"letters", 2}, Case{"345", 345}}) {
    edit.SetText(QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.Value(), c.expected) << c.typed;
    EXPECT_EQ(edit.Position(), c.expected) << c.typed;
    EXPECT_EQ(edit.Text(), QString::fromLatin1(c.typed));
  }
}

TEST(UpDownEdit, KeysTypedIntoTheEditFollowTheSameRule) {
  UpDownEdit edit(kGroupThreadRange);
  edit.show();
  QTest::keyClicks(&edit, QStringLiteral("600"));
  EXPECT_EQ(edit.Text(), QStringLiteral("600"));
  // The value stops at the upper end, 512, while the text stays 600.
  EXPECT_EQ(edit.Value(), 512);
}

TEST(UpDownEdit, AnArrowStepStoresThePositionAfterTheStep) {
  UpDownEdit edit(kPiDigitRange);
  QSignalSpy changes(&edit, &UpDownEdit::valueChanged);
  edit.SetPosition(100);
  edit.Take();
  EXPECT_EQ(edit.Value(), 100);
  edit.stepBy(1);
  EXPECT_EQ(edit.Value(), 101);
  EXPECT_EQ(edit.Text(), QStringLiteral("101"));
  edit.show();
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.Value(), 102);
  QTest::keyClick(&edit, Qt::Key_Down);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.Value(), 100);
  EXPECT_EQ(edit.Text(), QStringLiteral("100"));
  // The steps run 100, 101, 102, 101, 100, and the last signal must carry the final value.
  EXPECT_EQ(changes.back().at(0).toInt(), 100);
}

TEST(UpDownEdit, StepsStopAtTheEndsOfTheRange) {
  UpDownEdit edit(kGroupThreadRange);
  edit.SetPosition(511);
  // 511 + 5 would be 516; the step is cut to 512 rather than refused.
  edit.stepBy(5);
  EXPECT_EQ(edit.Value(), 512);
  EXPECT_FALSE(edit.stepEnabled() & QAbstractSpinBox::StepUpEnabled);
  edit.SetPosition(-40);  // a position outside the range lands on its end
  EXPECT_EQ(edit.Position(), 2);
  edit.stepBy(-1);
  EXPECT_EQ(edit.Value(), 2);
  EXPECT_EQ(edit.Text(), QStringLiteral("2"));
}

TEST(UpDownEdit, ADigitsOnlyEditRefusesOtherKeys) {
  UpDownEdit edit(kAllThreadRange);
  edit.SetDigitsOnly(true);
  edit.show();
  // The letter and the minus are dropped one by one, so the digits around them join to 12.
  QTest::keyClicks(&edit, QStringLiteral("1a2-"));
  EXPECT_EQ(edit.Text(), QStringLiteral("12"));
  EXPECT_EQ(edit.Value(), 12);
}

TEST(UpDownEdit, TakingTheSameTextStillMakesItTheValue) {
  UpDownEdit edit(kPrecisionRange);
  edit.SetText(QStringLiteral("7"));
  edit.SetPosition(7);
  edit.Take();
  EXPECT_EQ(edit.Value(), 7);
  edit.SetText(QStringLiteral("7"));
  EXPECT_EQ(edit.Value(), 7);
}

}  // namespace
}  // namespace orbenta::options
