#include "runtime/record_arena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/memory_status.h"
#include "runtime/memory_block.h"

namespace orbenta {

// The head of an arena block: the records cut from it still live, and one
// more while the arena cuts from it; the bytes of a block mapped on its own.
struct alignas(memory_detail::kDefaultAlignment) ScopedRecordArena::Block {
  std::atomic<uint64_t> holds{1};
  uint64_t mappedBytes = 0;
};

namespace {

using Block = ScopedRecordArena::Block;

constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t{4} << 20;
// Larger records take the heap: a block is cut into many.
constexpr std::size_t kLargestRecord = 4096;
// Blocks this large are mapped on their own, in large pages where the system
// has them: a page fault each instead of one every 4 KiB. The sanitizers
// look for pointers in the C heap only, so there every block is the heap's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kMappedBlockBytes = SIZE_MAX;
#else
constexpr std::size_t kMappedBlockBytes = std::size_t{2} << 20;
#endif

constinit std::atomic<uint64_t> gBlocks{0};
constinit thread_local ScopedRecordArena* tArena = nullptr;

std::size_t RoundUp(std::size_t size) {
  return (size + memory_detail::kDefaultAlignment - 1) & ~(memory_detail::kDefaultAlignment - 1);
}

void Drop(Block* block) {
  if (block->holds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const uint64_t mappedBytes = block->mappedBytes;
  block->~Block();
  if (mappedBytes != 0) {
    platform::UnmapPages(block, mappedBytes);
  } else {
    std::free(block);
  }
  gBlocks.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

namespace memory_detail {
void ReleaseRecord(void* block) { Drop(static_cast<Block*>(block)); }
}  // namespace memory_detail

ScopedRecordArena::ScopedRecordArena() : nextBytes_(kFirstBlockBytes) {
  if (tArena != nullptr) return;
  owner_ = true;
  tArena = this;
}

ScopedRecordArena::~ScopedRecordArena() {
  if (!owner_) return;
  tArena = nullptr;
  if (block_ != nullptr) Drop(block_);
}

bool ScopedRecordArena::NewBlock(std::size_t need) {
  std::size_t bytes = nextBytes_;
  while (bytes < sizeof(Block) + need) bytes *= 2;
  const bool mapped = bytes >= kMappedBlockBytes;
  void* raw = mapped ? platform::MapPages(bytes) : std::malloc(bytes);
  if (raw == nullptr) return false;
  gBlocks.fetch_add(1, std::memory_order_relaxed);
  if (block_ != nullptr) Drop(block_);
  block_ = new (raw) Block;
  if (mapped) block_->mappedBytes = bytes;
  next_ = static_cast<char*>(raw) + sizeof(Block);
  end_ = static_cast<char*>(raw) + bytes;
  nextBytes_ = bytes < kLargestBlockBytes ? bytes * 2 : bytes;
  return true;
}

void* AllocateRecord(std::size_t size) {
  ScopedRecordArena* arena = tArena;
  if (arena == nullptr || size > kLargestRecord || memory_detail::AttemptFilterInstalled()) return nullptr;
  const std::size_t need = sizeof(memory_detail::BlockHeader) + RoundUp(size);
  if (static_cast<std::size_t>(arena->end_ - arena->next_) < need && !arena->NewBlock(need)) return nullptr;
  auto* header = reinterpret_cast<memory_detail::BlockHeader*>(arena->next_);
  arena->next_ += need;
  arena->block_->holds.fetch_add(1, std::memory_order_relaxed);
  const auto offset = static_cast<uint32_t>(reinterpret_cast<char*>(header + 1) - reinterpret_cast<char*>(arena->block_));
  header->tag = memory_detail::kBlockTag | static_cast<uint32_t>(memory_detail::Allocator::kRecordArena);
  header->offset = offset;
  header->rawSize = offset + RoundUp(size);
  return header + 1;
}

uint64_t RecordArenaBlocks() { return gBlocks.load(std::memory_order_relaxed); }

}  // namespace orbenta
