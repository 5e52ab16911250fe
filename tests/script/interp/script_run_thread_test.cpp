#include "script/interp/script_run_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "funclib/kernel_work.h"
#include "funclib/worker_threads.h"
#include "runtime/alloc_statistics.h"
#include "runtime/memory_manager.h"
#include "runtime/orbcoverflow_error.h"
#include "runtime/text_conversion.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "support/scoped_option.h"
#include "support/thread_waits.h"
#include "support/waits.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {
namespace {

using namespace std::chrono_literals;

// Calls of the scripts in these tests: tick() counts, failmemory() and
// failother() raise what an engine failure would raise. Other names give the
// empty value. The scripts declare the three names (kDeclarations), so that
// the parser takes them for functions.
constexpr std::string_view kDeclarations =
    "function tick() { return 0; }\n"
    "function failmemory() { return 0; }\n"
    "function failother() { return 0; }\n";

class TestCalls : public FunctionCaller {
 public:
  std::unique_ptr<VariableItem> CallFunction(EquationItem&, EquationElement& call) override {
    const std::string name = call.items ? call.items->name : std::string();
    if (name == "failmemory") throw badmemory_alloc();
    if (name == "failother") throw 42;
    if (name == "tick") ticks.fetch_add(1);
    auto result = std::make_unique<VariableItem>();
    result->value = std::make_unique<XVariable>();
    return result;
  }

  std::atomic<int> ticks{0};
};

// A memory failure whose text is longer than its box may show.
class LongMemoryError : public badmemory_alloc {
 public:
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_ = std::string(300, 'm');
};

class ScriptRunThread : public test::InterpreterTest {
 protected:
  ScriptRunThread() : previousCaller_(FunctionCallerInstance()) {
    library_.LoadMessages();
    SetFunctionCaller(&calls_);
  }
  ~ScriptRunThread() override {
    SetFunctionCaller(previousCaller_);
    library_.threads.StopThreads();
  }

  std::unique_ptr<ScriptRunRecord> Record(std::string_view text) {
    auto record = std::make_unique<ScriptRunRecord>();
    record->text = AnsiToWide(std::string(kDeclarations) + std::string(text));
    record->window = [this] {
      // The end notification comes when the run is over and the interpreter clear.
      endsSeenRunning_ += script_.running.load() != 0 || script_.stop.load() != 0 || script_.paused.load() != 0;
      ends_.fetch_add(1);
    };
    return record;
  }

  // Starts a run on a script thread of its own.
  void Start(std::string_view text) { ASSERT_TRUE(StartScriptThread(thread_, Record(text))); }
  void Join() { thread_.Join(); }
  // Runs a text to its end.
  void Run(std::string_view text) {
    Start(text);
    Join();
  }

  // Waits until the script has called tick() more than `count` times; false when it never does.
  bool WaitForTicks(int count) {
    return test::WaitUntil([this, count] { return calls_.ticks.load() > count; });
  }

  // A global's whole number, as another thread reads it.
  int64_t Number(const char* name) { return std::stoll(Global(name)); }
  // 0 + 1 + ... + n.
  static int64_t SumTo(int64_t n) { return n * (n + 1) / 2; }

  // The state every end of a run leaves.
  void ExpectCleanEnd(int runs) {
    EXPECT_EQ(ends_.load(), runs);
    EXPECT_EQ(endsSeenRunning_, 0);
    EXPECT_EQ(script_.running.load(), 0);
    EXPECT_EQ(script_.stop.load(), 0);
    EXPECT_EQ(script_.paused.load(), 0);
    EXPECT_TRUE(script_.main.body.empty());
    EXPECT_EQ(script_.FindFunction("tick"), nullptr);
  }

  TestCalls calls_;
  platform::Thread thread_;
  std::atomic<int> ends_{0};
  int endsSeenRunning_ = 0;

 private:
  FunctionCaller* previousCaller_;
};

TEST_F(ScriptRunThread, ARunParsesRunsAndEndsWithAClearInterpreter) {
  std::vector<int> seenRunning;
  auto record = Record("function f(number n) { return n * 2; }\r\nx = 6 * 7;\r\ny = x + 1;\r\n");
  record->window = [&] {
    seenRunning.push_back(script_.running.load());
    ends_.fetch_add(1);
  };
  ASSERT_TRUE(StartScriptThread(thread_, std::move(record)));
  Join();
  EXPECT_EQ(seenRunning, std::vector<int>{0});
  EXPECT_TRUE(Report().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
  // The globals went with the clearing.
  EXPECT_EQ(Global("y"), "<none>");
  ExpectCleanEnd(1);
}

TEST_F(ScriptRunThread, AParseErrorGivesItsReportLineAndTheEndButNoBox) {
  Run("x = 1;\ny = 2\nz = 3;\n");
  // Line 2 of the text, after the three lines of declarations.
  EXPECT_EQ(Report(), std::vector<std::string>{
                          "Error in line 5 of the script: the statement does not end with \";\" on its line."});
  EXPECT_TRUE(boxes_->Boxes().empty());
  ExpectCleanEnd(1);

  // A corrected text runs at once on empty tables.
  output_.Clear();
  Run("tick(); tick();\n");
  EXPECT_EQ(calls_.ticks.load(), 2);
  EXPECT_TRUE(Report().empty());
  ExpectCleanEnd(2);
}

// A record may carry its text in the ANSI code page already: the thread parses
// that, non-ASCII bytes and line numbers as written, and the wide text only
// when there is none.
TEST_F(ScriptRunThread, ARecordsAnsiTextIsParsedAsItIs) {
  struct Case {
    std::u16string wide;
    std::string ansi;
    int line;  // of the error
  };
  const std::string broken = "t = \"gr\xC3\xBC\xC3\x9F" "e\";\r\n\r\ny = 2\r\n";
  const Case cases[] = {
      {AnsiToWide(std::string(kDeclarations) + broken), "", 6},
      {u"", std::string(kDeclarations) + broken, 6},
      {AnsiToWide(std::string(kDeclarations) + "x = 1;\ny = 2\n"), std::string(kDeclarations) + broken, 6},
      {AnsiToWide(std::string(kDeclarations) + broken), std::string(kDeclarations) + "\nx = 1\n", 5},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(runs);
    output_.Clear();
    auto record = Record("");
    record->text = c.wide;
    record->ansiText = c.ansi;
    ASSERT_TRUE(StartScriptThread(thread_, std::move(record)));
    Join();
    ++runs;
    EXPECT_EQ(Report(), std::vector<std::string>{"Error in line " + std::to_string(c.line) +
                                                 " of the script: the statement does not end with \";\" on its line."});
    ExpectCleanEnd(runs);
  }
}

TEST_F(ScriptRunThread, ExceptionsThatEscapeARunGetTheirBoxAndTheSameEnd) {
  struct Case {
    const char* script;
    const char* box;
  };
  const Case cases[] = {
      {"x = 1;\nfailmemory();\nx = 2;\n", "Error bad memory found\r\nUnknown exception"},
      {"while (1) { failother(); }\n", "Error calculating found"},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    boxes_->Clear();
    Run(c.script);
    ++runs;
    const std::vector<platform::MessageBoxRequest> boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_EQ(boxes[0].caption, "Orbenta error");
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(Global("x"), "<none>");
    ExpectCleanEnd(runs);
  }
  // The run after an exception is a normal run.
  boxes_->Clear();
  Run("tick();\n");
  EXPECT_EQ(calls_.ticks.load(), 1);
  EXPECT_TRUE(boxes_->Boxes().empty());
  ExpectCleanEnd(runs + 1);
}

TEST_F(ScriptRunThread, TheThreeBoxesOfAnEscapedException) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  };
  const Case cases[] = {
      {std::make_exception_ptr(badmemory_alloc()), "Error bad memory found\r\nUnknown exception"},
      // The memory text is cut to 199 bytes, line break included.
      {std::make_exception_ptr(LongMemoryError()), "Error bad memory found\r\n" + std::string(199 - 24, 'm')},
      {std::make_exception_ptr(orbcoverflow_error("overflow", orbcoverflow_error::kAddition, 1, 2)),
       "Error calc overflow found"},
      {std::make_exception_ptr(std::runtime_error("anything")), "Error calculating found"},
      {std::make_exception_ptr(std::bad_alloc()), "Error calculating found"},
      {std::make_exception_ptr(7), "Error calculating found"},
  };
  for (const Case& c : cases) {
    const platform::MessageBoxRequest box = RunExceptionBox(c.error);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, "Orbenta error");
    EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
  }
}

TEST_F(ScriptRunThread, StopEndsALoopAndTheNextRunIsNotStopped) {
  Start("x = 5;\nwhile (1) { tick(); }\n");
  EXPECT_TRUE(WaitForTicks(10));
  script_.Stop();
  Join();
  EXPECT_TRUE(boxes_->Boxes().empty());
  ExpectCleanEnd(1);

  const int before = calls_.ticks.load();
  Run("tick();\ntick();\n");
  EXPECT_EQ(calls_.ticks.load(), before + 2);
  ExpectCleanEnd(2);
}

// A stop ends a loop of machine numbers at its next step, where its
// condition, which reads only what the loop does not change, still holds.
TEST_F(ScriptRunThread, StopEndsALoopOfMachineNumbersWhoseConditionStillHolds) {
  Start("k = 0;\nx = 0;\nwhile (k < 1) {\n  x = x + 1;\n  if (x == 5) tick();\n}\n");
  ASSERT_TRUE(WaitForTicks(0));
  script_.Stop();
  EXPECT_TRUE(test::WaitUntil([this] { return ends_.load() == 1; }));
  Join();
  ExpectCleanEnd(1);
}

TEST_F(ScriptRunThread, StopEndsAPausedRun) {
  Start("while (1) { tick(); }\n");
  EXPECT_TRUE(WaitForTicks(5));
  script_.Pause();
  // Once paused, the loop makes at most the pass under way and parks: asleep through its rechecks,
  // it ticks no more.
  ASSERT_TRUE(test::WaitUntilThreadSleeps(thread_.Id(), 2));
  const int seen = calls_.ticks.load();
  EXPECT_EQ(script_.running.load(), 1);
  script_.Stop();
  Join();
  EXPECT_EQ(calls_.ticks.load(), seen);
  ExpectCleanEnd(1);
}

TEST_F(ScriptRunThread, APauseParksALoopOfMachineNumbersUntilItIsResumed) {
  Start("x = 0;\nwhile (1) {\n  x = x + 1;\n  if (x == 5) tick();\n}\n");
  ASSERT_TRUE(WaitForTicks(0));
  script_.Pause();
  // Parked where the loop meets its next statement, and still there after its rechecks.
  ASSERT_TRUE(test::WaitUntilThreadSleeps(thread_.Id(), 2));
  const std::string paused = Global("x");
  ASSERT_TRUE(test::WaitUntilThreadSleeps(thread_.Id(), 2));
  EXPECT_EQ(Global("x"), paused);
  script_.Resume();
  EXPECT_TRUE(test::WaitUntil([&] { return Global("x") != paused; }));
  script_.Stop();
  Join();
  ExpectCleanEnd(1);
}

// Another thread reads a loop's variables while the run thread changes them
// at every statement, and once the run is paused where it meets its next
// statement; then the run is stopped. The sum s of 0..i-1 or 0..i is read
// after i or before it: a whole value never below or above what the other
// allows, and both together at the pause.
TEST_F(ScriptRunThread, ALoopsVariablesAreReadWholeWhileItRunsAndAtAPause) {
  // The sum leaves the int range once i passes 65 535, however soon the
  // reads come: with extreme numbers it goes on in __int64 instead of
  // wrapping, and stays the sum the reads compare.
  const test::ScopedOption<bool> extreme{App().options.EnableExtNumber, true};
  Start("s = 0;\nfor (i = 0; i < 2000000000; i++) {\n  s = s + i;\n  if (i == 1000) tick();\n}\n");
  ASSERT_TRUE(WaitForTicks(0));
  int wrong = 0;
  int64_t last = 0;
  for (int read = 0; read < 300; ++read) {
    const int64_t i = Number("i");
    const int64_t s = Number("s");
    const int64_t upper = Number("i");
    // s holds at least the sum up to i - 1 and at most the sum up to the i read after it.
    if (s < SumTo(i - 1) || s > SumTo(upper) || upper < i || i < last) ++wrong;
    last = upper;
  }
  EXPECT_EQ(wrong, 0);
  script_.Pause();
  ASSERT_TRUE(test::WaitUntilThreadSleeps(thread_.Id(), 2));
  const int64_t i = Number("i");
  const int64_t s = Number("s");
  EXPECT_TRUE(s == SumTo(i - 1) || s == SumTo(i)) << "s " << s << " at i " << i;
  script_.Stop();
  Join();
  ExpectCleanEnd(1);
}

// The same for a loop whose passes hold only statements, whose programs take
// their variables in one window a pass: another thread reads them whole while
// it runs, and at the pause, where the loop parks before a statement (most
// of them inside a pass), the sums agree with i.
TEST_F(ScriptRunThread, APlainLoopsVariablesAreReadWholeWhileItRunsAndAtAPause) {
  // As above, the sum goes on in __int64 past the int range.
  const test::ScopedOption<bool> extreme{App().options.EnableExtNumber, true};
  Start("s = 0;\nt = 0;\nu = 0;\nfor (i = 0; i < 200000000; i++) {\n  s = s + i;\n  t = t + 1;\n  u = t + t;\n}\n");
  ASSERT_TRUE(test::WaitUntil([&] { return Global("i") != "<none>" && Number("i") > 1000; }));
  int wrong = 0;
  int64_t last = 0;
  for (int read = 0; read < 300; ++read) {
    const int64_t i = Number("i");
    const int64_t s = Number("s");
    const int64_t t = Number("t");
    const int64_t upper = Number("i");
    if (s < SumTo(i - 1) || s > SumTo(upper) || t < i || t > upper + 1 || upper < i || i < last) ++wrong;
    last = upper;
  }
  EXPECT_EQ(wrong, 0);
  script_.Pause();
  ASSERT_TRUE(test::WaitUntilThreadSleeps(thread_.Id(), 2));
  const int64_t i = Number("i");
  const int64_t s = Number("s");
  const int64_t t = Number("t");
  const int64_t u = Number("u");
  // Before the pass's first, second or third statement.
  EXPECT_TRUE(u == 2 * i && ((t == i && (s == SumTo(i - 1) || s == SumTo(i))) || (t == i + 1 && s == SumTo(i))))
      << "s " << s << " t " << t << " u " << u << " at i " << i;
  script_.Stop();
  Join();
  ExpectCleanEnd(1);
}

// The settings of a long root on four workers, for a scope.
class ScopedRootOnWorkers {
 public:
  ScopedRootOnWorkers() {
    ProgramOptions& o = App().options;
    o.EnableExtNumber = true;
    o.UsingThreads = true;
    o.IsRadicalThreads = true;
    o.RadicalThreads = 4;
    o.AllThreadsCount = 4;
    o.RadExact = 4000;
    o.ProgramMemorySizeIndex64 = 20;  // 4 GiB: the parser's power check lets the power pass
  }
  ~ScopedRootOnWorkers() {
    ProgramOptions& o = App().options;
    o.EnableExtNumber = saved_.EnableExtNumber;
    o.UsingThreads = saved_.UsingThreads;
    o.IsRadicalThreads = saved_.IsRadicalThreads;
    o.RadicalThreads = saved_.RadicalThreads;
    o.AllThreadsCount = saved_.AllThreadsCount;
    o.RadExact = saved_.RadExact;
    o.ProgramMemorySizeIndex64 = saved_.ProgramMemorySizeIndex64;
  }
  ScopedRootOnWorkers(const ScopedRootOnWorkers&) = delete;
  ScopedRootOnWorkers& operator=(const ScopedRootOnWorkers&) = delete;

 private:
  struct Saved {
    bool EnableExtNumber, UsingThreads, IsRadicalThreads;
    int32_t RadicalThreads, AllThreadsCount, RadExact, ProgramMemorySizeIndex64;
  };
  Saved saved_{App().options.EnableExtNumber,  App().options.UsingThreads,    App().options.IsRadicalThreads,
               App().options.RadicalThreads,   App().options.AllThreadsCount, App().options.RadExact,
               App().options.ProgramMemorySizeIndex64};
};

TEST_F(ScriptRunThread, StopDuringALongRootOnTheWorkers) {
  // The digit loops: they are what the workers serve.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  const ScopedRootOnWorkers settings;
  WorkerThreadOptions threads;
  threads.usingThreads = true;
  threads.allThreadsCount = 4;
  threads.monitorPeriod = 5ms;
  library_.threads.StartThreads(threads);
  const std::shared_ptr<WorkerThreads> workers = library_.threads.Workers();
  ASSERT_EQ(workers->Count(), 4u);
  auto busyWorker = [&] {
    for (uint64_t i = 0; i < workers->Count(); ++i) {
      if (workers->Pool().workers[i]->pending.load()) return true;
    }
    return false;
  };

  // A fractional power is a root of degree 10 to the root precision.
  Start("x = 123456789012345678901234567890 ^ 0.5;\ny = 1;\n");
  EXPECT_TRUE(test::WaitUntil([&] { return busyWorker() || ends_.load() != 0; }));
  ASSERT_EQ(ends_.load(), 0) << "the root ended before it reached the workers";
  script_.Stop();
  Join();
  // The end came only when every worker had parked, and stop was cleared after that.
  EXPECT_FALSE(busyWorker());
  EXPECT_TRUE(library_.threads.WaitForIdleWorkers(0ms));
  for (auto& b : boxes_->Boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_EQ(Global("y"), "<none>");
  ExpectCleanEnd(1);

  // The workers serve the next run.
  App().options.RadExact = 20;
  Run("x = 2 ^ 0.5;\ntick();\n");
  EXPECT_EQ(calls_.ticks.load(), 1);
  EXPECT_TRUE(boxes_->Boxes().empty());
  ExpectCleanEnd(2);
}

TEST_F(ScriptRunThread, TenRunsInARowKeepNothing) {
  const char* script =
      "function f(number n) { if (n < 2) { return 1; } return n * f(n - 1); }\n"
      "a[3] = 1; a[1] = 2;\n"
      "s = \"text\" + \"more\";\n"
      "x = 1/3 + 2/7;\n"
      "for (i = 0; i < 20; i++) { y = i * 12345678901234567890123; }\n";
  Run(script);  // the first run builds the library's tables and caches
  const AllocationStatistics before = GlobalAllocationStatistics();
  for (int i = 0; i < 10; ++i) Run(script);
  const AllocationStatistics after = GlobalAllocationStatistics();
#if ORBENTA_REPLACE_NEW
  EXPECT_GT(after.allocations, before.allocations);
  EXPECT_EQ(after.live, before.live);
#else
  (void)before;
  (void)after;  // the sanitizer build checks for leaks at the end of the process
#endif
  EXPECT_TRUE(Report().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
  ExpectCleanEnd(11);
}

}  // namespace
}  // namespace orbenta
