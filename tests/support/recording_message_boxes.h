#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/message_box.h"

namespace orbenta::test {

// A message-box handler for tests: records every box and answers from a queue
// of prepared answers, or with the box's default button when the queue is empty.
class RecordingMessageBoxes : public platform::MessageBoxHandler {
 public:
  platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back(request);
    if (!answers_.empty()) {
      const platform::MessageAnswer answer = answers_.front();
      answers_.pop_front();
      return answer;
    }
    return platform::DefaultAnswer(request.buttons, request.defaultButton);
  }

  void QueueAnswer(platform::MessageAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }

  std::vector<platform::MessageBoxRequest> Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<platform::MessageBoxRequest> boxes_;
  std::deque<platform::MessageAnswer> answers_;
};

// Installs a RecordingMessageBoxes for the life of the object.
class ScopedRecordingMessageBoxes {
 public:
  ScopedRecordingMessageBoxes()
      : boxes_(std::make_shared<RecordingMessageBoxes>()), scope_(boxes_) {}

  RecordingMessageBoxes& operator*() const { return *boxes_; }
  RecordingMessageBoxes* operator->() const { return boxes_.get(); }

 private:
  std::shared_ptr<RecordingMessageBoxes> boxes_;
  platform::ScopedMessageBoxHandler scope_;
};

}  // namespace orbenta::test
