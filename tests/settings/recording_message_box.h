#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace orbenta::test {

// Records every message box instead of showing it and answers with a fixed button.
class RecordingMessageBox : public platform::MessageBoxHandler {
 public:
  explicit RecordingMessageBox(platform::MessageAnswer answer = platform::MessageAnswer::Ok)
      : answer_(answer) {}

  platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back(request);
    return answer_;
  }

  std::vector<platform::MessageBoxRequest> Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<platform::MessageBoxRequest> boxes_;
  platform::MessageAnswer answer_;
};

// Installs a recorder for the life of the object.
class RecordedBoxes {
 public:
  RecordedBoxes()
      : recorder_(std::make_shared<RecordingMessageBox>()), scope_(recorder_) {}
  std::vector<platform::MessageBoxRequest> Boxes() const { return recorder_->Boxes(); }

 private:
  std::shared_ptr<RecordingMessageBox> recorder_;
  platform::ScopedMessageBoxHandler scope_;
};

}  // namespace orbenta::test
