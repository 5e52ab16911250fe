#include "runtime/report_output.h"

#include <cstdio>
#include <mutex>

#include "runtime/text_conversion.h"

namespace orbenta {
namespace {

// Guards `installed`; held only to copy or swap the pointer, never while a line is written.
std::mutex outputMutex;
std::shared_ptr<ReportOutput> installed;  // null: the console output

std::shared_ptr<ReportOutput> ConsoleOutput() {
  static const auto console = std::make_shared<ConsoleReportOutput>();
  return console;
}

}  // namespace

void ConsoleReportOutput::AppendLine(std::string_view ansiText) {
  static std::mutex stdoutMutex;  // keeps the lines of different threads whole
  const std::string text = AnsiToUtf8(ansiText);
  std::lock_guard lock(stdoutMutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::shared_ptr<ReportOutput> InstallReportOutput(std::shared_ptr<ReportOutput> output) {
  std::lock_guard lock(outputMutex);
  installed.swap(output);
  return output;
}

int AppendOutputLine(std::string_view ansiText) {
  std::shared_ptr<ReportOutput> output;
  {
    std::lock_guard lock(outputMutex);
    output = installed;
  }
  if (!output) output = ConsoleOutput();
  output->AppendLine(ansiText);
  return 1;
}

}  // namespace orbenta
