#include "platform/stack_room.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

namespace orbenta::platform {
namespace {

// The room seen one frame deeper, with a frame that cannot be folded into
// its caller's.
[[gnu::noinline]] size_t RoomOneFrameDown(int depth) {
  volatile char filler[512];
  filler[0] = static_cast<char>(depth);
  const size_t room = depth == 0 ? StackRoomBytes() : RoomOneFrameDown(depth - 1);
  return room + static_cast<size_t>(filler[0] - depth);
}

struct StackRoomSeen {
  size_t here = 0;
  size_t deeper = 0;
};

void* SeeStackRoom(void* seen) {
  auto& out = *static_cast<StackRoomSeen*>(seen);
  out.here = StackRoomBytes();
  out.deeper = RoomOneFrameDown(8);
  return nullptr;
}

TEST(StackRoom, IsWithinTheThreadsStackAndShrinksInDeeperFrames) {
  // The first question of each thread finds that thread's own stack: a
  // thread with a small stack sees less room than it has.
  constexpr size_t kStackBytes = 256 * 1024;
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStackBytes), 0);
  StackRoomSeen seen;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, SeeStackRoom, &seen), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_GT(seen.here, kStackBytes / 2);
  EXPECT_LT(seen.here, kStackBytes);
  EXPECT_LT(seen.deeper, seen.here);

  // The main thread's own room is its own, larger than the small thread's.
  const size_t mine = StackRoomBytes();
  EXPECT_GT(mine, kStackBytes);
  EXPECT_LT(RoomOneFrameDown(8), mine);
}

}  // namespace
}  // namespace orbenta::platform
