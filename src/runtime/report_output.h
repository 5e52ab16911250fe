#pragma once

// The report pane: the lines a run writes for the user (script errors,
// warnings, printed values). The engine never draws them itself; whoever
// shows them installs a ReportOutput: the desktop program's scripts page,
// orbenta-run's standard output, or a test recorder.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace orbenta {

class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  // One line in the ANSI code page. May be called from any thread.
  virtual void AppendLine(std::string_view ansiText) = 0;
};

// The bytes of a long line written at once; a stop is looked for between
// such pieces.
inline constexpr size_t kConsoleWritePiece = size_t{1} << 20;

// Writes each line, converted to UTF-8, to standard output.
class ConsoleReportOutput : public ReportOutput {
 public:
  void AppendLine(std::string_view ansiText) override;
  // The system's error number of the first write or flush of a line that
  // failed (a full disk); 0 while every line went out.
  int WriteError() const noexcept { return writeError_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> writeError_{0};
};

// Installs the output that AppendOutputLine uses and returns the previous
// one; null restores the console output.
std::shared_ptr<ReportOutput> InstallReportOutput(std::shared_ptr<ReportOutput> output);

// Appends one line to the report pane; always 1.
int AppendOutputLine(std::string_view ansiText);

// Installs an output for the life of the object and restores the previous one.
class ScopedReportOutput {
 public:
  explicit ScopedReportOutput(std::shared_ptr<ReportOutput> output)
      : previous_(InstallReportOutput(std::move(output))) {}
  ~ScopedReportOutput() { InstallReportOutput(std::move(previous_)); }
  ScopedReportOutput(const ScopedReportOutput&) = delete;
  ScopedReportOutput& operator=(const ScopedReportOutput&) = delete;

 private:
  std::shared_ptr<ReportOutput> previous_;
};

}  // namespace orbenta
