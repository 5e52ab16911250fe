/*
 * Checks the value layer behind the options pages without driving any control: reading typed
 * counts, choosing list items, cutting digits, sizing thread stacks, naming fonts, clearing log
 * files and moving options in and out of a record. The helper functions are called directly with
 * literal inputs, often from a table of cases. The page tests follow one path: a ProgramOptions
 * record goes through Load, which brings values into range, into a values struct, and Store writes
 * that struct into a record. LogFilesTest works on real files in a temporary folder held by its
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "options/option_values.h"
#include "options_test_support.h"
#include "settings/program_options.h"

namespace orbenta::options {
namespace {

TEST(TypedCount, LeadingDigitsWithSignBroughtIntoTheRange) {
  struct Case {
    const char* text;
    CountRange range;
    int32_t expected;
  };
  // The clamp comes after the reading, so text without digits counts as 0 and is then raised to
  // the lower end: "abc" gives 2 for kPiDigitRange but 0 for kPrecisionRange. Reading skips
  // leading blanks and stops at the first other character, so "  42x7" gives 42. Twenty nines do
  // not fit an int32_t and must still land on the end of the range that matches their sign, not on
  // a wrapped value.
  const Case cases[] = {
      {"20000", kPiDigitRange, 10000},       {"1", kPiDigitRange, 2},
      {"-5", kPiDigitRange, 2},              {"abc", kPiDigitRange, 2},
      {"", kPrecisionRange, 0},              {"-5", kPrecisionRange, 0},
      {"2000000", kPrecisionRange, 1000000}, {"  42x7", kPrecisionRange, 42},
      {"+17", kPrecisionRange, 17},          {"600", kGroupThreadRange, 512},
      {"10000", kAllThreadRange, 8192},      {"99999999999999999999", kAllThreadRange, 8192},
      {"-99999999999999999999", kIterationRange, 2}, {"0", kIterationRange, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TypedCount(c.text, c.range), c.expected);
  }
}

// The second argument is the number of entries, so with 2 entries the valid positions are 0 and 1,
// and -1 stands for no selection.
TEST(ListItem, AValueOutsideTheListSelectsNothing) {
  EXPECT_EQ(ListItem(0, 2), 0);
  EXPECT_EQ(ListItem(1, 2), 1);
  EXPECT_EQ(ListItem(2, 2), -1);
  EXPECT_EQ(ListItem(-1, 2), -1);
  EXPECT_EQ(MemorySizeLabels().front(), std::string("512 Kb"));
  // A position inside the list is pinned as well as both ends, so an entry added or dropped before
  // it shows up here.
  EXPECT_EQ(MemorySizeLabels()[17], std::string("1.5 Gb"));
  EXPECT_EQ(MemorySizeLabels().back(), std::string("64 Gb"));
}

// The count is the number of digits kept after the point, and the rest is cut off, not rounded:
// 2.71828 with 4 gives 2.7182, where rounding would give 2.7183.
TEST(ConstantDigits, CutKeepsThePointAndCountDigits) {
  EXPECT_EQ(CutConstantDigits("3.14159265", 2), "3.14");
  EXPECT_EQ(CutConstantDigits("2.71828", 4), "2.7182");
  EXPECT_EQ(CutConstantDigits("314159", 2), "314159");  // no point: the whole text
  // A count not smaller than the text leaves the box as it was.
  EXPECT_EQ(CutConstantDigits("3.14", 4), std::nullopt);
  // The count is compared with the length of the whole text, here 4 characters, so 3 is still
  // accepted although only two digits follow the point. The result is then the full text.
  EXPECT_EQ(CutConstantDigits("3.14", 3), "3.14");
  EXPECT_EQ(CutConstantDigits("", 2), std::nullopt);
}

TEST(ConstantDigits, OnlyANumberOfTheRequestedLengthReplacesAConstant) {
  struct Case {
    const char* text;
    int32_t count;
    bool expected;
  };
  // A match needs a digit before the point, the point itself and exactly the requested number of
  // digits after it. That is why "3." passes for 0 while "314" does not. In the last case four
  // characters do follow the point, but two of them are a line end, so counting characters alone
  // would not be enough.
  const Case cases[] = {
      {"3.14", 2, true},  {"3.141", 2, false}, {"3.1", 2, false}, {"", 2, false},
      {"314", 0, false},  {".14", 2, false},   {"3.1x", 2, false}, {"3.", 0, true},
      {"x.14", 2, false}, {"3.14\r\n", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsConstantOfLength(c.text, c.count), c.expected);
  }
}

TEST(ThreadProduct, GroupsThatAreOffCountOneAndTheProductSaturates) {
  std::array<ThreadGroupValues, 4> groups{};
  // The first two members are the on flag and the thread count. With 512 = 2^9 in four groups the
  // product is 2^36.
  for (ThreadGroupValues& group : groups) group = {true, 512, 0, 0};
  EXPECT_EQ(ThreadProduct(groups), uint64_t{1} << 36);  // beyond 32 bits
  // A group that is off keeps its count of 512 but contributes a factor of 1, which leaves 2^9 *
  // 2^9 = 2^18.
  groups[1].on = false;
  groups[3].on = false;
  EXPECT_EQ(ThreadProduct(groups), uint64_t{1} << 18);
  for (ThreadGroupValues& group : groups) group.on = false;
  EXPECT_EQ(ThreadProduct(groups), 1u);

  // 2^36 stacks of 64 GiB are 2^72 bytes: no machine has them, however the product wraps.
  const uint64_t gib64 = uint64_t{64} << 30;
  // Taken modulo 2^64, 2^72 is 0, so a plain 64-bit multiplication would report that these stacks
  // fit into any amount of memory.
  EXPECT_FALSE(StacksFit(uint64_t{1} << 36, gib64, std::numeric_limits<uint64_t>::max() - 1));
  // 512 * 1024 is 2^19 and 2^36 * 2^19 is 2^55, so the need equals the memory given. This shows
  // that the overflow guard does not refuse large products that are still representable.
  EXPECT_TRUE(StacksFit(uint64_t{1} << 36, 512 * 1024, uint64_t{1} << 55));
  EXPECT_TRUE(StacksFit(4, 1000, 4000));  // exactly enough is enough
  EXPECT_FALSE(StacksFit(4, 1000, 3999));
}

// A point is 1/72 inch, so the size is the height without its sign times 72 divided by the dots
// per inch: 16 * 72 / 96 = 12. A height of 17 gives 12.75 and 16 at 120 dots gives 9.6, both cut
// to the whole number. A display value of 0 yields 0 instead of a division by zero.
TEST(PrintFont, PointsFromTheHeightAndTheDisplay) {
  EXPECT_EQ(FontPointSize(-16, 96), 12);
  EXPECT_EQ(FontPointSize(-17, 96), 12);  // truncated
  EXPECT_EQ(FontPointSize(-16, 120), 9);
  EXPECT_EQ(FontPointSize(-16, 0), 0);
  EXPECT_EQ(FontText(DefaultPrintFont(), 12), u"Times New Roman, 12 pt");
}

class LogFilesTest : public ::testing::Test {
 protected:
  // The slash at the end is needed because file names are appended directly to this text.
  std::string Folder() const { return folder_.path().string() + "/"; }
  void Make(std::initializer_list<int> numbers) const {
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before a test goes on to delete it.
    for (int n : numbers) std::ofstream(Folder() + std::to_string(n) + ".dat") << "log " << n;
  }
  bool Exists(int n) const { return std::filesystem::exists(Folder() + std::to_string(n) + ".dat"); }

  test::TempDir folder_{"orbenta-log"};
};

TEST_F(LogFilesTest, ClearingDeletesTheNumberedFilesUpToTheFirstGap) {
  EXPECT_EQ(ClearLogFiles(Folder()), 0);  // no files: nothing to delete

  Make({0, 1, 2, 3, 4});
  EXPECT_EQ(ClearLogFiles(Folder()), 5);
  for (int n = 0; n <= 4; ++n) EXPECT_FALSE(Exists(n)) << n;

  // Number 2 is missing, so the deletion stops there: the return value counts just 0 and 1, and
  // file 3 stays.
  Make({0, 1, 3});
  EXPECT_EQ(ClearLogFiles(Folder()), 2);
  EXPECT_FALSE(Exists(0));
  EXPECT_FALSE(Exists(1));
  EXPECT_TRUE(Exists(3));

  EXPECT_EQ(ClearLogFiles(""), 0);
}

TEST(LogQuestion, EveryPercentSignBecomesTheSizeInKilobytes) {
  // The size is given in bytes and cut to whole kilobytes: 5 * 1024 + 1023 = 6143 bytes still
  // reads as 5.
  EXPECT_EQ(LogQuestion(u"Delete % KB (% KB)?", 5 * 1024 + 1023), u"Delete 5 KB (5 KB)?");
  EXPECT_EQ(LogQuestion(u"No size", 4096), u"No size");
}

// Loading a record whose values lie in range and storing it again changes nothing, page by page.
TEST(PageValues, StoringWhatWasLoadedLeavesTheRecordUnchanged) {
  ProgramOptions record;
  // The values have to be in range, because Load would clamp others and the comparison at the end
  // would fail.
  test::FillInRange(record);
  const test::OptionTexts before = test::SavedOptions(record);
  ProgramOptions copy = record;
  GeneralValues::Load(record).Store(copy);
  PrecisionValues::Load(record).Store(copy);
  NumeralValues::Load(record).Store(copy);
  MathematicsValues::Load(record).Store(copy);
  const CalculationValues calculation = CalculationValues::Load(record);
  calculation.Store(copy);
  // The graph spacing has its own store step because its text can be refused, which the return
  // value reports.
  EXPECT_TRUE(calculation.StoreDensity(copy));
  OtherValues::Load(record).Store(copy);
  ThreadsValues::Load(record).Store(copy);
  EXPECT_EQ(test::SavedOptions(copy), before);
}

TEST(PageValues, LoadingBringsValuesIntoTheRangesOfTheirControls) {
  ProgramOptions record;
  record.PiCount = 0;
  record.ExpCount = 6000;
  record.DivExact = -5;  // precisions are never below 0
  record.SummExact = 3000000;
  record.FastRootIndex = 1;
  // This field is loaded as the count of the kPower group, where the upper limit is 512.
  record.StepThreads = 1000;
  record.AllThreadsCount = 0;
  record.mantissaType = 7;
  record.GraphicDrawMode = 5;
  record.OutputErrorSizeIndex = 9;
  EXPECT_EQ(GeneralValues::Load(record).piCount, 2);
  EXPECT_EQ(GeneralValues::Load(record).expCount, 5000);
  EXPECT_EQ(PrecisionValues::Load(record).division, 0);
  EXPECT_EQ(PrecisionValues::Load(record).addition, 1000000);
  EXPECT_EQ(MathematicsValues::Load(record).rootIterations, 2);
  EXPECT_EQ(ThreadsValues::Load(record).groups[ThreadsValues::kPower].count, 512);
  EXPECT_EQ(ThreadsValues::Load(record).allThreads, 2);
  // Lists without the value select nothing and store what an empty selection gives.
  EXPECT_EQ(NumeralValues::Load(record).mantissaItem, -1);
  EXPECT_EQ(CalculationValues::Load(record).drawModeItem, -1);
  ProgramOptions stored;
  // The two pages treat an empty selection differently: the draw mode stores the -1 as it is,
  // while the mantissa item is stored plus one, so -1 becomes 0.
  CalculationValues::Load(record).Store(stored);
  EXPECT_EQ(stored.GraphicDrawMode, -1);
  NumeralValues::Load(record).Store(stored);
  EXPECT_EQ(stored.mantissaType, 0);
}

TEST(PageValues, TheMantissaItemIsTheExponentKindMinusOne) {
  ProgramOptions record;
  record.mantissaType = 1;
  NumeralValues values = NumeralValues::Load(record);
  EXPECT_EQ(values.mantissaItem, 0);
  values.mantissaItem = 2;
  values.Store(record);
  EXPECT_EQ(record.mantissaType, 3);
}

TEST(PageValues, AGraphSpacingThatIsNoNumberAboveZeroIsRefused) {
  struct Case {
    const char16_t* text;
    bool accepted;
    double stored;
  };
  // 1e999 is refused because it exceeds the range of a double. The long text in the last case has
  // more digits than a double holds and must still give the same double as the literal 0.01.
  const Case cases[] = {
      {u"0.5", true, 0.5},  {u"2", true, 2.0},        {u"1e-3", true, 0.001}, {u"0", false, 0},
      {u"-1", false, 0},    {u"abc", false, 0},       {u"", false, 0},        {u"1e999", false, 0},
      {u"0.01000000000000000020816681711721685132943", true, 0.01},
  };
  for (const Case& c : cases) {
    ProgramOptions record;
    // 7 appears in none of the cases, so finding it afterwards proves that a refused text left the
    // record alone.
    record.DencityGraph = 7;
    CalculationValues values;
    values.densityText = c.text;
    EXPECT_EQ(values.StoreDensity(record), c.accepted);
    EXPECT_EQ(record.DencityGraph, c.accepted ? c.stored : 7.0);
  }
}

TEST(PageValues, TheLogSizeTextWithoutDigitsStoresZero) {
  ProgramOptions record;
  record.OutputErrorBufferSize = 5;
  OtherValues values = OtherValues::Load(record);
  EXPECT_EQ(values.bufferSizeText, u"5");
  values.bufferSizeText = u"abc";
  values.Store(record);
  EXPECT_EQ(record.OutputErrorBufferSize, 0);
  // Reading stops at the first character that is no digit, so the unit is dropped and has no
  // effect on the number.
  values.bufferSizeText = u"12kb";
  values.Store(record);
  EXPECT_EQ(record.OutputErrorBufferSize, 12);
}

}  // namespace
}  // namespace orbenta::options
