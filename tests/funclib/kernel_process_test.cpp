// A long logarithm on the kernels while the run is paused and after it is
// stopped: the process's processor time (its threads and its children, the
// kernel process among them) stops growing, and a paused call goes on to the
// right digits when the run goes on. The same for the long operations that run
// as tasks in the kernel process (products, quotients, powers, factorials),
// whose answers there equal those of the work inside the process. The bounds
// are generous behaviour bounds (a stopped call would keep a core busy for
// seconds), not speed claims.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "extnum/ext_test_support.h"
#include "funclib/funclib_test_support.h"
#include "funclib/factorial.h"
#include "funclib/kernel_process.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "kernel/division.h"
#include "kernel/stoppable_call.h"
#include "number/routines/whole_numbers.h"
#include "platform/child_process.h"
#include "platform/thread_id.h"
#include "support/patience.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// log10 2 to this many digits computes for a second or more.
constexpr int32_t kDigits = 300000;
// Its first and its last 30 digits (gp, 500 100 digits).
constexpr const char* kFirstDigits = ".301029995663981195213738894724";
constexpr const char* kLastDigits = "155204446902322579729074968794";

// The time the run may still compute after a pause or a stop, and how long
// the processor time is watched after it.
constexpr auto kSettle = 100ms;
constexpr auto kWatch = 500ms;
constexpr auto kMostGrowth = 100ms;

class KernelProcessTest : public ArithmeticTest {
 protected:
  KernelProcessTest() { library_.LoadOptions(); }

  // Runs the logarithm on this thread while `control` works on another, once
  // the operation's frame shows the kernel call and the kernel process runs.
  template <typename Control>
  std::unique_ptr<ExtNumber> LogWhile(Control control) {
    return RunWhileInKernelCall(
        library_, [&] { return library_.Logarifm(Num("2").get(), Num("10").get(), kDigits, 0, OpFlagNone); },
        [&] {
          EXPECT_TRUE(WaitUntil([] { return funclib_detail::RunningKernelProcesses() > 0; }))
              << "no kernel process was started";
          control();
        });
  }

  // The processor time the process and its children take over kWatch, from
  // kSettle on.
  static std::chrono::nanoseconds GrowthAfterSettling() {
    std::this_thread::sleep_for(kSettle);
    return GrowthOver(kWatch);
  }
  static std::chrono::nanoseconds GrowthOver(std::chrono::milliseconds watch) {
    const uint64_t before = platform::ProcessTreeProcessorNanoseconds();
    std::this_thread::sleep_for(watch);
    return std::chrono::nanoseconds(platform::ProcessTreeProcessorNanoseconds() - before);
  }
};

TEST_F(KernelProcessTest, APausedLogarithmUsesNoProcessorAndGoesOnToTheRightDigits) {
  std::chrono::nanoseconds paused{};
  const std::unique_ptr<ExtNumber> log = LogWhile([&] {
    script_.Pause();
    paused = GrowthAfterSettling();
    script_.Resume();
  });
  std::printf("[ figures  ] processor time while paused: %.1f ms in %lld ms\n", paused.count() / 1e6,
              static_cast<long long>(kWatch.count()));
  EXPECT_LT(paused, kMostGrowth);
  ASSERT_NE(log, nullptr);
  const std::string digits = Layout(*log);
  const std::size_t point = digits.find('.');
  ASSERT_NE(point, std::string::npos) << digits.substr(0, 40);
  EXPECT_EQ(digits.size() - point - 1, static_cast<std::size_t>(kDigits));
  EXPECT_EQ(digits.substr(point, 31), kFirstDigits);
  EXPECT_EQ(digits.substr(digits.size() - 30), kLastDigits);
}

TEST_F(KernelProcessTest, AfterAStopNothingOfTheLogarithmComputes) {
  const std::unique_ptr<ExtNumber> log = LogWhile([&] { script_.Stop(); });
  EXPECT_EQ(log, nullptr);
  EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0);
  const std::chrono::nanoseconds stopped = GrowthAfterSettling();
  std::printf("[ figures  ] processor time after the stop: %.1f ms in %lld ms\n", stopped.count() / 1e6,
              static_cast<long long>(kWatch.count()));
  EXPECT_LT(stopped, kMostGrowth);
  script_.stop = 0;
  // Before the kernel process, a thread went on with the call.
  EXPECT_TRUE(kernel::WaitForHelperCalls(60s));
}


// Operations that take seconds on the kernels, each stopped long before its end.
struct LongOperation {
  const char* name;
  std::function<std::unique_ptr<ExtNumber>(XFuncLib&)> run;
};

std::string LongDigits(std::size_t count, char first) {
  std::string digits(count, '0');
  for (std::size_t i = 0; i < count; ++i) digits[i] = static_cast<char>('1' + (i * 7 + static_cast<std::size_t>(first)) % 9);
  return digits;
}

// Waits until the top frame of a thread's operation stack is one of `op`.
bool WaitForOperation(const XFuncLib& library, uint32_t thread, int32_t op) {
  return WaitForTopFrame(library, thread, [op](const RawStackFrame& frame) { return frame.op == op; });
}

// The digits of each operand of a product stopped while they are written.
constexpr std::size_t kPreparedDigits = 6'000'000;

std::vector<LongOperation> LongOperations() {
  return {
      {"product of two 3 000 000-digit numbers",
       [](XFuncLib& library) {
         const auto a = Num(LongDigits(3'000'000, 1));
         const auto b = Num(LongDigits(3'000'000, 2));
         return library.Multiplication(a.get(), b.get(), OpFlagNone);
       }},
      // Below the four million digits the process once took from.
      {"quotient of 2 000 000 by 1 000 000 digits",
       [](XFuncLib& library) {
         const auto n = Num(LongDigits(2'000'000, 5));
         const auto d = Num(LongDigits(1'000'000, 6));
         return library.Divide(n.get(), d.get(), 0, OpFlagNone, kDivideIntegerQuotient);
       }},
      {"quotient of 6 000 000 by 3 000 000 digits",
       [](XFuncLib& library) {
         const auto n = Num(LongDigits(6'000'000, 3));
         const auto d = Num(LongDigits(3'000'000, 4));
         return library.Divide(n.get(), d.get(), 0, OpFlagNone, kDivideIntegerQuotient);
       }},
      {"7 ^ 5 000 000",
       [](XFuncLib& library) {
         const auto b = Num("7");
         const auto e = Num("5000000");
         return library.StepExponent(b.get(), e.get(), OpFlagNone);
       }},
      {"1 000 000!",
       [](XFuncLib& library) {
         const auto n = Num("1000000");
         return ExtFactorial(library, *n);
       }},
  };
}

class KernelTaskProcessTest : public KernelProcessTest {
 protected:
  // Runs `operation` on this thread while `control` works on another, once
  // the operation's task is in a kernel process.
  void RunWhile(const LongOperation& operation, const std::function<void()>& control) {
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
      const auto most = std::chrono::steady_clock::now() + 60s;
      while (funclib_detail::RunningKernelProcesses() == 0) {
        if (ended.load() || std::chrono::steady_clock::now() > most) {
          ADD_FAILURE() << operation.name << ": no kernel process";
          return;
        }
        std::this_thread::sleep_for(1ms);
      }
      std::this_thread::sleep_for(100ms);
      control();
    });
    const std::unique_ptr<ExtNumber> result = operation.run(library_);
    ended.store(true);
    watcher.join();
    EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0) << operation.name;
  }

  // Leaves a kernel process idle for the next call, so that what a stop or a
  // pause is measured against is the operation, not a process starting (a
  // sanitized kernel program takes some 100 ms of processor time to start).
  void KeepAnIdleProcess() {
    if (funclib_detail::IdleKernelProcesses() > 0) return;
    const funclib_detail::ScopedKernelProcessMinDigits all(0);
    const auto x = Num("12345678901234567890");
    EXPECT_NE(library_.Multiplication(x.get(), x.get(), OpFlagNone), nullptr);
    EXPECT_EQ(funclib_detail::IdleKernelProcesses(), 1);
  }
};

TEST_F(KernelTaskProcessTest, AfterAStopOrWhilePausedNothingOfTheOperationComputes) {
  for (const LongOperation& operation : LongOperations()) {
    // Paused, then going on for a moment, then stopped while it computes.
    std::chrono::nanoseconds paused{};
    RunWhile(operation, [&] {
      script_.Pause();
      paused = GrowthAfterSettling();
      script_.Resume();
      std::this_thread::sleep_for(50ms);
      script_.Stop();
    });
    const std::chrono::nanoseconds stopped = GrowthAfterSettling();
    script_.stop = 0;
    std::printf("[ figures  ] %s: processor time while paused %.1f ms, after the stop %.1f ms, in %lld ms each\n",
                operation.name, paused.count() / 1e6, stopped.count() / 1e6, static_cast<long long>(kWatch.count()));
    EXPECT_LT(paused, kMostGrowth) << operation.name;
    EXPECT_LT(stopped, kMostGrowth) << operation.name;
  }
}

// A pause that comes while the waiting caller asks whether to stop, the
// moment after it saw no pause, is answered like any other: the caller parks
// only with the process halted. The pause is made to come inside the
// question once the process has computed for a while.
TEST_F(KernelTaskProcessTest, APauseThatComesWhileTheStopIsAskedHaltsTheProcess) {
  funclib_detail::KernelTask task;
  task.kind = funclib_detail::KernelTaskKind::kFactorial;
  task.digitsOut = true;
  task.numbers.push_back(3'000'000);
  std::atomic<bool> paused{false};
  std::chrono::nanoseconds grown{-1};
  std::chrono::steady_clock::time_point first{};
  const auto pauseNow = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (first == std::chrono::steady_clock::time_point{}) first = now;
    if (now - first > 200ms && grown.count() < 0) paused.store(true);
  };
  funclib_detail::KernelProcessWatch watch;
  watch.pauseRequested = [&] { return paused.load(); };
  // Parks while paused, as the run's question does; the pause ends with a stop.
  watch.stopRequested = [&] {
    pauseNow();
    if (!paused.load()) return false;
    grown = GrowthOver(kSettle + kWatch);
    paused.store(false);
    return true;
  };
  watch.stopSeen = [&] {
    pauseNow();
    return false;
  };
  const funclib_detail::KernelProcessBytes done =
      funclib_detail::RunInKernelProcess(funclib_detail::kLibraryTask, funclib_detail::EncodeKernelTask(task), watch);
  std::printf("[ figures  ] processor time while parked: %.1f ms in %lld ms\n", grown.count() / 1e6,
              static_cast<long long>((kSettle + kWatch).count()));
  EXPECT_EQ(done.end, funclib_detail::KernelProcessEnd::kStopped);
  EXPECT_GE(grown.count(), 0) << "never paused";
  EXPECT_LT(grown, kMostGrowth);
  EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0);
}

// A stop or a pause that comes while a long product's operands are still
// being written for the kernel process, moments after the product started
// and before the process has its task, is answered as one that comes while
// the process computes: the operands' digits take a while to write (some
// 100 to 200 ms of processor time for these), and from the stop or the pause
// on, the settling time included, the processor time grows by half of
// kMostGrowth at most.
TEST_F(KernelTaskProcessTest, AStopOrAPauseWhileTheOperandsAreWrittenIsAnswered) {
  struct Moment {
    const char* name;
    std::chrono::milliseconds after;  // after the product's frame is there
    bool pause;                       // paused, going on for a moment, stopped
  };
  const Moment moments[] = {
      {"stopped as the product starts", 0ms, false},
      {"stopped 10 ms in", 10ms, false},
      {"stopped 40 ms in", 40ms, false},
      {"paused 10 ms in", 10ms, true},
  };
  const auto a = Num(LongDigits(kPreparedDigits, 1));
  const auto b = Num(LongDigits(kPreparedDigits, 2));
  RecordFramesOfThisThread(library_);
  const uint32_t self = platform::CurrentThreadId();
  for (const Moment& moment : moments) {
    KeepAnIdleProcess();
    std::chrono::nanoseconds grown{};
    std::thread watcher([&] {
      EXPECT_TRUE(WaitForOperation(library_, self, kOperationMultiplication)) << moment.name << ": no product";
      std::this_thread::sleep_for(moment.after);
      if (moment.pause) {
        script_.Pause();
        grown = GrowthOver(kSettle + kWatch);
        script_.Resume();
        std::this_thread::sleep_for(20ms);
      }
      script_.Stop();
      if (!moment.pause) grown = GrowthOver(kSettle + kWatch);
    });
    const std::unique_ptr<ExtNumber> product = library_.Multiplication(a.get(), b.get(), OpFlagNone);
    watcher.join();
    script_.stop = 0;
    std::printf("[ figures  ] %s: processor time %s %.1f ms in %lld ms\n", moment.name,
                moment.pause ? "while paused" : "after the stop", grown.count() / 1e6,
                static_cast<long long>((kSettle + kWatch).count()));
    EXPECT_EQ(product, nullptr) << moment.name;
    EXPECT_LT(grown, kMostGrowth / 2) << moment.name;
    EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0) << moment.name;
  }
}

// The magnitude of a whole extreme number read from millions of digits is
// converted where a stop reaches it: stopped a moment in, the conversion
// takes no more processor time; run to its end, it is the digits' value,
// kept as the number's form.
TEST_F(KernelTaskProcessTest, AStopWhileALongWholeNumberIsReadIsAnswered) {
  const auto digits = Num(LongDigits(kPreparedDigits, 3));
  KeepAnIdleProcess();
  {
    XNumber stopped;
    stopped = *digits;
    std::chrono::nanoseconds grown{};
    std::thread watcher([&] {
      std::this_thread::sleep_for(20ms);
      script_.Stop();
      grown = GrowthAfterSettling();
    });
    const std::optional<kernel::Natural> magnitude = routines::WholeMagnitude(stopped);
    watcher.join();
    script_.stop = 0;
    std::printf("[ figures  ] processor time after the stop %.1f ms in %lld ms\n", grown.count() / 1e6,
                static_cast<long long>(kWatch.count()));
    EXPECT_LT(grown, kMostGrowth);
    EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0);
  }
  XNumber whole;
  whole = *digits;
  const std::optional<kernel::Natural> magnitude = routines::WholeMagnitude(whole);
  ASSERT_TRUE(magnitude.has_value());
  EXPECT_EQ(*magnitude, funclib_detail::NaturalOfDigits(funclib_detail::IntegerCells(*digits), digits->DigitCapacity));
  EXPECT_NE(funclib_detail::KeptIntegerForm(*whole.xtNumber), nullptr);
}

// A quotient short of the kernel process runs on a helper thread that a stop
// leaves behind. Stopped as it starts or a moment in, the operation gives
// nothing and the helper soon ends. The processor time it still takes is
// printed, not bounded: that is the rest of the step in progress, which on a
// busy machine takes several times as long as alone.
TEST_F(KernelTaskProcessTest, AStoppedQuotientShortOfTheKernelProcessGivesUpBetweenItsSteps) {
  struct Row {
    const char* name;
    int32_t mode;
    std::chrono::milliseconds after;  // after the division's frame is there
  };
  const Row rows[] = {
      {"integer quotient stopped as it starts", kDivideIntegerQuotient, 0ms},
      {"integer quotient stopped 10 ms in", kDivideIntegerQuotient, 10ms},
      {"quotient with its remainder stopped 10 ms in", kDivideKeepRemainder, 10ms},
  };
  // Just short of the kernel process, as many digits as the dividend and
  // the divisor hold together.
  const uint64_t below = funclib_detail::KernelProcessMinDigits() - 1;
  const auto n = Num(LongDigits(below * 2 / 3, 7));
  const auto d = Num(LongDigits(below / 3, 8));
  RecordFramesOfThisThread(library_);
  const uint32_t self = platform::CurrentThreadId();
  for (const Row& row : rows) {
    ASSERT_TRUE(kernel::WaitForHelperCalls(60s));
    std::chrono::nanoseconds grown{};
    std::thread watcher([&] {
      EXPECT_TRUE(WaitForOperation(library_, self, kOperationDivide)) << row.name << ": no division";
      std::this_thread::sleep_for(row.after);
      script_.Stop();
      grown = GrowthOver(kSettle + kWatch);
    });
    const std::unique_ptr<ExtNumber> quotient = library_.Divide(n.get(), d.get(), 0, OpFlagNone, row.mode);
    watcher.join();
    script_.stop = 0;
    std::printf("[ figures  ] %s: processor time after the stop %.1f ms in %lld ms\n", row.name,
                grown.count() / 1e6, static_cast<long long>((kSettle + kWatch).count()));
    EXPECT_EQ(quotient, nullptr) << row.name;
    EXPECT_TRUE(kernel::WaitForHelperCalls(Patience(std::chrono::milliseconds(kWaitPatience)))) << row.name;
  }
}

// Kernel work on two whole numbers (an integer quotient short of the kernel
// process, a product) converts each operand that has no kept form, then
// combines them, on a helper thread that a stop leaves behind. From the stop
// on no step begins: the step in progress ends, the work gives up after it.
// Counted in steps, so a busy machine, which only slows the steps, changes
// nothing: the combination (the division) must not begin once the operation
// has answered the stop. The operands are long enough that their conversions
// outlast the stop's answer (some 10 ms).
TEST_F(KernelTaskProcessTest, StoppedWorkOnTwoNumbersBeginsNoStepAfterTheStop) {
  struct Row {
    const char* name;
    bool keptX;  // the operand's form is kept: it is not converted
    bool keptY;
  };
  const Row rows[] = {
      {"both operands converted", false, false},
      {"the dividend converted, the divisor kept", false, true},
      {"the dividend kept, the divisor converted", true, false},
  };
  int probed = 0;  // rows whose stop came before the division could begin
  for (const Row& row : rows) {
    const auto x = Num(LongDigits(3'000'000, 7));
    const auto y = Num(LongDigits(1'500'000, 8));
    if (row.keptX) {
      ASSERT_NE(funclib_detail::IntegerForm(*x), nullptr);
    }
    if (row.keptY) {
      ASSERT_NE(funclib_detail::IntegerForm(*y), nullptr);
    }
    ASSERT_TRUE(kernel::WaitForHelperCalls(60s));
    std::atomic<bool> answered{false};
    std::atomic<bool> begun{false};
    std::atomic<bool> begunAfterTheAnswer{false};
    std::thread watcher([&] {
      EXPECT_TRUE(WaitUntil([] { return kernel::RunningHelperCalls() > 0; })) << row.name << ": no helper";
      script_.Stop();
    });
    const std::unique_ptr<ExtNumber> quotient = funclib_detail::CombineIntegerForms(
        library_, *x, *y,
        [&](const kernel::Natural& p, const kernel::Natural& q) {
          if (answered.load()) begunAfterTheAnswer.store(true);
          begun.store(true);
          return kernel::Quotient(p, q);
        },
        [] {});
    answered.store(true);
    watcher.join();
    script_.stop = 0;
    EXPECT_EQ(quotient, nullptr) << row.name;
    ASSERT_TRUE(kernel::WaitForHelperCalls(Patience(60s))) << row.name;
    EXPECT_FALSE(begunAfterTheAnswer.load()) << row.name << ": the division began after the stop";
    if (!begun.load()) ++probed;
  }
  std::printf("[ figures  ] %d of %zu stops came while an operand was converted\n", probed, std::size(rows));
}

// Small operations sent to the kernel process give what the work inside the
// process gives, and the values the independent tools give (Python's
// integers).
TEST_F(KernelTaskProcessTest, TheProcessAnswersAsTheWorkInsideTheProcess) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ExtNumber>(XFuncLib&)> run;
    const char* golden;  // "" where only the two places are compared
  };
  const auto two = [](const char* a, const char* b, auto apply) {
    return [=](XFuncLib& library) {
      const auto x = Num(a);
      const auto y = Num(b);
      return apply(library, x.get(), y.get());
    };
  };
  const std::vector<Case> cases = {
      {"product",
       two("12345678901234567890", "98765432109876543210",
           [](XFuncLib& l, const ExtNumber* x, const ExtNumber* y) { return l.Multiplication(x, y, OpFlagNone); }),
       "1219326311370217952237463801111263526900"},
      {"square",
       [](XFuncLib& l) {
         const auto x = Num("123.25");
         return l.Multiplication(x.get(), x.get(), OpFlagNone);
       },
       "15190.5625"},
      {"integer quotient",
       two("98765432109876543210987654321", "12345678901",
           [](XFuncLib& l, const ExtNumber* x, const ExtNumber* y) {
             return l.Divide(x, y, 0, OpFlagNone, kDivideIntegerQuotient);
           }),
       "8000000073052000658"},
      {"remainder",
       two("98765432109876543210987654321", "12345678901",
           [](XFuncLib& l, const ExtNumber* x, const ExtNumber* y) {
             const auto quotient = l.Divide(x, y, 0, OpFlagNone, kDivideKeepRemainder);
             return std::move(l.lastRemainder());
           }),
       "11678937463"},
      {"quotient with fraction digits",
       two("1.5", "7", [](XFuncLib& l, const ExtNumber* x, const ExtNumber* y) {
         return l.Divide(x, y, 30, OpFlagNone, kDivideQuotient);
       }),
       ""},
      {"power", two("3", "100", [](XFuncLib& l, const ExtNumber* x, const ExtNumber* y) {
         return l.StepExponent(x, y, OpFlagNone);
       }),
       "515377520732011331036461129765621272702107522001"},
      {"factorial",
       [](XFuncLib& l) {
         const auto n = Num("30");
         return ExtFactorial(l, *n);
       },
       "265252859812191058636308480000000"},
      {"gcd", two("2407036561876058112", "52075310232895488", [](XFuncLib& l, const ExtNumber* x, const ExtNumber* y) {
         return l.ExtGcd(x, y);
       }),
       "5786145581432832"},
  };
  for (const Case& c : cases) {
    std::string inside;
    {
      const funclib_detail::ScopedKernelProcess none(false);
      inside = Layout(c.run(library_));
    }
    std::string there;
    const int64_t started = funclib_detail::KernelProcessCalls();
    {
      const funclib_detail::ScopedKernelProcessMinDigits all(0);
      there = Layout(c.run(library_));
    }
    EXPECT_GT(funclib_detail::KernelProcessCalls(), started) << c.name << ": not in a kernel process";
    EXPECT_EQ(there, inside) << c.name;
    // A task meant for the process that none can take is done here, on the
    // digits it was lent.
    std::string unavailable;
    {
      const funclib_detail::ScopedKernelProcessMinDigits all(0);
      const funclib_detail::ScopedKernelProcess none(false);
      unavailable = Layout(c.run(library_));
    }
    EXPECT_EQ(unavailable, inside) << c.name << ", with no kernel process";
    if (*c.golden != '\0') {
      EXPECT_EQ(inside, c.golden) << c.name;
    }
  }
}

// The kernel processes of this test program, by id.
std::vector<pid_t> KernelProcessIds() {
  std::vector<pid_t> ids;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream list(task.path() / "children");
    pid_t pid = 0;
    while (list >> pid) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == funclib_detail::kKernelProgramName) ids.push_back(pid);
    }
  }
  return ids;
}

// A kernel process that answered stays for the next call, which starts none;
// a stopped one is ended and the next call starts another; one that died
// while idle (the system's memory killer) is replaced, not reported as a
// failure of the next call.
TEST_F(KernelTaskProcessTest, AProcessThatAnsweredServesTheNextCall) {
  funclib_detail::EndIdleKernelProcesses();
  const funclib_detail::ScopedKernelProcessMinDigits all(0);
  constexpr const char* kProduct = "1219326311370217952237463801111263526900";  // Python
  const auto product = [this] {
    const auto x = Num("12345678901234567890");
    const auto y = Num("98765432109876543210");
    return Layout(library_.Multiplication(x.get(), y.get(), OpFlagNone));
  };
  const int64_t calls = funclib_detail::KernelProcessCalls();
  const int64_t started = funclib_detail::StartedKernelProcesses();
  EXPECT_EQ(product(), kProduct);
  EXPECT_EQ(product(), kProduct);
  EXPECT_EQ(product(), kProduct);
  EXPECT_EQ(funclib_detail::KernelProcessCalls(), calls + 3);
  EXPECT_EQ(funclib_detail::StartedKernelProcesses(), started + 1);
  EXPECT_EQ(funclib_detail::IdleKernelProcesses(), 1);

  // Stopped in the middle of a power (its operands take no time to make).
  const std::vector<LongOperation> operations = LongOperations();
  const auto power = std::find_if(operations.begin(), operations.end(), [](const LongOperation& operation) {
    return std::string(operation.name) == "7 ^ 5 000 000";
  });
  ASSERT_NE(power, operations.end());
  RunWhile(*power, [this] { script_.Stop(); });
  script_.stop = 0;
  EXPECT_EQ(funclib_detail::IdleKernelProcesses(), 0) << "the stopped process is kept";
  EXPECT_EQ(product(), kProduct);
  EXPECT_EQ(funclib_detail::StartedKernelProcesses(), started + 2);

  const std::vector<pid_t> idle = KernelProcessIds();
  ASSERT_EQ(idle.size(), 1u);
  ASSERT_EQ(kill(idle.front(), SIGKILL), 0);
  // Ended whole (every thread gone, not yet reaped) before the next call looks.
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(idle.front()), &ended, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(product(), kProduct);
  EXPECT_EQ(funclib_detail::StartedKernelProcesses(), started + 3);
  funclib_detail::EndIdleKernelProcesses();
  EXPECT_TRUE(KernelProcessIds().empty());
}

// The kernel process of a call now at work, once it works; 0 when none came.
pid_t WorkingKernelProcess() {
  pid_t id = 0;
  WaitUntil([&] {
    const std::vector<pid_t> ids = KernelProcessIds();
    if (funclib_detail::RunningKernelProcesses() == 0 || ids.empty()) return false;
    id = ids.front();
    return true;
  });
  return id;
}

// A kernel process halted from outside (a debugger, a SIGSTOP of the same user) while it
// computes is not waited for without end: once it has stayed halted without a step for the
// patience, the call ends with an error that says so, and the process is ended.
TEST_F(KernelTaskProcessTest, AKernelProcessHaltedFromOutsideIsToldAndGivenUp) {
  funclib_detail::EndIdleKernelProcesses();
  const funclib_detail::ScopedKernelProcessHaltedPatience patience(300ms);
  const LongOperation operation = LongOperations().front();  // a product of 3 000 000 digits
  std::atomic<bool> ended{false};
  std::thread halter([&] {
    const pid_t id = WorkingKernelProcess();
    if (id == 0) {
      ADD_FAILURE() << "no kernel process";
      return;
    }
    ::kill(id, SIGSTOP);
    // Not given up: let it go on, so that the test ends.
    if (!WaitUntil([&] { return ended.load(); })) {
      ADD_FAILURE() << "the halted process is still waited for";
      ::kill(id, SIGCONT);
    }
  });
  std::string error;
  try {
    operation.run(library_);
  } catch (const std::runtime_error& thrown) {
    error = thrown.what();
  }
  ended.store(true);
  halter.join();
  EXPECT_NE(error.find("was halted from outside"), std::string::npos) << error;
  EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0);
  EXPECT_TRUE(KernelProcessIds().empty()) << "the halted process is left";
}

// The block a kernel process shares cannot be cut by anyone who reaches it through /proc: the
// call goes on to its answer, where a cut block once killed both processes with SIGBUS.
TEST_F(KernelTaskProcessTest, TheBlockOfAKernelProcessCannotBeCut) {
  const funclib_detail::ScopedKernelProcessMinDigits all(0);
  const auto x = Num("12345678901234567890");
  const auto y = Num("98765432109876543210");
  KeepAnIdleProcess();
  const std::vector<pid_t> ids = KernelProcessIds();
  ASSERT_EQ(ids.size(), 1u);
  const std::string block = "/proc/" + std::to_string(ids.front()) + "/fd/3";
  EXPECT_NE(::truncate(block.c_str(), 0), 0);
  EXPECT_EQ(errno, EPERM);
  EXPECT_EQ(Layout(library_.Multiplication(x.get(), y.get(), OpFlagNone)), "1219326311370217952237463801111263526900");
}

}  // namespace
}  // namespace orbenta::test
