// Formula, graph, random and precision built-ins called from script
// statements.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "script/builtins/formula_builtins.h"
#include "script/builtins/graph_list.h"
#include "script/builtins/script_windows.h"
#include "script/values/variable_array.h"
#include "script_call_support.h"
#include "value_description.h"

namespace orbenta::test {
namespace {

// Runs script statements through the real built-ins and compares what comes back as short texts, a
// kind and a value such as "int:5", so that a result of the right value but the wrong kind fails
// too. Value() runs one expression and describes it, RunAll() runs statements for their effects,
// and Lines() gives the report lines that refused calls leave. Variables live on between
// statements of one test, so later expressions depend on earlier assignments. Graphs and windows
// are replaced for the length of a test by a list and a recorder that the test can inspect.
struct Case {
  const char* expression;
  const char* expected;
};

class FormulaBuiltins : public ScriptBuiltinTest {
 protected:
  // The item that Run() returns lives until the end of this statement, so the raw pointer stays
  // valid while its description is built.
  std::string Value(const std::string& expression) { return DescribeResult(Run(expression).get()); }

  // The values of `count` rand() calls made by statements on a new thread,
  // as a new script run makes them.
  std::vector<std::string> RandOnNewThread(int count) {
    std::vector<std::string> values;
    // The thread uses the fixture's interpreter and fills a local vector without a lock. That
    // works because the calling thread does nothing but wait in join() until the last value is
    // stored.
    std::thread run([&] {
      for (int i = 0; i < count; ++i) values.push_back(Value("rand()"));
    });
    run.join();
    return values;
  }

  // Must be declared before graphScope_: members are initialised in declaration order, and the
  // scope is built from this pointer.
  std::shared_ptr<LockedGraphList> graphs_ = std::make_shared<LockedGraphList>();
  ScopedMainGraphList graphScope_{graphs_};
};

// Red is the lowest byte, green the next and blue the third, so blue 255 gives 255 * 65536 =
// 16711680. A component is cut to a whole number and then to its low byte: 1.9 gives 1, 256 gives
// 0 and -1 gives 255. A text counts as 0, which leaves only green in color("a", 1, 0) = 256.
TEST_F(FormulaBuiltins, ColourNumbersKeepTheLowByteOfEachComponent) {
  const std::vector<Case> cases = {
      {"color(255, 0, 0)", "uint:255"},    {"color(0, 0, 255)", "uint:16711680"},
      {"color(0, 255, 0)", "uint:65280"},  {"color(256, 0, 0)", "uint:0"},
      {"color(-1, 0, 0)", "uint:255"},     {"color(1.9, 0, 0)", "uint:1"},
      {"color(\"a\", 1, 0)", "uint:256"},  {"color(255, 0, 0) == color_Red", "int:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
  RunAll({"color(1, 2)", "rand(5)"}, 3);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"In function color exist errors, Line: 4",
                                               "In function rand exist errors, Line: 4"}));
}

TEST_F(FormulaBuiltins, RandSeedsOnlyTheFirstRunOfTheProcess) {
  // Has to come first: another test in the same process may already have used up the one seeded
  // run.
  ResetRandomGenerator();
  EXPECT_EQ(RandOnNewThread(3), (std::vector<std::string>{"int:8737", "int:10287", "int:8992"}));
  // The second and third threads give the same three numbers, so a new thread starts its own
  // sequence afresh instead of continuing the one before it.
  EXPECT_EQ(RandOnNewThread(3), (std::vector<std::string>{"int:41", "int:18467", "int:6334"}));
  EXPECT_EQ(RandOnNewThread(3), (std::vector<std::string>{"int:41", "int:18467", "int:6334"}));
}

TEST_F(FormulaBuiltins, ExactDigitsModeStartsAtZeroAndTakesModesBelowFour) {
  // A separate library shows the starting value, whatever has been done to the fixture's library_.
  XFuncLib fresh;
  EXPECT_EQ(fresh.ExactDigitsMode.load(), 0);
  // The steps build on each other. The refused 4 and the refused text "1" both expect the 2 set by
  // the first step, while -1 is accepted because only an upper limit applies, and 3.9 is cut to 3.
  const std::vector<std::pair<const char*, int32_t>> steps = {
      {"setexactoption(2)", 2}, {"setexactoption(4)", 2},  {"setexactoption(\"1\")", 2},
      {"setexactoption(-1)", -1}, {"setexactoption(3.9)", 3}, {"setexactoption(0)", 0},
  };
  for (const auto& [statement, mode] : steps) {
    // The result is empty whether the mode was taken or refused, so the stored mode is the only
    // way to tell.
    EXPECT_EQ(Value(statement), "empty") << statement;
    EXPECT_EQ(library_.ExactDigitsMode.load(), mode) << statement;
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(FormulaBuiltins, SetexactGivesAnExtremeCopyAndLeavesTheVariable) {
  // x is read back after the call to show that the conversion works on a copy: y is an extreme
  // number while x is still an int.
  RunAll({"x = 2", "y = setexact(x, 50, 0, 0)"});
  EXPECT_EQ(Value("y"), "ext:2");
  EXPECT_EQ(Value("x"), "int:2");
  EXPECT_EQ(Value("setexact(2.5, 1, 2, 3)"), "ext:2.5");
  // The first call has three arguments where four are needed, the second a text where a number is
  // needed. Both are reported, and in the same words.
  RunAll({"setexact(2, 50, 0)", "setexact(2, \"a\", 0, 0)"});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"In function setexact exist errors, Line: 1",
                                               "In function setexact exist errors, Line: 1"}));
}

TEST_F(FormulaBuiltins, PowRaisesNumbersOnly) {
  std::string text;
  // Reads the digits alone, without the kind that Value() would put before them.
  Run("pow(2, 10)")->value->GetValue(text);
  EXPECT_EQ(text, "1024");
  // A text made of digits is not converted: "2" is refused just as the matrix is.
  EXPECT_EQ(Value("pow(\"2\", 10)"), "empty");
  EXPECT_EQ(Value("pow(2, creatematrix())"), "empty");
}

TEST_F(FormulaBuiltins, SizeofReadsArraySizesWithoutEvaluating) {
  // The highest index fixes the size: a[4] makes five elements, and b[1][2] makes an array of 2 by
  // 3.
  RunAll({"a[4] = 0", "b[1][2] = 7"});
  // The index inside the brackets only marks the argument as an array element; a[0] and a[3] both
  // give 5. Without brackets, or within a larger expression, the answer is 1, and an unknown array
  // gives 0.
  const std::vector<Case> cases = {
      {"sizeof(a[0])", "int:5"},   {"sizeof(a[3])", "int:5"},      {"sizeof(a)", "int:1"},
      {"sizeof(print(\"side effect\"))", "int:1"}, {"sizeof(a[0] + 1)", "int:1"},
      {"sizeof(nosuch[0])", "int:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
  EXPECT_TRUE(Lines().empty()) << "the argument is never evaluated";

  // With more than one dimension the result is itself an array, holding one size for each
  // dimension.
  const std::unique_ptr<VariableItem> sizes = Run("sizeof(b[0][0])");
  // These three checks end the test on failure, because the loop below dereferences both the item
  // and its array.
  ASSERT_NE(sizes, nullptr);
  ASSERT_EQ(sizes->kind, kItemArray);
  ASSERT_NE(sizes->array, nullptr);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < 2; ++i) {
    // The array of sizes has one dimension, so one index is enough: 0 reads the 2 and 1 reads the
    // 3.
    const std::array<int32_t, 1> at = {i};
    texts.push_back(DescribeResult(sizes->array->GetElement(at).get()));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"int:2", "int:3"}));

  RunAll({"sizeof()"});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"In function sizeof exist errors, Line: 1"}));
}

TEST_F(FormulaBuiltins, PointsAreMadeAndRead) {
  // Index 0 reads the first coordinate and 1 the second; other numbers give 0, as does a value
  // that is no point. The text "1" is not read as 1 but gives the first coordinate. Coordinates
  // are cut towards zero, so -2.5 becomes -2.
  const std::vector<Case> cases = {
      {"getpoint(setpoint(3, 4), 0)", "int:3"},   {"getpoint(setpoint(3, 4), 1)", "int:4"},
      {"getpoint(setpoint(3, 4), 2)", "int:0"},   {"getpoint(setpoint(3, 4), -1)", "int:0"},
      {"getpoint(setpoint(3, 4), \"1\")", "int:3"}, {"getpoint(5, 0)", "int:0"},
      {"getpoint(setpoint(1.9, -2.5), 1)", "int:-2"}, {"setpoint(1, \"a\")", "empty"},
      {"setpoint(1, 2)", "ref:7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
  // setpoint takes two arguments to make a point or four to plot one, so three fit neither form.
  RunAll({"getpoint(1)", "setpoint(1, 2, 3)"});
  EXPECT_TRUE(Lines().empty()) << "wrong counts of these built-ins are silent";
}

TEST_F(FormulaBuiltins, SetformulaStoresTheUnevaluatedExpressionInAGlobal) {
  EXPECT_EQ(Value("setformula(f, x ^ 2 + 1)"), "empty");
  // A null item, not an empty value, is what an unknown name gives here, so the call above did not
  // create f.
  EXPECT_EQ(Run("f"), nullptr) << "no variable f: nothing is stored";

  RunAll({"f = 0"});
  // The same call succeeds once f exists; its result is now a reference, no longer the empty
  // value.
  EXPECT_EQ(Value("setformula(f, x ^ 2 + 1)"), "ref:2");
  const std::unique_ptr<XVariable> stored = script_.globals.GetValueCopy("f");
  ASSERT_NE(stored, nullptr);
  ASSERT_NE(stored->Formula(), nullptr);
  // The stored text is the expression without its spaces. x has no value in this test, which is no
  // obstacle because the formula is not evaluated.
  EXPECT_EQ(stored->Formula()->text, "x^2+1");
  EXPECT_EQ(DescribeResult(Run("sizeof(1)").get()), "int:1");
  EXPECT_EQ(Value("setformula(3, x)"), "empty");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "In function setformula exist errors, Line: 1: the first argument is no variable's name: the "
                         "formula is stored in the variable it names, which must exist, as in f = 0; setformula(f, x ^ "
                         "2 + 1);"}))
      << "a first argument that names no variable is a script error, and says so";
}

TEST_F(FormulaBuiltins, DrawgraphAppendsAScriptGraphRecord) {
  RunAll({"f = 0", "setformula(f, x ^ 2 + 1)", "drawgraph(f, \"t\", color_Red)"});
  // Ends the test unless there is exactly one record; with an empty list the callback below would
  // not run and its checks would pass unseen.
  ASSERT_EQ(graphs_->Count(), 1u);
  graphs_->VisitGraphs([](const GraphRecord& record) {
    // A failed ASSERT inside the callback returns from the callback only, which is enough to keep
    // the next lines from using a null pointer.
    ASSERT_NE(record.equation, nullptr);
    EXPECT_EQ(record.equation->text, "x^2+1");
    ASSERT_NE(record.equation->elements, nullptr);
    EXPECT_EQ(record.equation->elements->ToText(), "x^2+1");
    EXPECT_EQ(record.active, 1);
    EXPECT_EQ(record.colour, 0x0000FFu);
    EXPECT_EQ(record.variable, "t");
    EXPECT_EQ(record.scriptCreated, 1);
  });

  // Each of the three calls has one wrong argument: a number as the name, a variable that holds 5
  // and no formula, and a text as the colour. The count must therefore stay at 1.
  RunAll({"g = 5", "drawgraph(f, 1, color_Red)", "drawgraph(g, \"t\", 1)", "drawgraph(f, \"t\", \"red\")"}, 8);
  EXPECT_EQ(graphs_->Count(), 1u);
  // Each says what is wrong, in words a user can act on.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "In function drawgraph exist errors, Line: 9: the second argument must be a text, the name "
                         "of the formula's variable, such as \"x\"",
                         "In function drawgraph exist errors, Line: 9: g holds no formula: give it one first, as in "
                         "setformula(g, x ^ 2 + 1);",
                         "In function drawgraph exist errors, Line: 9: the third argument must be a number, the "
                         "graph's colour, such as color(255, 0, 0)"}));
  // Returns how many records it removed; the one drawn above qualifies because it is marked as
  // created by a script.
  EXPECT_EQ(graphs_->RemoveScriptGraphs(), 1u);
  EXPECT_EQ(graphs_->Count(), 0u);
}

TEST_F(FormulaBuiltins, InsideAFunctionSetformulaWritesTheGlobalAndDrawgraphFindsIt) {
  ScriptFunction* function = Function("plot");
  // A local of the same name: setformula still stores into the global.
  Run("f = 5", function);
  // Run outside the function, so this makes a global f next to the local one that holds 5.
  RunAll({"f = 0"});
  EXPECT_EQ(DescribeResult(Run("setformula(f, x + 1)", function).get()), "ref:2");
  const std::unique_ptr<XVariable> global = script_.globals.GetValueCopy("f");
  ASSERT_NE(global, nullptr);
  ASSERT_NE(global->Formula(), nullptr);
  EXPECT_EQ(global->Formula()->text, "x+1");
  // The local f still reads 5, which shows that the formula went to the global and not to the
  // nearest variable of that name.
  EXPECT_EQ(DescribeResult(Run("f", function).get()), "int:5");

  Function("draw");
  // g does not exist yet, so this call draws nothing and leaves the one report line expected at
  // the end.
  Run("drawgraph(g, \"x\", 1)", script_.FindFunction("draw").get());
  RunAll({"g = 0", "setformula(g, x * 2)"});
  Run("drawgraph(g, \"x\", 1)", script_.FindFunction("draw").get());
  EXPECT_EQ(graphs_->Count(), 1u) << "the global formula is found from inside the function";
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "In function drawgraph exist errors, Line: 1: the first argument is no variable that holds a "
                         "formula: make one first, as in f = 0; setformula(f, x ^ 2 + 1);"}));
}

TEST_F(FormulaBuiltins, GraphListIsReadWhileDrawgraphAppends) {
  RunAll({"f = 0", "setformula(f, x ^ 2 + 1)"});
  constexpr int kGraphs = 200;
  std::atomic<bool> done{false};
  // The reading thread only counts bad records; the verdict is given on the main thread after the
  // join.
  std::atomic<int> incomplete{0};
  std::thread plotter([&] {
    while (!done.load()) {
      graphs_->VisitGraphs([&](const GraphRecord& record) {
        // The null test comes first, so a record without an equation is counted and not
        // dereferenced.
        if (!record.equation || record.equation->text != "x^2+1") incomplete.fetch_add(1);
      });
    }
  });
  for (int i = 0; i < kGraphs; ++i) Run("drawgraph(f, \"x\", color_Blue)");
  // Must precede join(): the reader loops until it sees the flag, and the join would otherwise
  // wait for ever.
  done.store(true);
  plotter.join();
  EXPECT_EQ(graphs_->Count(), static_cast<size_t>(kGraphs));
  EXPECT_EQ(incomplete.load(), 0);
}

// Records what the graph-window forms ask of the windows.
class RecordingScriptWindows : public ScriptWindows {
 public:
  // The creating calls give no window and the others do nothing, so only plotting and scaling
  // leave a trace.
  std::optional<uint64_t> CreateScriptWindow(int32_t, int32_t, int32_t, int32_t) override { return std::nullopt; }
  std::optional<uint64_t> CreateGraphWindow(int32_t, uint64_t, int32_t, int32_t, int32_t, int32_t) override {
    return std::nullopt;
  }
  std::optional<uint64_t> GraphWindowHandle(uint64_t) override { return std::nullopt; }
  void ShowWindow(uint64_t) override {}
  void HideWindow(uint64_t) override {}
  bool IsWindow(uint64_t) override { return false; }
  bool UpdateWindow(uint64_t) override { return false; }
  std::optional<ScriptMessage> GetMessage(uint64_t) override { return std::nullopt; }
  void DispatchMessage(const ScriptMessage&) override {}
  void TranslateMessage(const ScriptMessage&) override {}
  void PlotPoint(uint64_t window, double x, double y, uint32_t colour) override {
    // std::to_string writes a double with six decimals, so a coordinate of 1.5 is recorded as
    // 1.500000.
    calls.push_back("plot " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(colour));
  }
  void SetGraphScale(uint64_t window, double a, double b, double c, double d) override {
    calls.push_back("scale " + std::to_string(window) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                    std::to_string(c) + " " + std::to_string(d));
  }
  // Entries stay in call order, which lets a test compare the whole sequence at once.
  std::vector<std::string> calls;
};

TEST_F(FormulaBuiltins, GraphWindowFormsActOnlyOnGraphWindowValues) {
  // The test keeps its own pointer to the recorder so that it can read the calls after the
  // statements have run.
  auto windows = std::make_shared<RecordingScriptWindows>();
  ScopedScriptWindows scope(windows);
  VariableItem window;
  window.value = std::make_unique<XVariable>();
  // The graph-window value is built by hand, since the recorder's CreateGraphWindow gives no
  // handle. The 9 is what must turn up in the recorded calls.
  window.value->SetHandle(kRefGraphWindow, 9);
  script_.globals.AddItem("w", &window);

  // v holds a plain number, so neither form may reach the windows, although the argument counts
  // are right.
  RunAll({"v = 1", "setpoint(v, 1, 2, color_Red)", "setgraphscale(v, 0, 1, 0, 1)"});
  EXPECT_TRUE(windows->calls.empty());
  // The result is empty even when the point is plotted, so success shows only in the recorded
  // calls.
  EXPECT_EQ(Value("setpoint(w, 1.5, 2, color_Red)"), "empty");
  EXPECT_EQ(Value("setgraphscale(w, -1, 1, 0, 2.5)"), "empty");
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"plot 9 1.500000 2.000000 255",
                                                      "scale 9 -1.000000 1.000000 0.000000 2.500000"}));
}

}  // namespace
}  // namespace orbenta::test
