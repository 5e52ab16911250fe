#pragma once

// Memory whose bytes read as zero until they are written. A large block is mapped from the
// system: its pages take no memory until first written, and growing it moves the mapping
// instead of copying or clearing bytes, so a table of a billion entries of which a few are set
// costs what those few take.

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace orbenta::platform {

class ZeroedMemory {
 public:
  // Blocks of this size and more are mapped from the system; smaller ones come from the heap.
  static constexpr std::size_t kMappedBytes = std::size_t{256} << 10;

  ZeroedMemory() noexcept = default;
  ~ZeroedMemory();
  ZeroedMemory(ZeroedMemory&& other) noexcept;
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept;
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;

  // Grows the block to hold at least `bytes`; the bytes beyond its present size read as zero.
  // A block the system refuses raises std::bad_alloc and leaves the block as it was.
  void Grow(std::size_t bytes);

  void* Data() const noexcept { return data_; }
  std::size_t Size() const noexcept { return size_; }

 private:
  void Release() noexcept;

  void* data_ = nullptr;
  std::size_t size_ = 0;  // bytes usable: a mapped block's are whole pages
  bool mapped_ = false;
};

// A table of `size()` entries of a trivially copyable type whose all-zero bytes are its empty
// value. Entries beyond the size that growing adds are zero.
template <typename T>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZeroedTable() noexcept = default;
  explicit ZeroedTable(std::size_t count) { Grow(count); }
  ZeroedTable(ZeroedTable&&) noexcept = default;
  ZeroedTable& operator=(ZeroedTable&&) noexcept = default;
  // A copy writes every entry of the copy.
  ZeroedTable(const ZeroedTable& other) : ZeroedTable(other.size_) {
    if (size_ != 0) std::memcpy(memory_.Data(), other.memory_.Data(), size_ * sizeof(T));
  }
  ZeroedTable& operator=(const ZeroedTable&) = delete;

  // Grows the table to `count` entries (a smaller count changes nothing). std::bad_alloc when
  // the memory is refused.
  void Grow(std::size_t count) {
    if (count <= size_) return;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    memory_.Grow(count * sizeof(T));
    size_ = count;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T* data() noexcept { return static_cast<T*>(memory_.Data()); }
  const T* data() const noexcept { return static_cast<const T*>(memory_.Data()); }
  T& operator[](std::size_t i) noexcept { return data()[i]; }
  const T& operator[](std::size_t i) const noexcept { return data()[i]; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size_; }

 private:
  ZeroedMemory memory_;
  std::size_t size_ = 0;
};

}  // namespace orbenta::platform
