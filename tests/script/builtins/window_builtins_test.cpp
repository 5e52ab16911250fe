// Window and message built-ins: unreachable from scripts, run here through
// their branches against a recording set of script windows.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_call.h"
#include "number/operation_test_support.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_windows.h"
#include "script/expr/syntax/equation_item.h"
#include "script/builtins/math_builtins.h"
#include "support/recording_message_boxes.h"
#include "value_description.h"
#include "../expr/expr_test_support.h"

namespace orbenta::test {
namespace {

// Runs the rows of the window and message built-ins by name and checks both the result's
// description and the list of requests the windows received. RecordingWindows notes creating,
// showing, hiding, translating and dispatching, and answers from fixed rules: ids count up from 7,
// a graph's handle is its id plus 1000, and a handle counts as a window from 1000 on.
// WindowBuiltins installs it through scope_, and RunRow returns an item that ValueArg can pass to
// the next row, so a window leads to a graph, a handle and a message. The last fixture goes
// through the parser instead.
class RecordingWindows : public ScriptWindows {
 public:
  std::optional<uint64_t> CreateScriptWindow(int32_t x, int32_t y, int32_t w, int32_t h) override {
    calls.push_back("create " + Frame(x, y, w, h));
    // Windows and graphs share this counter: the first window made is 7, and a graph made after it
    // is 8 with the handle 1008.
    return nextId++;
  }
  std::optional<uint64_t> CreateGraphWindow(int32_t parentKind, uint64_t parent, int32_t x, int32_t y, int32_t w,
                                            int32_t h) override {
    calls.push_back("graph in " + std::to_string(parentKind) + ":" + std::to_string(parent) + " " + Frame(x, y, w, h));
    return nextId++;
  }
  std::optional<uint64_t> GraphWindowHandle(uint64_t graph) override { return graph + 1000; }
  void ShowWindow(uint64_t window) override { calls.push_back("show " + std::to_string(window)); }
  void HideWindow(uint64_t window) override { calls.push_back("hide " + std::to_string(window)); }
  bool IsWindow(uint64_t window) override { return window >= 1000; }
  bool UpdateWindow(uint64_t window) override { return window >= 1000; }
  std::optional<ScriptMessage> GetMessage(uint64_t window) override {
    // Only the handle 1007 has a message waiting. Its fields agree with each other: 0x00140010
    // holds 0x10 = 16 in its low word and 0x14 = 20 in its high word, the same pair as the point.
    if (window != 1007) return std::nullopt;
    return ScriptMessage{window, 0x0201, 1, 0x00140010, 123456, ScriptPoint{16, 20}};
  }
  void DispatchMessage(const ScriptMessage& message) override {
    calls.push_back("dispatch " + std::to_string(message.message));
  }
  void TranslateMessage(const ScriptMessage& message) override {
    calls.push_back("translate " + std::to_string(message.message));
  }
  void PlotPoint(uint64_t, double, double, uint32_t) override {}
  void SetGraphScale(uint64_t, double, double, double, double) override {}

  std::vector<std::string> calls;
  uint64_t nextId = 7;

 private:
  static std::string Frame(int32_t x, int32_t y, int32_t w, int32_t h) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  }
};

// An argument holding a value that the branches made before.
ArgumentMaker ValueArg(std::shared_ptr<VariableItem> item) {
  // Each call of the maker builds a new item from the shared one, so one result can be an argument
  // of several rows. The captured shared_ptr keeps the source alive as long as the maker exists.
  return [item] {
    auto copy = std::make_unique<VariableItem>();
    copy->Copy(*item);
    return copy;
  };
}

class WindowBuiltins : public OperationTest {
 protected:
  WindowBuiltins() { library_.tables.RegisterFunctionNames(); }

  // Runs the row of the name with the arguments; the result item.
  std::shared_ptr<VariableItem> RunRow(const std::string& name, std::vector<ArgumentMaker> arguments) {
    FakeCall call(name, std::move(arguments));
    BuiltinResult result;
    RunBuiltin(call, result);
    return MakeResultItem(std::move(result));
  }

  std::shared_ptr<RecordingWindows> windows_ = std::make_shared<RecordingWindows>();
  // Must stay declared after windows_: members are initialised in declaration order, and this
  // initialiser reads windows_.
  ScopedScriptWindows scope_{windows_};
  ScopedRecordingMessageBoxes boxes_;
};

TEST_F(WindowBuiltins, WindowsAreMadeShownAndAskedAbout) {
  // The height 100.7 arrives as 100, as the recorded "create 10,10,200,100" shows: the fraction is
  // dropped, not rounded up to 101.
  const auto window = RunRow("createwindow", {Arg("10"), Arg("10"), Arg("200"), Arg("100.7")});
  EXPECT_EQ(DescribeResult(window.get()), "ref:4");
  const auto graph = RunRow("creategraphwindow", {ValueArg(window), Arg("1"), Arg("2"), Arg("30"), Arg("40")});
  EXPECT_EQ(DescribeResult(graph.get()), "ref:5");
  const auto handle = RunRow("getwindowid", {ValueArg(graph)});
  EXPECT_EQ(DescribeResult(handle.get()), "ref:3");
  EXPECT_EQ(DescribeResult(RunRow("iswindow", {ValueArg(handle)}).get()), "int:1");
  EXPECT_EQ(DescribeResult(RunRow("updatewindow", {ValueArg(handle)}).get()), "int:1");
  // A value of the right kind whose handle, 5, is below 1000. The row then answers the number 0,
  // unlike an argument of the wrong kind, which gives an empty result.
  auto stale = std::make_shared<VariableItem>();
  stale->value = std::make_unique<XVariable>();
  stale->value->SetHandle(kRefWindow, 5);
  EXPECT_EQ(DescribeResult(RunRow("iswindow", {ValueArg(stale)}).get()), "int:0");
  EXPECT_EQ(DescribeResult(RunRow("showwindow", {ValueArg(handle)}).get()), "empty");
  EXPECT_EQ(DescribeResult(RunRow("hidewindow", {ValueArg(handle)}).get()), "empty");
  // The graph's parent is passed on as kind and id, 4:7, while showing and hiding get the handle 8
  // + 1000 = 1008. The iswindow and updatewindow rows leave no trace here, because the recorder
  // does not note those two requests.
  EXPECT_EQ(windows_->calls, (std::vector<std::string>{"create 10,10,200,100", "graph in 4:7 1,2,30,40",
                                                       "show 1008", "hide 1008"}));
}

TEST_F(WindowBuiltins, ArgumentsOfTheWrongKindDoNothing) {
  // Each entry has a value of the wrong kind in at least one place, except the last, which passes
  // one argument instead of four.
  const std::vector<std::pair<std::string, std::vector<ArgumentMaker>>> calls = {
      {"createwindow", {Arg("1"), Text("a"), Arg("3"), Arg("4")}},
      {"creategraphwindow", {Arg("1"), Arg("1"), Arg("2"), Arg("3"), Arg("4")}},
      {"getwindowid", {Arg("5")}},
      {"iswindow", {Arg("5")}},
      {"showwindow", {Text("w")}},
      {"getmessage", {Arg("5")}},
      {"dispatchmessage", {Arg("5")}},
      {"getmsg", {Arg("5")}},
      {"createwindow", {Arg("1")}},
  };
  for (const auto& [name, arguments] : calls) EXPECT_EQ(DescribeResult(RunRow(name, arguments).get()), "empty") << name;
  // Covers the rows whose requests are recorded. IsWindow, GraphWindowHandle and GetMessage record
  // nothing, so for their rows the empty result above is the only evidence.
  EXPECT_TRUE(windows_->calls.empty());
}

TEST_F(WindowBuiltins, MessagesAreTakenApartByField) {
  RunRow("createwindow", {Arg("0"), Arg("0"), Arg("1"), Arg("1")});
  auto window = std::make_shared<VariableItem>();
  window->value = std::make_unique<XVariable>();
  // The handle is set by hand, because the window made above has the id 7 and the recorder has a
  // message only for 1007.
  window->value->SetHandle(kRefWindow, 1007);
  const auto message = RunRow("getmessage", {ValueArg(window)});
  EXPECT_EQ(DescribeResult(message.get()), "ref:6");

  const std::vector<std::pair<const char*, const char*>> fields = {
      {"message", "uint:513"}, {"time", "uint:123456"}, {"window", "ref:3"}, {"wparam", "ref:1"},
      {"lparam", "ref:1"},     {"point", "ref:7"},      {"Message", "empty"},
  };
  // 0x0201 is 513 in decimal. Field names are matched with their case, so "Message" finds nothing.
  for (const auto& [field, expected] : fields) {
    EXPECT_EQ(DescribeResult(RunRow("getmsg", {ValueArg(message), Text(field)}).get()), expected) << field;
  }
  // Without a field name the row gives the message number, as "message" does; a field that is no
  // text gives an empty result.
  EXPECT_EQ(DescribeResult(RunRow("getmsg", {ValueArg(message)}).get()), "uint:513");
  EXPECT_EQ(DescribeResult(RunRow("getmsg", {ValueArg(message), Arg("1")}).get()), "empty");

  // The point of a message outlives the message value it came from.
  std::shared_ptr<VariableItem> point = RunRow("getmsg", {ValueArg(message), Text("point")});
  const auto lparam = RunRow("getmsg", {ValueArg(message), Text("lparam")});
  EXPECT_EQ(lparam->value->Handle(kRefMessageParameter), std::optional<uint64_t>(0x00140010));
  // Index 1 picks the second coordinate, 20 of {16, 20}.
  EXPECT_EQ(DescribeResult(RunRow("getpoint", {ValueArg(point), Arg("1")}).get()), "int:20");

  RunRow("translatemessage", {ValueArg(message)});
  RunRow("dispatchmessage", {ValueArg(message)});
  EXPECT_EQ(windows_->calls, (std::vector<std::string>{"create 0,0,1,1", "translate 513", "dispatch 513"}));
}

TEST_F(WindowBuiltins, HeadlessNothingIsMade) {
  // Replaces the fixture's recorder for the length of this test, so the row has no windows to ask.
  ScopedScriptWindows none(nullptr);
  EXPECT_EQ(DescribeResult(RunRow("createwindow", {Arg("1"), Arg("2"), Arg("3"), Arg("4")}).get()), "empty");
}

// The assignment that receives a new window learns of it from its expression.
TEST_F(WindowBuiltins, MakingAWindowMarksTheCallingExpression) {
  // Gives the row an expression to mark. The pointer is null until the test sets it, which has to
  // happen before RunBuiltin.
  struct CallInExpression : FakeCall {
    using FakeCall::FakeCall;
    EquationItem* CallingExpression() const override { return expression; }
    EquationItem* expression = nullptr;
  };
  for (const bool made : {true, false}) {
    ScopedScriptWindows maybeNone(made ? windows_ : nullptr);
    EquationItem expression;
    CallInExpression call("createwindow", {Arg("1"), Arg("2"), Arg("3"), Arg("4")});
    call.expression = &expression;
    BuiltinResult result;
    RunBuiltin(call, result);
    // The mark depends on a window really being made: with the same arguments but no windows
    // installed it stays 0.
    EXPECT_EQ(expression.windowCreated, made ? 1 : 0);
  }
}

// Their names are not built-in names: a script cannot call them.
class WindowNames : public ExpressionTest {};

// The refusal comes from parsing, before any row could run, whereas RunRow reaches the same rows
// directly by name.
TEST_F(WindowNames, CallsOfTheWindowNamesAreUnknownFunctions) {
  for (const char* text : {"createwindow(10, 10, 200, 100)", "showwindow(1)", "getmsg(1, \"point\")",
                           "creategraphwindow(1, 2, 3, 4, 5)", "getmessage(1)"}) {
    EXPECT_EQ(Parse(text).item->error, kEquationUnknownFunction) << text;
  }
}

}  // namespace
}  // namespace orbenta::test
