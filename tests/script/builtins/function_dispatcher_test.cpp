// The dispatcher of function calls and the numeric built-ins' branches.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_call.h"
#include "funclib/xfunclib.h"
#include "runtime/orbcoverflow_error.h"
#include "script/builtins/builtin_table.h"
#include "settings/app_context.h"
#include "support/recording_message_boxes.h"
#include "support/recording_report_output.h"

namespace orbenta::test {
namespace {

// Sends fake calls, each a name with a list of argument makers, through the function dispatcher
// and checks everything a call can leave behind. That is the result as text, how often each
// argument was evaluated, the report lines, the message boxes, the interpreter's errors and the
// user functions reached. The path under test is: look up the name, check the argument count,
// evaluate the arguments in order, then run the branch, with names outside the built-in list going
// to a user function. The recorders gather over a whole test, so loops over cases clear them or
// take their contents between calls.
class DispatcherTest : public OperationTest {
 protected:
  // The list of built-in names is filled before a test body runs; the tests below count it and
  // depend on listed names being told apart from user functions.
  DispatcherTest() { library_.tables.RegisterFunctionNames(); }

  // Takes the call by reference so that the test can read its evaluations and reports afterwards.
  std::unique_ptr<VariableItem> Call(FakeCall& call) { return dispatcher_.Call(call); }

  // For tests that need only the result: the call is local, so its evaluation counts are gone on
  // return.
  std::string CallText(const std::string& name, std::vector<ArgumentMaker> arguments) {
    FakeCall call(name, std::move(arguments));
    const std::unique_ptr<VariableItem> item = Call(call);
    return ResultText(library_, item.get());
  }

  TestDispatcher dispatcher_;
  ScopedRecordingMessageBoxes boxes_;
  ScopedRecordingReportOutput report_;
};

// Progressions: arphn(2, 3, 4) is 2 + (4 - 1) * 3 = 11, and a fourth argument changes nothing.
// arphsum(1, 100, 100) is (1 + 100) * 100 / 2 = 5050. In geosum(1, 16, 2) the 16 is the term after
// the last one added: 1 + 2 + 4 + 8 = 15. arphd(10, 4, 5, 2) is (10 - 4) / (5 - 2) = 2, while a
// position of 0 gives the empty value.
TEST_F(DispatcherTest, NumericBuiltins) {
  struct Case {
    const char* name;
    std::vector<ArgumentMaker> arguments;
    const char* expected;
  };
  // Factorials: factorialdbl(7) is 7 * 5 * 3 * 1 = 105 and factorialmulti(10, 3) is 10 * 7 * 4 * 1
  // = 280. factorial(2.5) gives 6, the factorial of 3, and a negative number gives 1. Tetration
  // works from the top down: 2 with height 4 is 2 ^ (2 ^ (2 ^ 2)) = 65536. multinom(4, 2, 2) is 4!
  // / (2! * 2!) = 6, but 0 when the parts do not add up to the first number, as with 5, 2, 2.
  const std::vector<Case> cases = {
      {"log", {Arg("8"), Arg("2")}, "3"},
      {"lg", {Arg("100")}, "2"},
      {"min", {Arg("2"), Arg("2")}, "2"},
      {"min", {Arg("3"), Arg("1.5")}, "1.5"},
      {"max", {Arg("3"), Arg("1.5")}, "3"},
      {"max", {Arg("2"), Arg("2")}, "2"},
      {"mid", {Arg("1"), Arg("2")}, "1.5"},
      {"mid", {}, "0"},
      {"mod", {Arg("7"), Arg("3")}, "1"},
      {"factorial", {Arg("0")}, "1"},
      {"factorial", {Arg("5")}, "120"},
      {"factorial", {Arg("2.5")}, "6"},
      {"factorial", {Arg("-3")}, "1"},
      {"factorialdbl", {Arg("0")}, "1"},
      {"factorialdbl", {Arg("7")}, "105"},
      {"factorialdbl", {Arg("8")}, "384"},
      {"factorialmulti", {Arg("10"), Arg("3")}, "280"},
      {"factorialsuper", {Arg("1")}, "1"},
      {"factorialsuper", {Arg("3")}, "36"},
      {"factorialmultiply", {Arg("3"), Arg("3")}, "432"},
      {"tetration", {Arg("2"), Arg("3")}, "16"},
      {"tetration", {Arg("2"), Arg("4")}, "65536"},
      {"tetration", {Arg("3"), Arg("2")}, "27"},
      {"tetration", {Arg("5"), Arg("1")}, "5"},
      {"tetration", {Arg("5"), Arg("0")}, "5"},
      {"multinom", {Arg("4"), Arg("2"), Arg("2")}, "6"},
      {"multinom", {Arg("5"), Arg("2"), Arg("2")}, "0"},
      {"multinom", {Arg("7")}, "1"},
      {"multinom", {}, "0"},
      {"countcombin", {Arg("5"), Arg("2")}, "10"},
      {"countcombin", {Arg("5"), Arg("0")}, "1"},
      {"countcombin", {Arg("5"), Arg("5")}, "1"},
      {"countcombin", {Arg("3"), Arg("5")}, "0"},
      {"arrangement", {Arg("5"), Arg("2")}, "20"},
      {"arrangement", {Arg("3"), Arg("3")}, "6"},
      {"arrangement", {Arg("2"), Arg("3")}, "0"},
      {"arphn", {Arg("2"), Arg("3"), Arg("4")}, "11"},
      {"arphn", {Arg("2"), Arg("3"), Arg("4"), Arg("99")}, "11"},
      {"arphn", {}, "0"},
      {"arphn", {Arg("8")}, "1"},
      {"arphsum", {Arg("1"), Arg("100"), Arg("100")}, "5050"},
      {"geonum", {Arg("3"), Arg("2"), Arg("4")}, "24"},
      {"geosum", {Arg("1"), Arg("16"), Arg("2")}, "15"},
      {"arphd", {Arg("10"), Arg("4"), Arg("5"), Arg("2")}, "2"},
      {"arphd", {Arg("10"), Arg("4"), Arg("0"), Arg("2")}, "empty"},
      {"geod", {Arg("12"), Arg("4")}, "3"},
      {"rad", {Arg("27"), Arg("3")}, "3"},
      {"rad", {Arg("16"), Arg("2")}, "4"},
      {"gmid", {Arg("2"), Arg("8")}, "4"},
      {"gmid", {}, "0"},
      {"noc", {Arg("4"), Arg("6")}, "12"},
      {"noc", {Arg("3"), Arg("5"), Arg("7")}, "105"},
      {"noc", {Arg("5")}, "5"},
      {"noc", {Arg("4.0"), Arg("-6")}, "12"},
      {"noc", {}, "0"},
      {"nod", {Arg("12"), Arg("18")}, "6"},
      {"nod", {Arg("7"), Arg("0")}, "7"},
      {"nod", {Arg("0"), Arg("0")}, "0"},
      {"nod", {Arg("-3"), Arg("5")}, "1"},
      {"nod", {Arg("-4"), Arg("6")}, "2"},
      {"nod", {Arg("4.5"), Arg("3")}, "1.5"},
      // "pi" and "e" are built-in names without a branch.
      {"pi", {Arg("1")}, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCall call(c.name, c.arguments);
    const std::unique_ptr<VariableItem> item = Call(call);
    EXPECT_EQ(ResultText(library_, item.get()), c.expected);
    // No report means that the count was accepted, even for the lists without arguments, which
    // give 0.
    EXPECT_TRUE(call.reports.empty());
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
  // Shows that the names were all handled as built-ins, "pi" included: having no branch does not
  // send it to the user functions.
  EXPECT_TRUE(dispatcher_.userCalls.empty());
  EXPECT_TRUE(TakeErrors().empty());
}

// No logarithm of 0 or below, nor to a base of 0 or below: a calculation
// error on the statement's line that ends the run, whatever the kind.
TEST_F(DispatcherTest, ALogarithmOfZeroOrBelowIsACalculationErrorThatStopsTheRun) {
  // The expected error is the line number, a colon and the library's own message, so a change to
  // the message wording does not break the test.
  const std::string noValue = std::string("2:") + FuncLib().MessageText(kMessageLogarithmOfZero);
  const std::string noBase = std::string("2:") + FuncLib().MessageText(kMessageLogarithmBase);
  struct Case {
    const char* name;
    std::vector<ArgumentMaker> arguments;
    std::string error;
  };
  // The last case has both a bad value and a bad base, and expects the message about the base: the
  // base is judged first.
  const std::vector<Case> cases = {
      {"lg", {Arg("0")}, noValue},
      {"lg", {Arg("-2.5")}, noValue},
      {"lg", {Arg("-1")}, noValue},
      {"lg", {Arg("-1000000000000")}, noValue},
      {"log", {Arg("0"), Arg("2")}, noValue},
      {"log", {Arg("-8"), Arg("2")}, noValue},
      {"log", {Arg("8"), Arg("-2")}, noBase},
      {"log", {Arg("8"), Arg("0")}, noBase},
      {"log", {Arg("-8"), Arg("0")}, noBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.error);
    // Each case leaves the interpreter stopped, so the flag is cleared first; otherwise the check
    // for 1 below could pass on the previous case's stop.
    SetStopped(false);
    FakeCall call(c.name, c.arguments);
    const std::unique_ptr<VariableItem> item = Call(call);
    // "error" is a result of its own here, different from the "empty" that a wrong argument gives.
    EXPECT_EQ(ResultText(library_, item.get()), "error");
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{c.error});
    EXPECT_EQ(interpreter_.stop.load(), 1);
  }
  // With the stop cleared, the logarithm of 1 works again: its result of 0 is an ordinary value
  // and raises no error.
  SetStopped(false);
  EXPECT_EQ(CallText("lg", {Arg("1")}), "0");
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DispatcherTest, ANonNumberArgumentGivesTheEmptyValueSilently) {
  struct Case {
    const char* name;
    std::vector<ArgumentMaker> arguments;
  };
  // A text is refused even when it reads as a number, as "6" does for nod, and so is an empty
  // value. The position does not matter: first, middle and last places are all tried.
  const std::vector<Case> cases = {
      {"mid", {Arg("1"), Text("a"), Arg("3")}},
      {"multinom", {Arg("4"), Text("a")}},
      {"gmid", {Arg("2"), Text("a")}},
      {"noc", {Arg("2"), Text("x")}},
      {"arphn", {Text("a")}},
      {"log", {Text("a"), Arg("2")}},
      {"factorial", {Empty()}},
      {"nod", {Arg("4"), Text("6")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCall call(c.name, c.arguments);
    EXPECT_EQ(ResultText(library_, Call(call).get()), "empty");
    EXPECT_TRUE(call.reports.empty());
  }
  // A good call after the refused ones shows that they left nothing behind that disturbs the next
  // call.
  EXPECT_EQ(CallText("noc", {Arg("4"), Arg("6")}), "12");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(DispatcherTest, EveryArgumentIsEvaluatedOnceInOrderUpToTheFirstNonNumber) {
  FakeCall list("mid", {Arg("1"), Arg("2"), Arg("3")});
  Call(list);
  // One counter for each argument, in order. A 2 would mean that an argument with a side effect
  // had run twice.
  EXPECT_EQ(list.evaluations, (std::vector<int>{1, 1, 1}));

  FakeCall stopped("mid", {Arg("1"), Text("a"), Arg("3")});
  Call(stopped);
  // The text in second place ends the evaluation, so the third argument is not touched.
  EXPECT_EQ(stopped.evaluations, (std::vector<int>{1, 1, 0}));

  FakeCall fixed("arphd", {Arg("10"), Arg("4"), Arg("5"), Arg("2")});
  Call(fixed);
  EXPECT_EQ(fixed.evaluations, (std::vector<int>{1, 1, 1, 1}));

  // The same rule for a built-in with a fixed number of arguments: the second is not evaluated
  // once the first has failed.
  FakeCall firstNotANumber("log", {Text("a"), Arg("2")});
  Call(firstNotANumber);
  EXPECT_EQ(firstNotANumber.evaluations, (std::vector<int>{1, 0}));
}

TEST_F(DispatcherTest, AWrongArgumentCountWritesTheReportLine) {
  FakeCall call("log", {Arg("8")}, 6);
  EXPECT_EQ(ResultText(library_, Call(call).get()), "empty");
  EXPECT_EQ(report_.Lines(), (std::vector<std::string>{"In function log exist errors, Line: 7"}));
}

TEST_F(DispatcherTest, AWrongArgumentCountIsReportedWhereTheRowSaysSo) {
  struct Case {
    const char* name;
    int arguments;
    bool reported;
  };
  // The flag tells which built-ins report a wrong count and which give the empty value without a
  // word. Both kinds return the same result, so a script can tell them apart only by the report.
  const Case cases[] = {
      {"log", 1, true},       {"ln", 2, true},          {"arphd", 3, true},   {"geod", 1, true},
      {"nod", 3, true},       {"factorial", 0, true},   {"isarray", 2, true}, {"gettimems", 1, true},
      {"abs", 2, false},      {"setpoint", 3, false},   {"equal", 1, false},  {"creatematrix", 1, false},
      {"calcvalues", 5, false}, {"seekfile", 1, false},
      // Two numbers are too few for a progression and too many for a short one.
      {"arphn", 2, true},     {"geosum", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are all valid numbers, so nothing but their count can be the cause of the
    // refusal.
    std::vector<ArgumentMaker> arguments(static_cast<size_t>(c.arguments), Arg("1"));
    FakeCall call(c.name, arguments);
    EXPECT_EQ(ResultText(library_, Call(call).get()), "empty");
    // A reported case holds exactly one entry, line index 0, which is the line of a call made
    // without one.
    EXPECT_EQ(call.reports, c.reported ? std::vector<int32_t>{0} : std::vector<int32_t>{});
    // The count is checked before the arguments: none has been evaluated, so a refused call has no
    // side effects.
    EXPECT_EQ(call.evaluations, std::vector<int>(static_cast<size_t>(c.arguments), 0));
    EXPECT_EQ(report_.Lines().size(), c.reported ? 1u : 0u);
    // The report is shared by the cases; without this the next one would count the line written
    // here.
    report_.Clear();
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(DispatcherTest, TheChainHasEveryNameOnceWithItsCounts) {
  EXPECT_EQ(BuiltinRows().size(), 123u);
  // Compares addresses, not names: if two rows had the same name, the search could return only one
  // of them and the other would fail here.
  for (const BuiltinRow& row : BuiltinRows()) EXPECT_EQ(FindBuiltinRow(row.name), &row) << row.name;
  // Every listed name except "pi" and "e" has a row; the eleven window and
  // message rows are not listed.
  size_t listedWithRow = 0;
  for (const char* name : library_.tables.FunctionNames()) {
    if (FindBuiltinRow(name) != nullptr) ++listedWithRow;
  }
  // 112 listed rows and the 11 unlisted ones make up the 123 above. A new built-in changes these
  // numbers together.
  EXPECT_EQ(listedWithRow, 112u);
  EXPECT_FALSE(IsBuiltinName("createwindow"));
  EXPECT_TRUE(IsBuiltinName("pi"));
  // Names are matched with their case: "log" is a built-in and "Log" is not.
  EXPECT_FALSE(IsBuiltinName("Log"));
  const BuiltinRow* setpoint = FindBuiltinRow("setpoint");
  ASSERT_NE(setpoint, nullptr);
  EXPECT_TRUE(setpoint->Accepts(2));
  EXPECT_TRUE(setpoint->Accepts(4));
  // The accepted counts need not be a range: two and four are allowed, three is not.
  EXPECT_FALSE(setpoint->Accepts(3));
}

TEST_F(DispatcherTest, NamesOutsideTheListGoToTheUserFunctions) {
  // Gives 42 whatever the name and arguments, so a result of 42 proves that the call came this
  // way.
  dispatcher_.userFunction = [](BuiltinCall&) {
    auto value = std::make_unique<XVariable>();
    value->number = NumberFrom("42");
    return value;
  };
  EXPECT_EQ(CallText("square", {Arg("3")}), "42");
  // A window name is not in the list: a script function of that name is called.
  EXPECT_EQ(CallText("createwindow", {}), "42");
  // A built-in name always wins.
  EXPECT_EQ(CallText("log", {Arg("8"), Arg("2")}), "3");
  // "log" is missing from this list although it was called while a user function was set.
  EXPECT_EQ(dispatcher_.userCalls, (std::vector<std::string>{"square", "createwindow"}));

  // Without a user function an unknown name gives the empty value and no message box.
  dispatcher_.userFunction = nullptr;
  EXPECT_EQ(CallText("unknown", {}), "empty");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(DispatcherTest, ErrorsAreShownWithTheirOwnTextAndEndTheCall) {
  struct Case {
    const char* name;
    std::vector<ArgumentMaker> arguments;
    const char* caption;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"noc", {Arg("3"), Arg("0")}, "Calculation error",
       "Calculation error: The least common multiple of a list holding 0 does not exist"},
      {"noc", {Arg("0.3"), Arg("2")}, "Calculation error",
       "Calculation error: The least common multiple needs whole numbers"},
      {"factorialmulti", {Arg("10"), Arg("0")}, "Calculation error",
       "Calculation error: The step of a multifactorial must be above 0"},
  };
  std::vector<Case> all = cases;
  // Declared outside the loop because the case added below keeps only a pointer to its characters,
  // which must stay valid until the last loop has read it.
  std::string notAvailableText;
  // A name whose family is not part of the program yet, while there is one.
  for (const BuiltinRow& row : BuiltinRows()) {
    // Skips rows that have a branch, and unlisted names too, since those would go to the user
    // functions and show no error. If no row is left, no case is added.
    if (row.branch != nullptr || !IsBuiltinName(row.name)) continue;
    notAvailableText = std::string("Calculation error: The built-in function ") + row.name + " is not available";
    // A count that is not above 0 gives an empty list; otherwise the call gets the exact number of
    // arguments, so that it passes the count check and reaches the error.
    all.push_back({row.name, std::vector<ArgumentMaker>(row.count > 0 ? static_cast<size_t>(row.count) : 0, Arg("1")),
                   "Calculation error", notAvailableText.c_str()});
    // One such row is enough, and giving the string a second value could leave the stored pointer
    // dangling.
    break;
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    boxes_->Clear();
    // A call ended by an error returns no item, where a refused argument gives an empty value.
    EXPECT_EQ(CallText(c.name, c.arguments), "null");
    const auto shown = boxes_->Boxes();
    // Ends the test unless there is exactly one box, because the lines below read the first.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, c.caption);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].icon, platform::MessageIcon::Warning);
  }
}

TEST_F(DispatcherTest, ExceptionsOfAUserFunctionAreShown) {
  // The return type has to be written out: a lambda that only throws would otherwise return void
  // and would not fit the handler.
  dispatcher_.userFunction = [](BuiltinCall&) -> std::unique_ptr<XVariable> {
    throw orbcoverflow_error("overflow", orbcoverflow_error::kMultiplication, 70000, 70000);
  };
  EXPECT_EQ(CallText("f", {}), "null");
  dispatcher_.userFunction = [](BuiltinCall&) -> std::unique_ptr<XVariable> {
    throw std::runtime_error("the include file is gone");
  };
  EXPECT_EQ(CallText("f", {}), "null");
  const auto shown = boxes_->Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Calculation error");
  // The expected text is built from an equal exception, so it follows the wording of
  // BuildMessage() and not the "overflow" passed in.
  EXPECT_EQ(shown[0].text,
            "Calculation error: " +
                orbcoverflow_error("overflow", orbcoverflow_error::kMultiplication, 70000, 70000).BuildMessage());
  // An exception of another kind gets a different caption and icon, and its what() text stands
  // alone without the "Calculation error: " prefix.
  EXPECT_EQ(shown[1].caption, "Orbenta Error");
  EXPECT_EQ(shown[1].text, "the include file is gone");
  EXPECT_EQ(shown[1].icon, platform::MessageIcon::Error);

  // Running out of memory is the exception to the rule: although std::bad_alloc is a
  // std::exception too, it must pass through the dispatcher to the caller and not end in a box.
  dispatcher_.userFunction = [](BuiltinCall&) -> std::unique_ptr<XVariable> { throw std::bad_alloc(); };
  FakeCall call("f", {});
  EXPECT_THROW(Call(call), std::bad_alloc);
}

TEST_F(DispatcherTest, EnableExtNumberSetsTheOption) {
  // Turned off first and then on, so that both checks see a change made by the call, whatever the
  // option was before. A number other than 0 turns it on, 2.5 included.
  EXPECT_EQ(CallText("enable_extnumber", {Arg("0")}), "empty");
  EXPECT_FALSE(App().options.EnableExtNumber);
  EXPECT_EQ(CallText("enable_extnumber", {Arg("2.5")}), "empty");
  EXPECT_TRUE(App().options.EnableExtNumber);
}

}  // namespace
}  // namespace orbenta::test

namespace orbenta::test {
namespace {

// Must stand before the included table, which is made of these. The arguments are kept as text so
// that long numbers do not lose digits on the way to Arg().
struct ExtremeCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* expected;
};

#include "extreme_cases.inc"

// Results that need the extreme-number operations: 50 fraction digits
// computed with 60 and compared up to the last two, as the library cuts.
TEST_F(DispatcherTest, ExtremeNumberPaths) {
  Use({true, 1, 0});
  App().options.LogExact = 60;
  App().options.RadExact = 60;
  App().options.DivExact = 60;
  // Products and powers cut to 70 digits: far beyond the 50 compared; no
  // memory question before the powers.
  const ProgramOptions saved = App().options;
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 70;
  App().options.DelMoreStep = 70;
  App().options.ProgramMemorySizeIndex64 = 34;
  // Comes after the options are set: the library works with the values it loads here, so a later
  // change would not reach it without another load.
  library_.LoadOptions();  // as at the start of a run
  library_.SetConstantFromText(LibraryConstants::kE, kEDigits);
  for (const ExtremeCase& c : kExtremeCases) {
    SCOPED_TRACE(c.name);
    std::vector<ArgumentMaker> arguments;
    for (const std::string& text : c.arguments) arguments.push_back(Arg(text));
    // Emptied for each case so that a box is blamed on the call that raised it.
    boxes_->Clear();
    const std::string value = CallText(c.name, arguments);
    const std::vector<std::string> errors = TakeErrors();
    // An unexpected box becomes a failure that shows its text, which says more than the wrong
    // value alone.
    for (const auto& box : boxes_->Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    const std::string expected = c.expected;
    // An expected text without a point is a whole number and must match in full.
    if (expected.find('.') == std::string::npos) {
      EXPECT_EQ(value, expected);
    } else {
      // Leaves out the last two characters of the expected text: one of 52 characters is compared
      // over its first 50. The full value is printed on failure, since the comparison shows only
      // the shortened one.
      EXPECT_EQ(value.substr(0, expected.size() - 2), expected.substr(0, expected.size() - 2)) << value;
    }
    EXPECT_TRUE(errors.empty());
  }
  App().options.DelMoreExist = saved.DelMoreExist.get();
  App().options.DelMoreMuch = saved.DelMoreMuch.get();
  App().options.DelMoreStep = saved.DelMoreStep.get();
  App().options.ProgramMemorySizeIndex64 = saved.ProgramMemorySizeIndex64.get();
  // Loads once more, so that the library agrees with the options just restored and does not keep
  // the 70-digit cut.
  library_.LoadOptions();
}

}  // namespace
}  // namespace orbenta::test
