#include "settings/program_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/memory_status.h"

namespace orbenta {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(ProgramOptions, ANewRecordHoldsItsConstructorValues) {
  const ProgramOptions o;
  EXPECT_EQ(o.GraphicDrawMode, 1);
  EXPECT_EQ(o.mantissaType, 1);
  EXPECT_EQ(o.DegreezType, 1);
  EXPECT_EQ(o.OutputDigitExact, 12);
  EXPECT_EQ(o.DencityGraph, 0.01);
  EXPECT_EQ(o.ExpDouble, 2.718281828459045);
  EXPECT_EQ(o.PiDouble, 3.141592653589793);
  // Every other number is 0.
  for (int32_t value : {o.DivExact.get(), o.RadExact.get(), o.LogExact.get(), o.DelMoreMuch.get(),
                        o.DelMoreStep.get(), o.TrigonometricExact.get(), o.PiCount.get(),
                        o.ExpCount.get(), o.DelMoreExist.get(), o.TypeNumber.get(),
                        o.StackSizeExecutionIndex.get(), o.ProgramMemorySizeIndex64.get(),
                        o.AllThreadsCount.get(), o.FuncThreads.get(), o.IsFuncThreads.get(),
                        o.OutputErrorBufferSize.get(), o.OutputErrorSizeIndex.get(),
                        o.SummExact.get(), o.SubtractExact.get(), o.DigitRightTransform.get()}) {
    EXPECT_EQ(value, 0);
  }
  for (bool flag : {o.EnableExtNumber.get(), o.QuickRadical.get(), o.UsingThreads.get(),
                    o.OutputErrors.get(), o.ShowvarQuote.get(), o.UseMoreMemory.get()}) {
    EXPECT_FALSE(flag);
  }
  EXPECT_EQ(o.StackSizeExecution, 0u);
  EXPECT_EQ(o.OutputErrorSizeBytes, 0);
  EXPECT_TRUE(o.simplenum.empty());
  EXPECT_EQ(o.CustomPrintFont.FaceName(), u"Times New Roman");
}

TEST(ProgramOptions, MemoryLimitIsTheLargestSizeBelowAQuarterOfTheAvailableMemory) {
  struct Case {
    uint64_t available;
    int32_t expected;
  };
  const Case cases[] = {
      {8 * kGiB, 17},           // 1.5 GiB is below 2 GiB; 2 GiB is not
      {4 * 512 * 1024, -1},     // the smallest size already reaches the quarter
      {kMiB, -1},
      {4 * 512 * 1024 + 4, 0},  // just above: 512 KiB is below the quarter
      {1024 * kGiB, 34},        // every size of the table is below it
      {4 * 96468992 + 4, 9},    // 92 MiB is the ninth size
  };
  for (const Case& c : cases) {
    ProgramOptions o;
    o.DeriveProgramMemorySize(c.available);
    EXPECT_EQ(o.ProgramMemorySizeIndex64, c.expected) << c.available;
  }
  ProgramOptions chosen;
  chosen.ProgramMemorySizeIndex64 = 5;
  chosen.DeriveProgramMemorySize(8 * kGiB);
  EXPECT_EQ(chosen.ProgramMemorySizeIndex64, 5);
}

// The limit the options file leaves to the machine is derived when it is
// first read, from the memory available then; a copy made before that read
// derives it too, and a limit given before it stands.
TEST(ProgramOptions, AMemoryLimitLeftToTheMachineIsDerivedWhenFirstRead) {
  ProgramOptions o;
  o.ProgramMemorySizeIndex64.DeriveWhenRead();
  const ProgramOptions copy = o;
  // The memory available may move while the test runs: the index read lies between those of the
  // memory before and after it.
  const int32_t before = MemorySizeIndexFor(platform::AvailablePhysicalMemory());
  const int32_t read = o.ProgramMemorySizeIndex64;
  const int32_t copied = copy.ProgramMemorySizeIndex64;
  const int32_t after = MemorySizeIndexFor(platform::AvailablePhysicalMemory());
  for (const int32_t index : {read, copied}) {
    EXPECT_GE(index, std::min(before, after));
    EXPECT_LE(index, std::max(before, after));
  }
  EXPECT_EQ(o.ProgramMemorySizeIndex64.get(), read) << "kept once derived";
  ProgramOptions given;
  given.ProgramMemorySizeIndex64.DeriveWhenRead();
  given.ProgramMemorySizeIndex64 = 5;
  EXPECT_EQ(given.ProgramMemorySizeIndex64, 5);
  // The machine's index follows the table: a quarter of the memory stays above the size.
  EXPECT_EQ(MemorySizeIndexFor(8 * kGiB), 17);
}

TEST(ProgramOptions, StackSizeComesFromTheMemorySizeTable) {
  struct Case {
    int32_t index;
    uint64_t bytes;
  };
  const Case cases[] = {{0, 524288}, {4, 8388608}, {8, 67108864}, {9, 96468992},
                        {34, 68719476736}, {35, 0}, {-1, 0}};
  for (const Case& c : cases) {
    ProgramOptions o;
    o.StackSizeExecution = 12345;
    o.StackSizeExecutionIndex = c.index;
    o.DeriveStackSize();
    EXPECT_EQ(o.StackSizeExecution, c.bytes) << c.index;
  }
}

TEST(ProgramOptions, LogLimitIsCountTimesUnitInSixtyFourBits) {
  struct Case {
    int32_t count;
    int32_t unit;
    int64_t bytes;
  };
  const Case cases[] = {
      {5, kLogSizeMiB, 5242880},
      {1, kLogSizeKiB, 1024},
      {700, kLogSizeBytes, 700},
      {10, kLogSizeMiB, 10485760},
      {3, kLogSizeGiB, int64_t{3} << 30},  // beyond 32 bits
      {2147483647, kLogSizeGiB, int64_t{2147483647} << 30},
  };
  for (const Case& c : cases) {
    ProgramOptions o;
    o.OutputErrorBufferSize = c.count;
    o.OutputErrorSizeIndex = c.unit;
    o.DeriveLogLimit();
    EXPECT_EQ(o.OutputErrorSizeBytes, c.bytes) << c.count << " x unit " << c.unit;
  }
  ProgramOptions unknown;
  unknown.OutputErrorBufferSize = 5;
  unknown.OutputErrorSizeIndex = 7;
  unknown.DeriveLogLimit();
  EXPECT_EQ(unknown.OutputErrorSizeBytes, 0) << "an unknown unit keeps the previous limit";
  unknown.OutputErrorSizeIndex = kLogSizeKiB;
  unknown.DeriveLogLimit();
  unknown.OutputErrorSizeIndex = -1;
  unknown.DeriveLogLimit();
  EXPECT_EQ(unknown.OutputErrorSizeBytes, 5120);
}

// One thread flips settings the way the options dialog does while others read them; the build
// with the sanitizers shows any unguarded access.
TEST(ProgramOptions, SettingsCanBeWrittenWhileOtherThreadsReadThem) {
  ProgramOptions o;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      o.DivExact = i;
      o.EnableExtNumber = (i % 2) == 0;
      o.DencityGraph = 0.01 * (i % 7);
    }
    done = true;
  });
  int64_t seen = 0;
  while (!done) {
    seen += o.DivExact + (o.EnableExtNumber ? 1 : 0);
    EXPECT_GE(o.DencityGraph, 0.0);
  }
  writer.join();
  EXPECT_EQ(o.DivExact, 19999);
  EXPECT_GE(seen, 0);
}

}  // namespace
}  // namespace orbenta
