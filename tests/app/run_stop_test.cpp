// Stop through the run controller wherever the run is: in a loop, while a
// long statement is read or reduced, inside a kernel call of a million
// digits, between the chunks of a long read. Every Stop must end the run. The
// time from Stop to the end of the run is printed for the notes
// (tools/stop_latency.py measures orbenta-run the same way); it is never
// asserted, since the machine may be busy.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/orbenta_app.h"
#include "app/output_pane.h"
#include "app/scripts_page.h"
#include "app_test_support.h"
#include "kernel/stoppable_call.h"
#include "script/interp/script_library.h"

namespace orbenta::app {
namespace {

using namespace std::chrono_literals;

// How long a stopped run may take before the test gives up on it.
constexpr int kStopPatienceMs = 60000;
constexpr int kStopsPerScript = 3;
// How long the calculations the stops abandoned may take to end.
constexpr std::chrono::minutes kHelperPatience{4};

struct StopCase {
  const char* name;
  std::string script;
};

std::string Repeated(const std::string& term, const std::string& separator, int count) {
  std::string text = term;
  for (int i = 1; i < count; ++i) text += separator + term;
  return text;
}

std::vector<StopCase> StopCases(const std::filesystem::path& folder) {
  test::WriteFileBytes(folder / "big.txt", std::string(8 * 1024 * 1024, 'x'));
  return {
      {"loop", "i = 0;\nwhile (1) {\n  i = i + 1;\n}\n"},
      {"long statement", "while (1) {\n  x = " + Repeated("1", "+", 100000) + ";\n}\nprint(\"never\");\n"},
      {"kernel call", "while (1) {\n  x = ln(setexact(7, 0, 0, 1000000));\n}\nprint(\"never\");\n"},
      {"division", "while (1) {\n  x = 1 / setexact(7, 1000000, 0, 0);\n}\nprint(\"never\");\n"},
      {"long read", "h = openfile(\"" + (folder / "big.txt").string() +
                        "\", \"rb\");\nwhile (1) {\n  seekfile(h, 0);\n  s = readfile(h, 100000000);\n}\n"},
  };
}

class RunStopTest : public test::ProgramTest {
 protected:
  QString Report() const { return window_->ScriptsPage().Report().toPlainText(); }

  test::TempDir folder_{"orbenta-run-stop"};
};

TEST_F(RunStopTest, StopEndsTheRunWhereverItIs) {
  std::mt19937 random(49);
  std::uniform_int_distribution<int> moment(20, 400);
  ScriptRunController& runs = app_.scriptThread;
  for (const StopCase& c : StopCases(folder_.path())) {
    SCOPED_TRACE(c.name);
    std::vector<double> milliseconds;
    for (int stop = 0; stop < kStopsPerScript; ++stop) {
      std::string error;
      ASSERT_TRUE(runs.Start(std::u16string(c.script.begin(), c.script.end()), folder_.path(), &error)) << error;
      QTest::qWait(moment(random));
      ASSERT_TRUE(runs.Running()) << "the script ended before its stop";
      const auto asked = std::chrono::steady_clock::now();
      runs.Stop();
      const bool ended = QTest::qWaitFor([&runs] { return !runs.Running(); }, kStopPatienceMs);
      milliseconds.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
      ASSERT_TRUE(ended);
      EXPECT_EQ(ScriptLibraryInstance()->stop.load(), 0) << "the next run starts unstopped";
      QCoreApplication::processEvents();
      EXPECT_FALSE(Report().contains(QStringLiteral("never")));
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("[ stop     ] %-16s median %7.1f ms, worst %7.1f ms\n", c.name, milliseconds[milliseconds.size() / 2],
                milliseconds.back());
  }
  // Kernel calls abandoned by the stops end before the next test computes. Each still finishes
  // the GMP or MPFR call it is in, a million digits, up to four at once: on a busy machine that
  // takes minutes.
  EXPECT_TRUE(kernel::WaitForHelperCalls(kHelperPatience));
}

}  // namespace
}  // namespace orbenta::app
