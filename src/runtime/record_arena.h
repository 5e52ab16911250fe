#pragma once

// Room for the records of a script's statements. A script of a million lines
// makes two records a statement that all live until the script is cleared;
// taken one by one from the C heap, each carries the heap's bookkeeping, and
// the heap of the thread that reads the script grows a page at a time. While
// a ScopedRecordArena is in place on a thread, the records that ask for it
// (AllocateRecord) are cut in order from blocks the arena takes at once, each
// twice the last up to 4 MiB. A record is a block of the memory manager:
// FreeMemory releases it, on any thread. An arena block goes back to the heap
// when the arena has moved on from it and its last record has been released.

#include <cstddef>
#include <cstdint>

namespace orbenta {

class ScopedRecordArena {
 public:
  // The calling thread's arena from now on, unless one is in place already
  // (a script read while another is read shares its arena).
  ScopedRecordArena();
  ~ScopedRecordArena();
  ScopedRecordArena(const ScopedRecordArena&) = delete;
  ScopedRecordArena& operator=(const ScopedRecordArena&) = delete;

  struct Block;

 private:
  bool owner_ = false;
  Block* block_ = nullptr;  // the block records are cut from
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBytes_;  // the size of the next block

  friend void* AllocateRecord(std::size_t size);
  bool NewBlock(std::size_t need);
};

// A record of `size` bytes from the calling thread's arena, aligned as the
// memory manager's blocks are; null when no arena is in place, the record is
// larger than an arena takes, an allocation filter is installed, or no new
// block could be had: the caller then allocates as usual.
void* AllocateRecord(std::size_t size);

// The arena blocks held now, over all threads.
uint64_t RecordArenaBlocks();

}  // namespace orbenta
