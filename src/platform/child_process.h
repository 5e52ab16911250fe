#pragma once

// Programs of our own started beside the running one, and the memory they
// share with it. A child is started with posix_spawn (never a fork of this
// multi-threaded process), in a process group of its own, so that a terminal's
// Ctrl+C reaches only its parent, which decides what becomes of it. The parent
// halts it (SIGSTOP), lets it go on (SIGCONT) or ends it (SIGKILL), and talks
// with it over a channel, whose closing tells either side that the other is
// gone.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orbenta::platform {

// An anonymous file in memory (memfd), mapped whole; it grows or shrinks on
// either side and passes to a child as a descriptor. Errors throw
// std::system_error with the system's reason.
class SharedMemory {
 public:
  SharedMemory() = default;
  ~SharedMemory();
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // A new block of `bytes` bytes, zero-filled. It can grow and never shrink:
  // a mapping of it never reaches past its end, whoever holds it.
  static SharedMemory Create(const char* name, std::size_t bytes);
  // The block behind an inherited descriptor, mapped at its present size.
  static SharedMemory Adopt(int descriptor);

  // Gives the block `bytes` bytes and maps it again (the old mapping goes).
  // A block made by Create cannot shrink: fewer bytes throw std::system_error.
  void Resize(std::size_t bytes);
  // Gives the memory of the bytes from `bytes` on back to the system; they
  // read as zeros, and the block keeps its size.
  void DropPagesBeyond(std::size_t bytes);
  // Maps the block at its size now, when the other side has resized it
  // (the mapping stays where the size is the same).
  void Remap();

  std::span<std::byte> Bytes() noexcept { return {static_cast<std::byte*>(address_), size_}; }
  std::span<const std::byte> Bytes() const noexcept { return {static_cast<const std::byte*>(address_), size_}; }
  int Descriptor() const noexcept { return descriptor_; }

 private:
  void Unmap() noexcept;
  void Map(std::size_t bytes);

  int descriptor_ = -1;
  void* address_ = nullptr;
  std::size_t size_ = 0;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Ends and reaps a child still running.
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with `arguments` (the program's path is its first
  // argument); `passed` becomes the child's descriptor 3, and no other
  // descriptor but 0, 1 and 2 reaches it. The child has this process's
  // environment, each "NAME=value" of `environment` in place of the variable
  // of that name. Throws std::system_error.
  static ChildProcess Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            int passed, const std::vector<std::string>& environment = {});
  // The same with several descriptors: they become the child's 3, 4, ...
  static ChildProcess Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::vector<int>& passed, const std::vector<std::string>& environment = {});

  // Waits up to `most` for the child to end; true once it has (it is reaped).
  bool WaitFor(std::chrono::milliseconds most);
  bool Ended() const noexcept { return pid_ <= 0; }
  // How it ended: its exit status, or nothing when a signal ended it.
  std::optional<int> ExitStatus() const noexcept { return exitStatus_; }
  int EndSignal() const noexcept { return endSignal_; }

  // Whether the child is halted now (by SIGSTOP, ours or another's, or by a
  // debugger); false once it has ended.
  bool Halted() const;
  void Halt() noexcept;      // SIGSTOP
  void Continue() noexcept;  // SIGCONT
  // SIGKILL, then reaps it: when this returns, the child computes no more.
  void Kill() noexcept;

  pid_t Id() const noexcept { return pid_; }

 private:
  void Reaped(int status) noexcept;

  pid_t pid_ = -1;
  int pidDescriptor_ = -1;  // a pidfd to wait on, where the system has them
  std::optional<int> exitStatus_;
  int endSignal_ = 0;
};

// One end of a two-way channel between a parent and its child (a Unix
// socket pair): one-byte messages either way. The end a child gets is one of
// its passed descriptors; when either side ends, the other sees the channel
// closed.
class ChannelEnd {
 public:
  ChannelEnd() = default;
  ~ChannelEnd();
  ChannelEnd(ChannelEnd&& other) noexcept;
  ChannelEnd& operator=(ChannelEnd&& other) noexcept;
  ChannelEnd(const ChannelEnd&) = delete;
  ChannelEnd& operator=(const ChannelEnd&) = delete;

  // A new channel: both its ends. Throws std::system_error.
  static std::pair<ChannelEnd, ChannelEnd> Pair();
  // The end behind an inherited descriptor.
  static ChannelEnd Adopt(int descriptor) noexcept;
  // A second descriptor of this end (an end that is not closed while one of
  // them is open). Throws std::system_error.
  ChannelEnd Duplicate() const;

  enum class Heard { kMessage, kNothing, kClosed };
  static constexpr std::chrono::milliseconds kForever{-1};
  // Sends `message`; false when the other side is gone.
  bool Send(uint8_t message) noexcept;
  // Waits up to `most` (kForever: as long as it takes) for a message.
  Heard Receive(uint8_t& message, std::chrono::milliseconds most) noexcept;
  // Returns once the other side has closed its end (messages are left
  // unread for Receive).
  void WaitUntilClosed() const noexcept;

  int Descriptor() const noexcept { return descriptor_; }

 private:
  int descriptor_ = -1;
};

// This process's id, and its parent's.
pid_t ProcessId() noexcept;
pid_t ParentProcessId() noexcept;

// For a process that answers job after job: blocks freed stay with its heap
// (none is a mapping of its own that goes back to the system when freed),
// and only a free top of the heap larger than `trimAbove` goes back, so that
// the next job finds its pages there.
void KeepFreedMemory(std::size_t trimAbove) noexcept;

// The processor time, in nanoseconds, of this process (all its threads), of
// its children still running and of those already waited for.
uint64_t ProcessTreeProcessorNanoseconds();

}  // namespace orbenta::platform
