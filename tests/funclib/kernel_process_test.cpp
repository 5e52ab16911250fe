// A long logarithm on the kernels while the run is paused and after it is
// stopped: the process's processor time (its threads and its children, the
// kernel process among them) stops growing, and a paused call goes on to the
// right digits when the run goes on. The bounds are generous behaviour bounds
// (a stopped call would keep a core busy for seconds), not speed claims.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "extnum/ext_test_support.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_process.h"
#include "kernel/stoppable_call.h"
#include "platform/child_process.h"
#include "platform/thread_id.h"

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
  // the operation's frame shows the kernel call.
  template <typename Control>
  std::unique_ptr<ExtNumber> LogWhile(Control control) {
    RecordFramesOfThisThread(library_);
    const uint32_t self = platform::CurrentThreadId();
    std::thread watcher([&] {
      for (;;) {
        const std::vector<RawStackFrame> frames = library_.threads.stackStore.CopyRawStack(self);
        if (!frames.empty() && frames.back().text != nullptr && std::string(frames.back().text) == "kernel") break;
        std::this_thread::sleep_for(1ms);
      }
      std::this_thread::sleep_for(100ms);
      control();
    });
    std::unique_ptr<ExtNumber> log = library_.Logarifm(Num("2").get(), Num("10").get(), kDigits, 0, OpFlagNone);
    watcher.join();
    return log;
  }

  // The processor time the process and its children take over kWatch, from
  // kSettle on.
  static std::chrono::nanoseconds GrowthAfterSettling() {
    std::this_thread::sleep_for(kSettle);
    const uint64_t before = platform::ProcessTreeProcessorNanoseconds();
    std::this_thread::sleep_for(kWatch);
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

}  // namespace
}  // namespace orbenta::test
