#pragma once

namespace orbenta::platform {

// Calls an action with a thread's record when that thread ends, without
// allocating through global new (the allocation counters use it). Create once,
// then Arm on each thread that has a record.
class ThreadEndCall {
 public:
  // False when the system has no room for another such call.
  bool Create(void (*action)(void* record));
  // The calling thread's record; false when the system refuses it.
  bool Arm(void* record);

 private:
  unsigned int key_ = 0;
};

}  // namespace orbenta::platform
