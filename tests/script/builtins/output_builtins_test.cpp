// Output and time built-ins called from script statements: print lines,
// variable rows, the millisecond clock and sleep.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/alloc_statistics.h"
#include "script/builtins/output_builtins.h"
#include "script_call_support.h"
#include "value_description.h"
#include "support/thread_waits.h"

namespace orbenta::test {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Each test feeds script statements to the dispatcher installed by the base fixture, then reads
// what they left behind: the returned value, the recorded report lines, the variable rows or the
// message boxes. A statement passed to Value is executed too, so its output lands in the same
// records as that of RunAll.
class OutputBuiltins : public ScriptBuiltinTest {
 protected:
  // The object that Run returns lives until the end of the full expression, so the raw pointer
  // stays valid while DescribeResult reads it. The result has the form kind:value, such as
  // "int:0", or just "empty".
  std::string Value(const std::string& expression) { return DescribeResult(Run(expression).get()); }

  // Copies names and values in table order, so one comparison covers the number of rows, their
  // order and their contents.
  Rows ShownRows() const {
    Rows rows;
    for (const VariableRowTable::Row& row : rows_->Rows()) rows.emplace_back(row.name, row.value);
    return rows;
  }
};

TEST_F(OutputBuiltins, PrintJoinsTextsWithATrailingBlank) {
  EXPECT_EQ(Value("print(1, 2.5)"), "int:0");
  RunAll({"print(\"\")", "print(1, \"a\")", "print(creatematrix(), 7)"});
  // The first line comes from the Value call above. Each printed argument brings its own blank, so
  // an empty text still gives " ", while a matrix is passed over together with its blank.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 2.5 ", " ", "1 a ", "7 "}));
}

// A printed text is copied once into its line: a 32 MB text was copied four times over and its
// line grown again for the blank, which held a stop up for 200 ms.
TEST_F(OutputBuiltins, PrintCopiesALongTextOnceIntoItsLine) {
  RunAll({"s = \"0123456789abcdef\""});
  for (int i = 0; i < 16; ++i) RunAll({"s = s + s"});  // 1 MiB
  // 16 characters doubled 16 times are 16 * 65536 = 1048576, the same as 16 << 16.
  constexpr int64_t kSize = int64_t{16} << 16;
  // Taken after the text has been built, so the allocations of the doublings do not count.
  const AllocationStatistics before = GlobalAllocationStatistics();
  RunAll({"print(s)"});
  // Must come before the first call of Lines(), which returns the lines by value and would add
  // another copy of the long text to the count.
  const AllocationStatistics after = GlobalAllocationStatistics();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(static_cast<int64_t>(Lines()[0].size()), kSize + 1);
#if ORBENTA_REPLACE_NEW
  // The value fetched from the table, the call's copy of it, the line and the recorded line.
  EXPECT_LT(after.bytes - before.bytes, 5 * kSize);
#else
  (void)before;
  (void)after;
#endif
}

TEST_F(OutputBuiltins, PrintWithoutAnyTextIsAScriptErrorThatSaysWhy) {
  RunAll({"f = 0", "setformula(f, x ^ 2 + 1)"});
  // The argument 2 is a 0-based line, which the messages report as Line: 3. No statement gives k a
  // value, while f holds a formula.
  RunAll({"print()", "print(creatematrix())", "print(f)", "print(k)", "print(2 * (k + 1))", "print(\"a\", k)"}, 2);
  const std::string nothing = "In function print exist errors, Line: 3: no argument is a number or a text to print";
  const std::string noValue = "In function print exist errors, Line: 3: k has no value: give it one first, as in k = 0;";
  // A missing value is named even from inside 2 * (k + 1). In the last statement "a" can be
  // printed, so k is passed over without an error line.
  EXPECT_EQ(Lines(), (std::vector<std::string>{nothing, nothing, nothing, noValue, noValue, "a "}));
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(OutputBuiltins, PrintFormattedFillsThePlaceholdersInOrder) {
  // The helper has no built-in name: it is given a call element directly.
  Parsed parsed = Parse("print(0, \"%s + %s = %s%%s\", 1, \"%s\", 3.5, 9)");
  ASSERT_EQ(parsed.item->error, 0);
  // The call is the first element of the parsed statement. formatCall is built on references to
  // both, so parsed has to stay alive until the formatting is done.
  EquationElement* call = parsed.item->elements->At(0);
  ASSERT_NE(call, nullptr);
  ExpressionCall formatCall(*parsed.item, *call);
  PrintFormatted(formatCall);
  // The first %s takes 1 and the second takes the text "%s", which is not scanned again. The third
  // takes 3.5. In "%%s" the first percent sign stays and the %s after it takes 9, which gives
  // "3.5%9". The leading 0 of the call does not appear.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 + %s = 3.5%9"}));
}

TEST_F(OutputBuiltins, ShowvarRowsQuoteTextsAndUpdateTheirRow) {
  // The option lives in the application context, not in the fixture, so the old value has to be
  // put back at the end of the test.
  const uint8_t previous = App().options.ShowvarQuote.get();
  App().options.ShowvarQuote = 1;
  RunAll({"x = \"abc\"", "n = 12", "showvar(x)", "showvar(n)"});
  App().options.ShowvarQuote = 0;
  RunAll({"showvar(x)", "x = 2.5", "showvar(x)"});
  App().options.ShowvarQuote = previous;
  // x was shown three times, as a quoted text, as a plain text and as 2.5, and still has one row.
  // It keeps its place before n, so an update neither appends nor reorders.
  EXPECT_EQ(ShownRows(), (Rows{{"x", "2.5"}, {"n", "12"}}));
  EXPECT_EQ(rows_->FindVariableRow("n"), 1);
  EXPECT_EQ(rows_->FindVariableRow("y"), -1);
}

TEST_F(OutputBuiltins, ShowvarQuotesOnlyWhenTheOptionIsSet) {
  const uint8_t previous = App().options.ShowvarQuote.get();
  App().options.ShowvarQuote = 1;
  RunAll({"q = \"it\"", "showvar(q)"});
  EXPECT_EQ(ShownRows(), (Rows{{"q", "\"it\""}}));
  App().options.ShowvarQuote = 0;
  // q is not assigned again: only the option has changed, so the quotes belong to the display and
  // not to the stored text.
  RunAll({"showvar(q)"});
  EXPECT_EQ(ShownRows(), (Rows{{"q", "it"}}));
  App().options.ShowvarQuote = previous;
}

// A sum has no variable name to label its row, so "unknown" stands in for it. The value goes to
// the rows alone, with no report line and no box.
TEST_F(OutputBuiltins, ShowvarOfAnExpressionUsesTheUnknownRow) {
  EXPECT_EQ(Value("showvar(1 + 2)"), "int:0");
  EXPECT_EQ(ShownRows(), (Rows{{"unknown", "3"}}));
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(OutputBuiltins, ShowvarOfAnArrayShowsEveryElementInRowMajorOrder) {
  // The highest indexes used are 1 and 2, which makes a 2 x 3 array. The four elements never
  // assigned still get rows, with empty values.
  RunAll({"a[1][2] = 5", "a[0][1] = \"t\""});
  EXPECT_EQ(Value("showvar(a)"), "int:0");
  EXPECT_EQ(ShownRows(), (Rows{{"a[0][0]", ""},
                               {"a[0][1]", "t"},
                               {"a[0][2]", ""},
                               {"a[1][0]", ""},
                               {"a[1][1]", ""},
                               {"a[1][2]", "5"}}));
}

TEST_F(OutputBuiltins, ShowvarShowsAnArrayOfNumbersAlikeBeforeAndAfterAnotherKindGoesIn) {
  // 3037000499 * 3 is 9111001497, beyond 32 bits, and a[2] is left unset. b is taken from a here
  // so that a later change to b can be told apart from one to a.
  RunAll({"s = 2.5", "a[0] = 7", "a[1] = s", "a[3] = 3037000499 * 3", "a[4] = -2147483647 - 1", "b = a"});
  EXPECT_EQ(Value("showvar(a)"), "int:0");
  const Rows numbers{{"a[0]", "7"}, {"a[1]", "2.5"}, {"a[2]", ""}, {"a[3]", "9.111001497E+9"}, {"a[4]", "-2.147483648E+9"}};
  EXPECT_EQ(ShownRows(), numbers);
  // The text goes into a and the extreme number into b, so of the rows of a only a[2] may change,
  // and a[4] must keep its old value.
  RunAll({"a[2] = \"t\"", "b[4] = toextnumber(5)"});
  EXPECT_EQ(Value("showvar(a)"), "int:0");
  Rows mixed = numbers;
  mixed[2].second = "t";
  EXPECT_EQ(ShownRows(), mixed);
}

TEST_F(OutputBuiltins, ShowvarOfAFormulaShowsNothing) {
  // w has no value, so y holds a formula rather than a number. showvar still returns 0 but adds no
  // row.
  RunAll({"y = w + 1"});
  EXPECT_EQ(Value("showvar(y)"), "int:0");
  EXPECT_TRUE(ShownRows().empty());
}

TEST_F(OutputBuiltins, GettimemsIsAnUnsignedCountThatWrapsAt32Bits) {
  // Installing a clock returns the one it replaces. Only this first result is the real clock; the
  // second call would return the lambda set here. 2^32 + 5 keeps its low 32 bits, which are 5.
  const MillisecondClock previous = InstallMillisecondClock([] { return (uint64_t{1} << 32) + 5; });
  EXPECT_EQ(Value("gettimems()"), "uint:5");
  InstallMillisecondClock([] { return uint64_t{0xFFFFFFFF}; });
  EXPECT_EQ(Value("gettimems()"), "uint:4294967295");
  InstallMillisecondClock(previous);

  RunAll({"gettimems(1)"});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"In function gettimems exist errors, Line: 1"}));
}

TEST_F(OutputBuiltins, GettimemsAdvancesAtLeastByTheSleptTime) {
  RunAll({"t0 = gettimems()", "sleep(30)", "t1 = gettimems()"});
  std::unique_ptr<VariableItem> t0 = script_.globals.Find("t0");
  std::unique_ptr<VariableItem> t1 = script_.globals.Find("t1");
  uint32_t before = 0;
  uint32_t after = 0;
  t0->value->number->ToUInt(before);
  t1->value->number->ToUInt(after);
  // The unsigned difference holds even if the counter wraps between the readings: from 4294967290
  // to 25 it gives 31. There is no upper bound, since a sleep may last longer than asked.
  EXPECT_GE(static_cast<uint32_t>(after - before), 30u);
}

TEST_F(OutputBuiltins, SleepRefusesHugeAndNonNumericCountsAndReturnsAtOnceForNegativeOnes) {
  // "empty" means that the count was refused and no value came back, while "int:0" is a normal
  // return. The text "5" is refused rather than converted, and 1.9 is accepted.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"sleep(2147483647)", "empty"}, {"sleep(\"5\")", "empty"},
      {"sleep(-1)", "int:0"},         {"sleep(-2147483648)", "int:0"},
      {"sleep(0)", "int:0"},          {"sleep(1.9)", "int:0"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(Value(expression), expected) << expression;
}

TEST_F(OutputBuiltins, SleepEndsWhenTheRunIsStopped) {
  // The stop comes once the sleep is under way.
  std::thread stopper([this, self = platform::CurrentThreadId()] {
    // A failed expectation does not leave the lambda, so the stop is sent in any case and the
    // sleep below is not left to run its ten minutes. self was captured on the test's thread, the
    // one that sleeps.
    EXPECT_TRUE(WaitUntilThreadSleeps(self, 1));
    script_.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  Run("sleep(600000)");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Joining comes before the stop is cleared; otherwise a late Stop() could set it again after the
  // reset.
  stopper.join();
  script_.stop.store(0);
  EXPECT_LT(elapsed, std::chrono::seconds(60)) << "a ten-minute sleep must end with the stop request";
}

}  // namespace
}  // namespace orbenta::test
