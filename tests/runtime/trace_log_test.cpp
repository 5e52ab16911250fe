/*
 * Tests a log that writes to numbered files in a folder. The folder, the limit and the switch are
 * set first; Init then picks the file and adds up the sizes of the earlier ones. A written line
 * gets the time in front and goes to the file at once, unless a hold is open or the log is
 * disabled or over its limit. A fixed clock lets most tests compare whole files byte by byte.
 */
#include "runtime/trace_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace orbenta {
namespace {

// A missing file reads as an empty text, so tests that expect no file ask for its existence
// instead. Binary mode keeps the "\r\n" visible.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is closed and has its full size when the statement ends.
void WriteBytes(const std::filesystem::path& path, size_t count) {
  std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

platform::LocalTimeOfDay FixedTime() { return platform::LocalTimeOfDay{9, 5, 3, 7}; }

class TraceLogTest : public testing::Test {
 protected:
  // Init comes last because it looks through the folder set before it. The folder ends in "/"
  // since the file name is appended directly.
  void Enable(TraceLog& log, int64_t limit = 1 << 20) {
    log.SetFolder(folder_.path().string() + "/");
    log.SetSizeLimit(limit);
    log.SetEnabled(true);
    log.Init(4);
  }

  test::TempDir folder_;
};

TEST_F(TraceLogTest, TheFirstFreeNumberIsChosenAndEarlierFilesAreCounted) {
  WriteBytes(folder_.path() / "0.dat", 100);
  WriteBytes(folder_.path() / "1.dat", 50);
  TraceLog log;
  EXPECT_EQ(log.NextFileName(), std::nullopt);  // no folder yet
  log.SetFolder(folder_.path().string() + "/");
  EXPECT_EQ(log.NextFileName(), folder_.path().string() + "/2.dat");
  // 100 + 50 bytes, the sizes of the two files before the free number.
  EXPECT_EQ(log.ExistingSize(), 150);
  log.Init(3);
  EXPECT_EQ(log.CurrentFileName(), folder_.path().string() + "/2.dat");
}

// A name just chosen stays the current one at the start of the log until a
// line has gone to it; after that the start moves on to the next free number.
TEST_F(TraceLogTest, TheStartKeepsANameJustChosenUntilALineWentToIt) {
  WriteBytes(folder_.path() / "0.dat", 100);
  const std::string folder = folder_.path().string() + "/";
  TraceLog log(&FixedTime);
  log.SetFolder(folder);
  log.SetSizeLimit(1 << 20);
  log.SetEnabled(true);
  log.SetCurrentFileName(*log.NextFileName());
  // No file 1.dat exists yet and no line went to it, so Init keeps the name instead of choosing
  // again.
  log.Init(4);
  EXPECT_EQ(log.CurrentFileName(), folder + "1.dat");
  EXPECT_EQ(log.ExistingSize(), 100);
  log.Write("first");
  log.Init(4);
  EXPECT_EQ(log.CurrentFileName(), folder + "2.dat");
  EXPECT_EQ(ReadFile(folder + "1.dat"), "9:5:3.7 first\r\n");
  // A folder given again is looked at again.
  log.SetCurrentFileName(*log.NextFileName());
  log.SetFolder(folder);
  WriteBytes(folder_.path() / "2.dat", 10);
  // 2.dat was chosen but got no line. Setting the folder again gives up that name, and as the file
  // now exists, the search goes on to 3.dat.
  log.Init(4);
  EXPECT_EQ(log.CurrentFileName(), folder + "3.dat");
}

TEST_F(TraceLogTest, LinesCarryTheTimeWithoutLeadingZeros) {
  TraceLog log(&FixedTime);
  Enable(log);
  log.Write("XNumber: CalculateNumber: init");
  log.Write("");  // empty texts write nothing
  EXPECT_EQ(ReadFile(log.CurrentFileName()), "9:5:3.7 XNumber: CalculateNumber: init\r\n");
  EXPECT_EQ(TraceLog::FormatTimestamp({23, 59, 59, 999}), "23:59:59.999");
  EXPECT_EQ(TraceLog::FormatTimestamp({0, 0, 0, 0}), "0:0:0.0");
}

TEST_F(TraceLogTest, PlaceMarkersAreReplacedAndTextsJoined) {
  TraceLog log(&FixedTime);
  Enable(log);
  log.WriteFormatted("XFuncLib: Divide([%], {%}): init", "12", "3");
  // Blanks inside the braces belong to the marker, and the first text fills both "[%]" places.
  log.WriteFormatted("XFuncLib: Logarifm ([%], { % }) : init [%]", "8", "2");
  log.WriteConcat("EquationItem: CalcFunc(..) : resultptr1 ", "-12345");
  EXPECT_EQ(ReadFile(log.CurrentFileName()),
            "9:5:3.7 XFuncLib: Divide(12, 3): init\r\n"
            "9:5:3.7 XFuncLib: Logarifm (8, 2) : init 8\r\n"
            "9:5:3.7 EquationItem: CalcFunc(..) : resultptr1 -12345\r\n");
}

TEST_F(TraceLogTest, NothingIsWrittenWhileDisabledOrPastTheLimit) {
  {
    TraceLog log(&FixedTime);
    Enable(log);
    log.SetEnabled(false);
    log.Write("hidden");
    log.WriteFormatted("[%]", "a", "b");
    log.WriteConcat("a", "b");
    EXPECT_FALSE(std::filesystem::exists(log.CurrentFileName()));
    log.SetEnabled(true);
    // A limit of 0 stops all writing; it does not mean unlimited. The log is enabled again first,
    // so that the limit is the sole reason.
    log.SetSizeLimit(0);
    log.Write("no limit set");
    EXPECT_FALSE(std::filesystem::exists(log.CurrentFileName()));
  }
  // A limit of 1 KiB with 2,000 bytes of old logs: nothing more is written.
  WriteBytes(folder_.path() / "0.dat", 2000);
  TraceLog log(&FixedTime);
  Enable(log, 1024);
  EXPECT_EQ(log.ExistingSize(), 2000);
  log.Write("over the limit");
  EXPECT_FALSE(std::filesystem::exists(log.CurrentFileName()));
}

TEST_F(TraceLogTest, LinesWrittenSinceTheFileWasChosenDoNotCountTowardTheLimit) {
  TraceLog log(&FixedTime);
  Enable(log, 10);
  for (int i = 0; i < 5; ++i) {
    log.Write("a line longer than the limit");
  }
  // Each line has 8 bytes of time and blank, 28 of text and 2 of line end. The limit of 10 is held
  // against the earlier files, which are 0 bytes here, so all five lines pass.
  EXPECT_EQ(ReadFile(log.CurrentFileName()).size(), 5u * 38u);
  // A new initialisation starts the next file and counts the old one.
  log.Init(4);
  // The 190 bytes now count as an earlier file and exceed the limit of 10.
  EXPECT_EQ(log.ExistingSize(), 5 * 38);
  log.Write("refused");
  EXPECT_FALSE(std::filesystem::exists(log.CurrentFileName()));
}

TEST_F(TraceLogTest, FormattedLinesWaitForFlushAndClearBufferDropsThem) {
  TraceLog log(&FixedTime);
  Enable(log);
  log.FormatLine("pending");
  EXPECT_FALSE(std::filesystem::exists(log.CurrentFileName()));
  log.Flush();
  EXPECT_EQ(ReadFile(log.CurrentFileName()), "9:5:3.7 pending\r\n");
  log.FormatLine("dropped");
  log.ClearBuffer();
  log.Flush();
  EXPECT_EQ(ReadFile(log.CurrentFileName()), "9:5:3.7 pending\r\n");
}

TEST_F(TraceLogTest, HeldLinesWaitForTheOutermostHoldAndDroppedOnesNeverCome) {
  TraceLog log(&FixedTime);
  Enable(log);
  {
    TraceLog::Hold outer(log);
    log.Write("a");
    {
      TraceLog::Hold given(log);
      log.Write("b");
      // Drops just the lines written under this hold: "b" goes, while "a" stays with the outer
      // one.
      given.Drop();
    }
    {
      TraceLog::Hold kept(log);
      log.Write("c");
    }
    // The end of the inner hold passed "c" to the outer hold, not to the file.
    EXPECT_FALSE(std::filesystem::exists(log.CurrentFileName()));
  }
  EXPECT_EQ(ReadFile(log.CurrentFileName()), "9:5:3.7 a\r\n9:5:3.7 c\r\n");
  {
    TraceLog::Hold dropped(log);
    log.Write("d");
    dropped.Drop();
  }
  // The dropped hold has ended, so this line goes straight to the file.
  log.Write("e");
  EXPECT_EQ(ReadFile(log.CurrentFileName()), "9:5:3.7 a\r\n9:5:3.7 c\r\n9:5:3.7 e\r\n");
}

TEST_F(TraceLogTest, ConcurrentWritersNeverInterleaveTheirLines) {
  TraceLog log(&FixedTime);
  // The 1 is widened before the shift, since 1 << 40 does not fit an int.
  Enable(log, int64_t{1} << 40);
  constexpr int kThreads = 10;  // more threads than the slots the log was told about
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      // Each thread has its own letter and length, from 50 to 113 characters, so a mixed line
      // cannot match the expected one.
      const std::string body(50 + t * 7, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        log.Write("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + body);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  const std::string content = ReadFile(log.CurrentFileName());
  std::set<std::string> seen;
  size_t start = 0;
  int lines = 0;
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    // This must stop the test: npos + 2 wraps round to 1, and the loop would start over without
    // end.
    ASSERT_NE(end, std::string::npos);
    const std::string line = content.substr(start, end - start);
    start = end + 2;
    ++lines;
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "9:5:3.7 thread %d line %d", &t, &i), 2) << line;
    const std::string expected = "9:5:3.7 thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                 std::string(50 + t * 7, static_cast<char>('a' + t));
    EXPECT_EQ(line, expected);
    // A repeated line fails the insertion. Together with the count of 2,000 below, this shows that
    // no line was lost or doubled.
    EXPECT_TRUE(seen.insert(line).second);
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST(GlobalTraceLog, IsOneInstanceAndStartsDisabled) {
  EXPECT_EQ(&GlobalTraceLog(), &GlobalTraceLog());
  EXPECT_FALSE(GlobalTraceLog().Enabled());
}

}  // namespace
}  // namespace orbenta
