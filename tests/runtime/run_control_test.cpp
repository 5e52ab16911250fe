#include "runtime/run_control.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <future>
#include <thread>
#include <utility>

#include "platform/failure_capture.h"
#include "runtime/report_output.h"
#include "support/thread_waits.h"

namespace orbenta {
namespace {

using namespace std::chrono_literals;

// A waiting thread is checked once it has been round its recheck this often.
constexpr int kRechecks = 2;
// Far beyond any wake; only a thread that never wakes runs into it.
constexpr auto kNeverReached = std::chrono::milliseconds(60'000);

// Installs a run control for one test and removes it afterwards.
class RunControlTest : public ::testing::Test {
 protected:
  RunControlTest() : previous_(InstalledRunControl()) { InstallRunControl(&run_); }
  ~RunControlTest() override { InstallRunControl(previous_); }

  RunControl run_;

 private:
  RunControl* previous_;
};

TEST(RunControlInstall, WithoutARunControlNothingIsStoppedAndAStopRequestIsHarmless) {
  RunControl* previous = InstalledRunControl();
  InstallRunControl(nullptr);
  EXPECT_FALSE(RunStopRequested());
  RequestRunStop();
  EXPECT_FALSE(RunStopRequested());
  InstallRunControl(previous);
}

TEST_F(RunControlTest, AStopRequestSetsTheInstalledStopFlag) {
  EXPECT_EQ(InstalledRunControl(), &run_);
  EXPECT_FALSE(RunStopRequested());
  RequestRunStop();
  EXPECT_EQ(run_.stop.load(), 1);
  EXPECT_TRUE(RunStopRequested());
}

TEST_F(RunControlTest, PauseAndResumeSetTheFlagsAndStopLeavesThePauseAsItIs) {
  run_.Pause();
  EXPECT_TRUE(run_.PauseRequested());
  run_.Stop();
  EXPECT_TRUE(run_.StopRequested());
  EXPECT_TRUE(run_.PauseRequested());
  run_.Resume();
  EXPECT_FALSE(run_.PauseRequested());
}

// The paused time counts each pause from its Pause to its Resume, an open one up to the time
// asked about, and a pause that a run's end cleared without a Resume not at all.
TEST_F(RunControlTest, ThePausedTimeCountsThePausesAndNothingElse) {
  using Clock = std::chrono::steady_clock;
  EXPECT_EQ(run_.PausedTime(Clock::now() + 1h), Clock::duration::zero());
  const auto beforePause = Clock::now();
  run_.Pause();
  const auto afterPause = Clock::now();
  const auto open = run_.PausedTime(afterPause + 10s);
  EXPECT_GE(open, 10s);
  EXPECT_LE(open, 10s + (afterPause - beforePause));
  run_.Pause();  // a second Pause does not start the pause again
  EXPECT_GE(run_.PausedTime(afterPause + 10s), 10s);
  run_.Resume();
  const auto closed = run_.PausedTime(Clock::now());
  EXPECT_EQ(run_.PausedTime(Clock::now() + 1h), closed) << "a closed pause stays as long as it was";
  run_.Resume();
  EXPECT_EQ(run_.PausedTime(Clock::now() + 1h), closed);
  run_.Pause();
  run_.paused.store(0);  // the end of a run clears the flag itself
  EXPECT_EQ(run_.PausedTime(Clock::now() + 1h), closed);
}

TEST_F(RunControlTest, AnUnpausedRunIsNotParked) {
  EXPECT_FALSE(run_.ParkWhilePaused());
  run_.stop = 1;
  EXPECT_TRUE(run_.ParkWhilePaused());
}

// The ways a parked thread is let go, and what ParkWhilePaused answers then.
TEST_F(RunControlTest, AParkedThreadWaitsUntilResumedOrStopped) {
  struct Case {
    const char* what;
    void (*release)(RunControl&);
    bool stopped;
  };
  const Case cases[] = {
      {"Resume", [](RunControl& run) { run.Resume(); }, false},
      {"Stop", [](RunControl& run) { run.Stop(); }, true},
      // A flag stored without a wake is seen at the next recheck.
      {"a plain store of paused", [](RunControl& run) { run.paused = 0; }, false},
      {"a plain store of stop", [](RunControl& run) { run.stop = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_.stop = 0;
    run_.Pause();
    test::StartedThread<bool> parked = test::StartThread([&] { return run_.ParkWhilePaused(); });
    EXPECT_TRUE(test::WaitUntilThreadSleeps(parked.id, kRechecks));
    EXPECT_EQ(parked.answer.wait_for(0ms), std::future_status::timeout) << "a paused run stays parked";
    c.release(run_);
    ASSERT_EQ(parked.answer.wait_for(kNeverReached), std::future_status::ready);
    EXPECT_EQ(parked.answer.get(), c.stopped);
  }
}

TEST_F(RunControlTest, AWaitEndsWhenItsConditionHoldsWhenTheRunStopsOrAtItsBound) {
  EXPECT_EQ(run_.WaitUntil([] { return true; }, 0ms), RunControl::WaitEnd::kReady);
  EXPECT_EQ(run_.WaitUntil([] { return false; }, 1ms), RunControl::WaitEnd::kTimedOut);

  // A condition another thread makes true, with a wake.
  std::atomic<bool> ready{false};
  test::StartedThread<RunControl::WaitEnd> waiting =
      test::StartThread([&] { return run_.WaitUntil([&] { return ready.load(); }, kNeverReached); });
  EXPECT_TRUE(test::WaitUntilThreadSleeps(waiting.id, kRechecks));
  EXPECT_EQ(waiting.answer.wait_for(0ms), std::future_status::timeout);
  ready = true;
  run_.WakeWaiters();
  ASSERT_EQ(waiting.answer.wait_for(kNeverReached), std::future_status::ready);
  EXPECT_EQ(waiting.answer.get(), RunControl::WaitEnd::kReady);

  // A stop ends the wait although the condition never holds.
  waiting = test::StartThread([&] { return run_.WaitUntil([] { return false; }, kNeverReached); });
  EXPECT_TRUE(test::WaitUntilThreadSleeps(waiting.id, kRechecks));
  EXPECT_EQ(waiting.answer.wait_for(0ms), std::future_status::timeout);
  run_.Stop();
  ASSERT_EQ(waiting.answer.wait_for(kNeverReached), std::future_status::ready);
  EXPECT_EQ(waiting.answer.get(), RunControl::WaitEnd::kStopped);

  // A condition that holds wins over a stop.
  EXPECT_EQ(run_.WaitUntil([] { return true; }, kNeverReached), RunControl::WaitEnd::kReady);
}

TEST(ThreadStop, AnOwnersFlagStopsOnlyTheThreadThatCarriesIt) {
  std::atomic<bool> outer{false};
  std::atomic<bool> inner{true};
  EXPECT_FALSE(ThreadStopRequested()) << "a thread without a flag is never stopped by one";
  {
    const ScopedThreadStop outerScope(outer);
    EXPECT_FALSE(ThreadStopRequested());
    {
      const ScopedThreadStop innerScope(inner);
      EXPECT_TRUE(ThreadStopRequested());
      bool elsewhere = true;
      std::thread other([&] { elsewhere = ThreadStopRequested(); });
      other.join();
      EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(ThreadStopRequested()) << "the outer flag is back";
    outer.store(true);
    EXPECT_TRUE(ThreadStopRequested());
  }
  EXPECT_FALSE(ThreadStopRequested());
}

TEST_F(RunControlTest, AThreadsOwnerStopsItsPollsButNotTheRun) {
  std::atomic<bool> owner{false};
  run_.Pause();
  test::StartedThread<std::pair<bool, bool>> plotting = test::StartThread([&] {
    const ScopedThreadStop scope(owner);
    const bool parkEnded = run_.ParkWhilePaused();  // the owner's stop ends the park
    return std::pair(parkEnded, RunStopRequested());
  });
  EXPECT_TRUE(test::WaitUntilThreadSleeps(plotting.id));
  owner.store(true);
  ASSERT_EQ(plotting.answer.wait_for(kNeverReached), std::future_status::ready);
  const auto [parkEnded, stoppedThere] = plotting.answer.get();
  EXPECT_TRUE(parkEnded);
  EXPECT_TRUE(stoppedThere);
  EXPECT_FALSE(RunStopRequested()) << "this thread carries no owner's flag";
  EXPECT_EQ(run_.stop.load(), 0);
}

TEST_F(RunControlTest, ACalculationErrorOfACapturedComputationEndsOnlyThatComputation) {
  platform::FailureCapture capture;
  bool stoppedBefore = true;
  bool stoppedAfter = false;
  bool parkEnded = false;
  run_.Pause();
  std::thread plotting([&] {
    const platform::ScopedFailureCapture scope(capture);
    stoppedBefore = RunStopRequested();
    RequestRunStop();  // what a division by zero in an extreme number does
    stoppedAfter = RunStopRequested();
    parkEnded = run_.ParkWhilePaused();  // a failed computation does not wait for the pause either
  });
  plotting.join();
  run_.Resume();
  EXPECT_FALSE(stoppedBefore);
  EXPECT_TRUE(stoppedAfter);
  EXPECT_TRUE(parkEnded);
  EXPECT_TRUE(capture.Failed());
  EXPECT_EQ(run_.stop.load(), 0) << "the script's run goes on";
  EXPECT_FALSE(RunStopRequested());
  // Without a capture the error stops the run as before.
  RequestRunStop();
  EXPECT_EQ(run_.stop.load(), 1);
}

// The bytes that one console line puts on standard output, written to a file in its place.
int64_t ConsoleLineBytes(std::string_view line) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("orbenta_console_" + std::to_string(::getpid()) + ".txt");
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  ConsoleReportOutput().AppendLine(line);
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
  return size;
}

// A printed line of 32 MB took 200 ms to write whole after a stop: a stop ends it after the piece
// under way. A line is written whole while no stop is asked for, and a short one always.
TEST_F(RunControlTest, AStopEndsALongConsoleLineAfterThePieceUnderWay) {
  const std::string line(3 * kConsoleWritePiece + 5, 'x');
  EXPECT_EQ(ConsoleLineBytes(line), static_cast<int64_t>(line.size()) + 1);
  run_.Stop();
  EXPECT_EQ(ConsoleLineBytes(line), static_cast<int64_t>(kConsoleWritePiece) + 1);
  EXPECT_EQ(ConsoleLineBytes("stopped"), 8);
}

}  // namespace
}  // namespace orbenta
