#include "script/expr/syntax/element_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

#include "runtime/run_control.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"

namespace orbenta {

namespace {

// The packed block, in text order, numbers as varints (zigzag where they may
// be negative). A list: its head (flags and the count of its elements), its
// lead when kListLead, its name's id when kListName, then its elements. An
// element: its head byte (kind, the count of its codes up to 2 or a count
// that follows, a name, an extra byte), the extra byte (negate, a list,
// indexes, a literal number's kind), its name's id, its codes, its literal
// number (an integer as a varint, a double's eight bytes) and the number's
// token position, its list, its index count and index elements.
constexpr uint64_t kListSequence = 1u << 0;  // the list has a sequence
constexpr uint64_t kListMulti = 1u << 1;
constexpr uint64_t kListLead = 1u << 2;
constexpr uint64_t kListName = 1u << 3;
constexpr unsigned kListCountShift = 4;

constexpr uint8_t kHeadKindMask = 0x7;
constexpr unsigned kHeadCodesShift = 3;  // two bits: 0, 1, 2 codes, or a count that follows
constexpr uint8_t kHeadCodesMore = 3;
constexpr uint8_t kHeadName = 1u << 5;
constexpr uint8_t kHeadExtra = 1u << 6;

constexpr uint8_t kExtraNegate = 1u << 0;
constexpr uint8_t kExtraItems = 1u << 1;
constexpr uint8_t kExtraIndexes = 1u << 2;
constexpr unsigned kExtraNumberShift = 3;  // two bits: none, int, int64, double

enum : uint8_t { kNoNumber = 0, kIntNumber = 1, kInt64Number = 2, kDoubleNumber = 3 };

uint64_t ZigZag(int64_t value) { return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63); }
int64_t UnZigZag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

// The most room the packing buffer of a thread keeps between statements.
constexpr size_t kKeptPackingRoom = 4096;

class Packer {
 public:
  // Writes into `bytes` from its start: a thread's statements share one
  // buffer, which keeps its room.
  explicit Packer(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  bool List(const EquationElementList& list) {
    if (list.copyMark != 0) return false;
    const uint64_t count = list.Size();
    uint64_t head = count << kListCountShift;
    if (list.items) head |= kListSequence;
    if (list.multi != 0) head |= kListMulti;
    if (list.lead != 0) head |= kListLead;
    if (!list.name.empty()) head |= kListName;
    Varint(head);
    if (list.lead != 0) Varint(ZigZag(list.lead));
    if (!list.name.empty()) Varint(InternName(list.name));
    if (!list.items) return true;
    for (const std::unique_ptr<EquationElement>& element : *list.items) {
      if (!element || !Element(*element)) return false;
    }
    return true;
  }

  // A flat list of these elements, as List packs the list they stand for.
  void FlatList(std::span<const FlatElement> elements) {
    Varint(uint64_t{elements.size()} << kListCountShift | kListSequence);
    for (const FlatElement& element : elements) {
      Head(element.kind, element.negate != 0, false, false, std::span<const int32_t>(element.codes, element.codeCount),
           element.name, element.hasNumber ? &element.number : nullptr, element.tokenPosition);
    }
  }

  std::span<const uint8_t> Bytes() const { return {bytes_.data(), used_}; }

 private:
  // The most bytes a varint takes.
  static constexpr size_t kVarintBytes = 10;

  // Makes room for `count` more bytes, which the writes below then fill
  // without looking at the room each time.
  void Room(size_t count) {
    if (used_ + count > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), used_ + count));
  }
  void Put(uint8_t byte) { bytes_[used_++] = byte; }
  void PutVarint(uint64_t value) {
    while (value >= 0x80) {
      Put(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    Put(static_cast<uint8_t>(value));
  }
  void Varint(uint64_t value) {
    Room(kVarintBytes);
    PutVarint(value);
  }

  bool Element(const EquationElement& element) {
    if (element.consumed != 0 || element.hasResult != 0 || element.keep != 0 || element.copyMark != 0 ||
        element.result || element.kind <= 0 || element.kind > kHeadKindMask) {
      return false;
    }
    MachineNumber number;
    int32_t tokenPosition = 0;
    if (element.value && !element.value.Machine(number, tokenPosition)) return false;
    Head(element.kind, element.negate != 0, element.items != nullptr, element.indexes != nullptr,
         std::span<const int32_t>(element.codes.data(), element.codes.size()), element.name.empty() ? kNoNameId : InternName(element.name), element.value ? &number : nullptr,
         tokenPosition);
    if (element.items && !List(*element.items)) return false;
    if (element.indexes) {
      Varint(element.indexes->size());
      for (const std::unique_ptr<EquationElement>& index : *element.indexes) {
        if (!index || !Element(*index)) return false;
      }
    }
    return true;
  }

  // An element's bytes up to its list and indexes.
  void Head(int32_t kind, bool negate, bool items, bool indexes, std::span<const int32_t> codes, NameId name,
            const MachineNumber* number, int32_t tokenPosition) {
    uint8_t numberKind = kNoNumber;
    if (number != nullptr) {
      if (number->kind == __xnDoubleNumber) {
        numberKind = kDoubleNumber;
      } else {
        numberKind = number->intType == kIntTypeInt64 ? kInt64Number : kIntNumber;
      }
    }
    uint8_t extra = static_cast<uint8_t>(numberKind << kExtraNumberShift);
    if (negate) extra |= kExtraNegate;
    if (items) extra |= kExtraItems;
    if (indexes) extra |= kExtraIndexes;
    uint8_t head = static_cast<uint8_t>(kind) |
                   static_cast<uint8_t>(std::min<size_t>(codes.size(), kHeadCodesMore) << kHeadCodesShift);
    if (name != kNoNameId) head |= kHeadName;
    if (extra != 0) head |= kHeadExtra;
    // The head and extra bytes, the code count, the name, the codes, the number and its position.
    Room(2 + (4 + codes.size()) * kVarintBytes);
    Put(head);
    if (extra != 0) Put(extra);
    if (codes.size() >= kHeadCodesMore) PutVarint(codes.size());
    if (name != kNoNameId) PutVarint(name);
    for (const int32_t code : codes) PutVarint(ZigZag(code));
    if (numberKind == kDoubleNumber) {
      const auto bits = std::bit_cast<uint64_t>(number->real);
      for (int shift = 0; shift < 64; shift += 8) Put(static_cast<uint8_t>(bits >> shift));
    } else if (numberKind != kNoNumber) {
      PutVarint(ZigZag(number->integer));
    }
    if (numberKind != kNoNumber) PutVarint(ZigZag(tokenPosition));
  }

  std::vector<uint8_t>& bytes_;
  size_t used_ = 0;  // the bytes written, from the buffer's start
};

// The reading of a block: varints and literal numbers.
class BlockReader {
 protected:
  explicit BlockReader(const uint8_t* bytes) : at_(bytes) {}

  uint64_t Varint() {
    uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      const uint8_t byte = *at_++;
      value |= uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return value;
    }
  }

  // An element's literal number and its token position, when its extra byte says it has one.
  bool Number(uint8_t extra, MachineNumber& number, int32_t& tokenPosition) {
    const uint8_t numberKind = (extra >> kExtraNumberShift) & 3;
    if (numberKind == kNoNumber) return false;
    if (numberKind == kDoubleNumber) {
      uint64_t bits = 0;
      for (int shift = 0; shift < 64; shift += 8) bits |= uint64_t{*at_++} << shift;
      number = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, std::bit_cast<double>(bits)};
    } else {
      number = MachineNumber{__xnIntNumber, numberKind == kInt64Number ? kIntTypeInt64 : kIntTypeInt,
                             UnZigZag(Varint()), 0.0};
    }
    tokenPosition = static_cast<int32_t>(UnZigZag(Varint()));
    return true;
  }

  const uint8_t* at_;
};

// Ends a stoppable build (ElementStore::BuildOnceUnlessStopped).
struct BuildStopped {};

class Unpacker : BlockReader {
 public:
  explicit Unpacker(const uint8_t* bytes, bool stoppable = false) : BlockReader(bytes), stoppable_(stoppable) {}

  std::unique_ptr<EquationElementList> List() {
    auto list = std::make_unique<EquationElementList>();
    const uint64_t head = Varint();
    if ((head & kListLead) != 0) list->lead = static_cast<int32_t>(UnZigZag(Varint()));
    if ((head & kListName) != 0) list->name = NameText(static_cast<NameId>(Varint()));
    list->multi = (head & kListMulti) != 0 ? 1 : 0;
    if ((head & kListSequence) == 0) return list;
    const uint64_t count = head >> kListCountShift;
    list->items = std::make_unique<ElementSequence>();
    list->items->reserve(count);
    for (uint64_t i = 0; i < count; ++i) list->items->push_back(Element());
    return list;
  }

 private:
  std::unique_ptr<EquationElement> Element() {
    // A stoppable build looks at the stop every kStopCheckElements elements.
    constexpr uint64_t kStopCheckElements = uint64_t{1} << 16;
    if (stoppable_ && made_++ % kStopCheckElements == 0 && RunStopRequested()) throw BuildStopped();
    auto element = std::make_unique<EquationElement>();
    const uint8_t head = *at_++;
    const uint8_t extra = (head & kHeadExtra) != 0 ? *at_++ : 0;
    element->kind = head & kHeadKindMask;
    element->negate = (extra & kExtraNegate) != 0 ? 1 : 0;
    uint64_t codes = (head >> kHeadCodesShift) & kHeadCodesMore;
    if (codes == kHeadCodesMore) codes = Varint();
    if ((head & kHeadName) != 0) element->name = NameText(static_cast<NameId>(Varint()));
    element->codes.resize(codes);
    for (uint64_t i = 0; i < codes; ++i) element->codes[i] = static_cast<int32_t>(UnZigZag(Varint()));
    MachineNumber number;
    int32_t tokenPosition = 0;
    if (Number(extra, number, tokenPosition)) element->value.SetMachine(number, tokenPosition);
    if ((extra & kExtraItems) != 0) element->items = List();
    if ((extra & kExtraIndexes) != 0) {
      const uint64_t count = Varint();
      element->indexes = std::make_unique<ElementSequence>();
      element->indexes->reserve(count);
      for (uint64_t i = 0; i < count; ++i) element->indexes->push_back(Element());
    }
    return element;
  }

  bool stoppable_;
  uint64_t made_ = 0;
};

// A flat list's elements read from a block, as Unpacker would build them.
class FlatReader : BlockReader {
 public:
  explicit FlatReader(const uint8_t* bytes) : BlockReader(bytes) {}

  size_t List(std::span<FlatElement> out) {
    const uint64_t head = Varint();
    if ((head & ~(~uint64_t{0} << kListCountShift)) != kListSequence) return 0;
    const uint64_t count = head >> kListCountShift;
    if (count == 0 || count > out.size()) return 0;
    for (size_t i = 0; i < count; ++i) {
      if (!Element(out[i])) return 0;
    }
    return static_cast<size_t>(count);
  }

 private:
  bool Element(FlatElement& element) {
    const uint8_t head = *at_++;
    const uint8_t extra = (head & kHeadExtra) != 0 ? *at_++ : 0;
    if ((extra & (kExtraItems | kExtraIndexes)) != 0) return false;
    element.kind = head & kHeadKindMask;
    element.negate = (extra & kExtraNegate) != 0 ? 1 : 0;
    uint64_t codes = (head >> kHeadCodesShift) & kHeadCodesMore;
    if (codes == kHeadCodesMore) codes = Varint();
    if (codes > FlatElement::kMostCodes) return false;
    element.codeCount = static_cast<uint8_t>(codes);
    element.name = (head & kHeadName) != 0 ? static_cast<NameId>(Varint()) : kNoNameId;
    for (uint64_t i = 0; i < codes; ++i) element.codes[i] = static_cast<int32_t>(UnZigZag(Varint()));
    element.hasNumber = Number(extra, element.number, element.tokenPosition);
    return true;
  }
};

}  // namespace

ElementStore::~ElementStore() {
  delete tree_.load(std::memory_order_acquire);
  DropBlock();
}

ElementStore& ElementStore::operator=(std::unique_ptr<EquationElementList>&& list) noexcept {
  EquationElementList* taken = list.release();
  delete tree_.exchange(taken, std::memory_order_acq_rel);
  DropBlock();
  return *this;
}

const uint8_t* ElementStore::Block() const noexcept {
  if (Holding() == kHoldsInPlace) return bytes_;
  const uint8_t* heap = nullptr;
  std::memcpy(&heap, bytes_, sizeof heap);
  return heap;
}

void ElementStore::DropBlock() noexcept {
  if (Holding() == kHoldsOnHeap) delete[] Block();
  std::fill(std::begin(bytes_), std::end(bytes_), uint8_t{0});
}

EquationElementList* ElementStore::get() const {
  if (EquationElementList* built = Built()) return built;
  if (!Packed()) return nullptr;
  return Keep(Unpacker(Block()).List());
}

EquationElementList* ElementStore::GetUnlessStopped() const {
  if (EquationElementList* built = Built()) return built;
  std::unique_ptr<EquationElementList> made = BuildOnceUnlessStopped();
  return made != nullptr ? Keep(std::move(made)) : nullptr;
}

EquationElementList* ElementStore::Keep(std::unique_ptr<EquationElementList> made) const {
  EquationElementList* expected = nullptr;
  if (tree_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return made.release();
  return expected;  // another thread built it first
}

std::unique_ptr<EquationElementList> ElementStore::Copy() const {
  if (const EquationElementList* built = Built()) return std::make_unique<EquationElementList>(*built);
  if (!Packed()) return nullptr;
  return std::make_unique<EquationElementList>(*BuildOnce());
}

std::unique_ptr<EquationElementList> ElementStore::BuildOnce() const {
  if (!Packed()) return nullptr;
  return Unpacker(Block()).List();
}

std::unique_ptr<EquationElementList> ElementStore::BuildOnceUnlessStopped() const {
  if (!Packed()) return nullptr;
  try {
    return Unpacker(Block(), true).List();
  } catch (const BuildStopped&) {
    return nullptr;
  }
}

size_t ElementStore::ReadFlat(std::span<FlatElement> out) const {
  if (!Packed()) return 0;
  return FlatReader(Block()).List(out);
}

namespace {

// The packing buffer of a thread: its statements share it, and it keeps its room.
std::vector<uint8_t>& PackingBuffer() {
  thread_local std::vector<uint8_t> buffer;
  return buffer;
}

// A long statement's room is not kept for the short ones after it.
void KeepPackingRoomShort() {
  if (PackingBuffer().capacity() > kKeptPackingRoom) std::vector<uint8_t>().swap(PackingBuffer());
}

}  // namespace

bool ElementStore::Pack() {
  const EquationElementList* built = Built();
  if (built == nullptr) return Packed();
  Packer packer(PackingBuffer());
  if (!packer.List(*built)) return false;
  Hold(packer.Bytes());
  KeepPackingRoomShort();
  return true;
}

void ElementStore::PackFlat(std::span<const FlatElement> elements) {
  Packer packer(PackingBuffer());
  packer.FlatList(elements);
  Hold(packer.Bytes());
  KeepPackingRoomShort();
}

void ElementStore::Hold(std::span<const uint8_t> bytes) {
  delete tree_.exchange(nullptr, std::memory_order_acq_rel);
  DropBlock();
  if (bytes.size() <= kInPlace) {
    std::copy(bytes.begin(), bytes.end(), bytes_);
    bytes_[kInPlace] = kHoldsInPlace;
  } else {
    auto* block = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), block);
    std::memcpy(bytes_, &block, sizeof block);
    bytes_[kInPlace] = kHoldsOnHeap;
  }
}

}  // namespace orbenta
