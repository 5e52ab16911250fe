#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report_output.h"

namespace orbenta::test {

// A report output for tests: keeps every line in order.
class RecordingReportOutput : public ReportOutput {
 public:
  void AppendLine(std::string_view ansiText) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(ansiText);
  }

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Installs a RecordingReportOutput for the life of the object.
class ScopedRecordingReportOutput {
 public:
  ScopedRecordingReportOutput()
      : output_(std::make_shared<RecordingReportOutput>()), scope_(output_) {}

  std::vector<std::string> Lines() const { return output_->Lines(); }
  void Clear() { output_->Clear(); }

 private:
  std::shared_ptr<RecordingReportOutput> output_;
  ScopedReportOutput scope_;
};

}  // namespace orbenta::test
