/*
 * Keeps one growable block that starts on the heap and moves to an anonymous mapping once
 * kMappedBytes or more is asked for. Grow clears added heap bytes itself but relies on fresh pages
 * being zero. mapped_ records which kind the block is, so that Release gives it back the matching
 * way.
 */
#include "platform/zeroed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <utility>

namespace orbenta::platform {
namespace {

std::size_t WholePages(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Refuses sizes whose rounding up would wrap. With pages of 4096 bytes, 262145 becomes 266240.
  if (bytes > std::numeric_limits<std::size_t>::max() - page) throw std::bad_alloc();
  return (bytes + page - 1) / page * page;
}

// Fresh pages, which the system gives zeroed and backs with memory only once they are written.
void* MapZeroPages(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  return pages;
}

}  // namespace

ZeroedMemory::~ZeroedMemory() { Release(); }

ZeroedMemory::ZeroedMemory(ZeroedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void ZeroedMemory::Release() noexcept {
  if (data_ == nullptr) return;
  if (mapped_) {
    ::munmap(data_, size_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

void ZeroedMemory::Grow(std::size_t bytes) {
  if (bytes <= size_) return;
  // A mapped block never gets here: it holds at least kMappedBytes, so a smaller request has
  // already returned.
  if (bytes < kMappedBytes) {
    void* grown = std::realloc(data_, bytes);
    if (grown == nullptr) throw std::bad_alloc();
    // realloc leaves the added bytes undefined: growing from 100 to 300 clears bytes 100 to 299.
    std::memset(static_cast<char*>(grown) + size_, 0, bytes - size_);
    data_ = grown;
    size_ = bytes;
    return;
  }
  const std::size_t pages = WholePages(bytes);
  if (mapped_) {
    // The pages move with their contents; the ones added are fresh.
    void* moved = ::mremap(data_, size_, pages, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    data_ = moved;
    size_ = pages;
    return;
  }
  void* mapped = MapZeroPages(pages);
  if (size_ != 0) std::memcpy(mapped, data_, size_);
  // Freed only once the mapping exists and holds the contents, so a refusal above leaves the old
  // block usable.
  std::free(data_);
  data_ = mapped;
  size_ = pages;
  mapped_ = true;
}

}  // namespace orbenta::platform
