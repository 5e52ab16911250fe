#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace orbenta::platform {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 30s;

ChildProcess Shell(const std::string& script, const SharedMemory& block) {
  return ChildProcess::Start("/bin/sh", {"-c", script}, block.Descriptor());
}

// The state letter of a process in /proc ('R', 'S', 'T' for halted, ...).
char StateOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// The child reads the shared block on descriptor 3; the block's own
// descriptor is closed in it.
TEST(ChildProcess, TheSharedBlockIsTheChildsDescriptorThree) {
  SharedMemory block = SharedMemory::Create("child-process-test", 6);
  std::memcpy(block.Bytes().data(), "hello\n", 6);
  const std::string other = std::to_string(block.Descriptor() == 3 ? 4 : block.Descriptor());
  ChildProcess child =
      Shell("read line <&3 && test \"$line\" = hello && ! test -e /proc/self/fd/" + other, block);
  ASSERT_TRUE(child.WaitFor(kPatience));
  EXPECT_EQ(child.ExitStatus(), 0);
  EXPECT_EQ(child.EndSignal(), 0);
}

// The child has this process's environment with the variables given in place
// of those of the same name.
TEST(ChildProcess, TheGivenVariablesReplaceThoseOfTheEnvironment) {
  ASSERT_EQ(setenv("ORBENTA_CHILD_KEPT", "kept", 1), 0);
  ASSERT_EQ(setenv("ORBENTA_CHILD_GIVEN", "old", 1), 0);
  SharedMemory block = SharedMemory::Create("child-process-test", 1);
  ChildProcess child = ChildProcess::Start(
      "/bin/sh",
      {"-c", "test \"$ORBENTA_CHILD_KEPT\" = kept && test \"$ORBENTA_CHILD_GIVEN\" = new && "
             "test \"$ORBENTA_CHILD_ADDED\" = added && test \"$(env | grep -c '^ORBENTA_CHILD_GIVEN=')\" = 1"},
      block.Descriptor(), {"ORBENTA_CHILD_GIVEN=new", "ORBENTA_CHILD_ADDED=added"});
  ASSERT_TRUE(child.WaitFor(kPatience));
  EXPECT_EQ(child.ExitStatus(), 0);
  unsetenv("ORBENTA_CHILD_KEPT");
  unsetenv("ORBENTA_CHILD_GIVEN");
}

// A terminal's Ctrl+C goes to the foreground process group: the child has a
// group of its own, so only its parent decides what becomes of it.
TEST(ChildProcess, TheChildLeadsAProcessGroupOfItsOwn) {
  SharedMemory block = SharedMemory::Create("child-process-test", 1);
  ChildProcess child = Shell("read -r pid comm state ppid pgrp rest < /proc/$$/stat && test \"$pgrp\" = \"$$\"", block);
  ASSERT_TRUE(child.WaitFor(kPatience));
  EXPECT_EQ(child.ExitStatus(), 0);
}

// Halted, the child stays halted until it is let go on; Kill ends it even
// while halted and reaps it before it returns.
TEST(ChildProcess, HaltContinueAndKill) {
  SharedMemory block = SharedMemory::Create("child-process-test", 1);
  ChildProcess child = Shell("while :; do :; done", block);
  const pid_t pid = child.Id();
  EXPECT_FALSE(child.WaitFor(50ms));
  child.Halt();
  for (int i = 0; i < 3000 && StateOf(pid) != 'T'; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(StateOf(pid), 'T');
  child.Continue();
  for (int i = 0; i < 3000 && StateOf(pid) == 'T'; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_NE(StateOf(pid), 'T');
  child.Halt();
  child.Kill();
  EXPECT_TRUE(child.Ended());
  EXPECT_EQ(child.EndSignal(), SIGKILL);
  EXPECT_FALSE(child.ExitStatus().has_value());
  EXPECT_EQ(StateOf(pid), '?') << "the child is reaped";
}

// A block grown by the other side is seen whole once mapped again.
TEST(ChildProcess, ABlockGrownByTheChildIsSeenWhole) {
  SharedMemory block = SharedMemory::Create("child-process-test", 4);
  ChildProcess child = Shell("printf 'grown' 1<>/proc/self/fd/3", block);
  ASSERT_TRUE(child.WaitFor(kPatience));
  ASSERT_EQ(child.ExitStatus(), 0);
  block.Remap();
  ASSERT_EQ(block.Bytes().size(), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Bytes().data()), 5), "grown");
}

// Nobody can shrink a block, whoever reaches it (another process of the user, through /proc): a
// mapping of it never reaches past its end, which would be a signal on touch. It still grows, and
// its pages beyond a size can go back to the system, reading as zeros, with its size kept.
TEST(ChildProcess, ABlockCannotShrinkButGrowsAndGivesPagesBack) {
  SharedMemory block = SharedMemory::Create("child-process-test", 6);
  std::memcpy(block.Bytes().data(), "hello\n", 6);
  ChildProcess child = Shell("truncate -s 0 /proc/self/fd/3 2>/dev/null && exit 0; exit 7", block);
  ASSERT_TRUE(child.WaitFor(kPatience));
  EXPECT_EQ(child.ExitStatus(), 7) << "the block was cut";
  block.Remap();
  ASSERT_EQ(block.Bytes().size(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Bytes().data()), 6), "hello\n");
  EXPECT_THROW(block.Resize(2), std::system_error);

  block.Resize(3 << 20);
  std::memset(block.Bytes().data() + (1 << 20), 'x', 2 << 20);
  block.DropPagesBeyond(1 << 20);
  ASSERT_EQ(block.Bytes().size(), std::size_t{3} << 20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Bytes().data()), 6), "hello\n");
  EXPECT_EQ(block.Bytes()[(1 << 20) + 5], std::byte{0});
  EXPECT_EQ(block.Bytes()[(3 << 20) - 1], std::byte{0});
}

// Halted is what /proc says of the child: halted by us or by anyone else, not after it goes on
// or ends.
TEST(ChildProcess, HaltedIsTheChildsStateWhoeverHaltedIt) {
  SharedMemory block = SharedMemory::Create("child-process-test", 1);
  ChildProcess child = Shell("while :; do :; done", block);
  EXPECT_FALSE(child.Halted());
  ASSERT_EQ(kill(child.Id(), SIGSTOP), 0);
  for (int i = 0; i < 3000 && !child.Halted(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(child.Halted());
  child.Continue();
  for (int i = 0; i < 3000 && child.Halted(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(child.Halted());
  child.Kill();
  EXPECT_FALSE(child.Halted());
}

// Several descriptors passed become the child's 3, 4, ... in their order,
// whatever numbers they have here; a channel end among them carries messages
// both ways, and the child's end closes when it ends.
TEST(ChildProcess, SeveralDescriptorsBecomeTheChildsThreeFourAndOn) {
  SharedMemory block = SharedMemory::Create("child-process-test", 6);
  std::memcpy(block.Bytes().data(), "hello\n", 6);
  auto [ours, theirs] = ChannelEnd::Pair();
  // The channel's end first, the block second: each moves to the other's place or past it.
  ChildProcess child = ChildProcess::Start(
      "/bin/sh", {"-c", "read line <&4 && test \"$line\" = hello && printf R >&3 && head -c 1 <&3 | grep -q J"},
      std::vector<int>{theirs.Descriptor(), block.Descriptor()});
  theirs = ChannelEnd();
  uint8_t message = 0;
  ASSERT_EQ(ours.Receive(message, kPatience), ChannelEnd::Heard::kMessage);
  EXPECT_EQ(message, 'R');
  EXPECT_TRUE(ours.Send('J'));
  EXPECT_EQ(ours.Receive(message, kPatience), ChannelEnd::Heard::kClosed);
  ASSERT_TRUE(child.WaitFor(kPatience));
  EXPECT_EQ(child.ExitStatus(), 0);
}

TEST(ChannelEnd, MessagesGoBothWaysAndAClosedEndIsSeen) {
  auto [one, other] = ChannelEnd::Pair();
  uint8_t message = 0;
  EXPECT_EQ(one.Receive(message, 0ms), ChannelEnd::Heard::kNothing);
  EXPECT_EQ(one.Receive(message, 20ms), ChannelEnd::Heard::kNothing);
  EXPECT_TRUE(other.Send('a'));
  EXPECT_TRUE(other.Send('b'));
  EXPECT_TRUE(one.Send('c'));
  ASSERT_EQ(one.Receive(message, ChannelEnd::kForever), ChannelEnd::Heard::kMessage);
  EXPECT_EQ(message, 'a');
  ASSERT_EQ(other.Receive(message, kPatience), ChannelEnd::Heard::kMessage);
  EXPECT_EQ(message, 'c');
  // Closing one end with a message unread: the other end still reads it, then
  // sees the close; the wait for the close returns.
  std::thread closer([&other] {
    std::this_thread::sleep_for(20ms);
    other = ChannelEnd();
  });
  one.WaitUntilClosed();
  closer.join();
  ASSERT_EQ(one.Receive(message, kPatience), ChannelEnd::Heard::kMessage);
  EXPECT_EQ(message, 'b');
  EXPECT_EQ(one.Receive(message, kPatience), ChannelEnd::Heard::kClosed);
  EXPECT_FALSE(one.Send('d'));
}

TEST(ChildProcess, AProgramThatCannotStartThrows) {
  SharedMemory block = SharedMemory::Create("child-process-test", 1);
  EXPECT_THROW(ChildProcess::Start("/nonexistent/orbenta-kernel", {}, block.Descriptor()), std::system_error);
}

}  // namespace
}  // namespace orbenta::platform
