#include "runtime/report_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "runtime/run_control.h"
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
  // A text of plain ASCII is the same in UTF-8: it is written as it stands.
  const bool plain = std::all_of(ansiText.begin(), ansiText.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string converted;
  if (!plain) converted = AnsiToUtf8(ansiText);
  const std::string_view text = plain ? ansiText : std::string_view(converted);
  std::lock_guard lock(stdoutMutex);
  // The first failure is kept: later lines usually fail for the same reason.
  const auto failed = [this] {
    const int error = errno != 0 ? errno : EIO;
    int none = 0;
    writeError_.compare_exchange_strong(none, error, std::memory_order_relaxed);
  };
  errno = 0;
  // A long line goes out in pieces, and a stop ends it after the piece under
  // way: a reader that takes it slowly holds no stop up.
  for (size_t at = 0; at < text.size(); at += kConsoleWritePiece) {
    if (at > 0 && RunStopRequested()) break;
    const size_t piece = std::min(kConsoleWritePiece, text.size() - at);
    if (std::fwrite(text.data() + at, 1, piece, stdout) != piece) failed();
  }
  if (std::fputc('\n', stdout) == EOF) failed();
  if (std::fflush(stdout) != 0) failed();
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
