/*
 * Turns an element tree into one flat block of 32-bit words and back. Packer walks the tree depth
 * first and appends words; Unpacker reads them with a single moving cursor, so the order and bit
 * layout on both sides must change together. ElementStore owns a tree, a block, or both: Pack
 * replaces the tree with a block, and get builds the tree again on demand and publishes it through
 * an atomic pointer. The block itself is a plain member, so assigning or packing must not overlap
 * with readers.
 */
#include "script/expr/element_store.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "script/values/machine_number.h"
#include "script/values/name_ids.h"

namespace orbenta {

namespace {

// The packed block, in text order. A list: its head word, then its lead
// when kListLead, its name's id when kListName, then its elements. An
// element: its head word, then its name's id when kElementName, its codes,
// its literal number (three words: low and high bits, token position) when
// it holds one, its list when kElementItems, its index count and index
// elements when kElementIndexes.
constexpr uint32_t kListSequence = 1u << 0;  // the list has a sequence
constexpr uint32_t kListMulti = 1u << 1;
constexpr uint32_t kListLead = 1u << 2;
constexpr uint32_t kListName = 1u << 3;
constexpr uint32_t kListCountShift = 8;
// The flags take the low 8 bits of a list's head, leaving 24 for the count: at most 16777215
// elements.
constexpr uint32_t kMostCount = (1u << (32 - kListCountShift)) - 1;

// An element's head: kind in bits 0-3, flags in bits 4-7, number kind in bits 8-9, code count in
// bits 16-31. Kind 3, negated, with one code and nothing else is 0x10013.
constexpr uint32_t kElementKindMask = 0xF;
constexpr uint32_t kElementNegate = 1u << 4;
constexpr uint32_t kElementName = 1u << 5;
constexpr uint32_t kElementItems = 1u << 6;
constexpr uint32_t kElementIndexes = 1u << 7;
constexpr uint32_t kNumberShift = 8;  // two bits: none, int, int64, double
constexpr uint32_t kCodesShift = 16;
constexpr uint32_t kMostCodes = 0xFFFF;

enum : uint32_t { kNoNumber = 0, kIntNumber = 1, kInt64Number = 2, kDoubleNumber = 3 };

class Packer {
 public:
  // False means the tree holds something the format cannot express. The words written so far are
  // then incomplete and must be dropped.
  bool List(const EquationElementList& list) {
    if (list.copyMark != 0) return false;
    const size_t count = list.Size();
    if (count > kMostCount) return false;
    uint32_t head = static_cast<uint32_t>(count) << kListCountShift;
    // Keeps a list without a sequence apart from one whose sequence is empty; both have a count of
    // 0.
    if (list.items) head |= kListSequence;
    if (list.multi != 0) head |= kListMulti;
    if (list.lead != 0) head |= kListLead;
    if (!list.name.empty()) head |= kListName;
    words_.push_back(head);
    if (list.lead != 0) words_.push_back(static_cast<uint32_t>(list.lead));
    if (!list.name.empty()) words_.push_back(InternName(list.name));
    if (!list.items) return true;
    for (const std::unique_ptr<EquationElement>& element : *list.items) {
      if (!element || !Element(*element)) return false;
    }
    return true;
  }

  std::vector<uint32_t>& Words() { return words_; }

 private:
  bool Element(const EquationElement& element) {
    // Marks and results left by an evaluation have no place in the block, so an element carrying
    // them is refused rather than stripped. The kind must fit its 4 bits and the code count its
    // 16.
    if (element.consumed != 0 || element.hasResult != 0 || element.keep != 0 || element.copyMark != 0 ||
        element.result || element.kind < 0 || static_cast<uint32_t>(element.kind) > kElementKindMask ||
        element.codes.size() > kMostCodes) {
      return false;
    }
    uint32_t numberKind = kNoNumber;
    MachineNumber number;
    int32_t tokenPosition = 0;
    if (element.value) {
      // A literal that cannot be given as a machine number makes the whole tree unpackable.
      if (!element.value.Machine(number, tokenPosition)) return false;
      if (number.kind == __xnDoubleNumber) {
        numberKind = kDoubleNumber;
      } else {
        numberKind = number.intType == kIntTypeInt64 ? kInt64Number : kIntNumber;
      }
    }
    uint32_t head = static_cast<uint32_t>(element.kind) | (numberKind << kNumberShift) |
                    (static_cast<uint32_t>(element.codes.size()) << kCodesShift);
    if (element.negate != 0) head |= kElementNegate;
    if (!element.name.empty()) head |= kElementName;
    if (element.items) head |= kElementItems;
    if (element.indexes) head |= kElementIndexes;
    words_.push_back(head);
    if (!element.name.empty()) words_.push_back(InternName(element.name));
    for (const int32_t code : element.codes) words_.push_back(static_cast<uint32_t>(code));
    if (numberKind != kNoNumber) {
      // Integers are widened with their sign: -1 becomes two words of 0xFFFFFFFF. A double keeps
      // its exact bits: 1.0 gives 0, then 0x3FF00000.
      const auto bits = numberKind == kDoubleNumber ? std::bit_cast<uint64_t>(number.real)
                                                    : static_cast<uint64_t>(number.integer);
      words_.push_back(static_cast<uint32_t>(bits));
      words_.push_back(static_cast<uint32_t>(bits >> 32));
      words_.push_back(static_cast<uint32_t>(tokenPosition));
    }
    if (element.items && !List(*element.items)) return false;
    if (element.indexes) {
      if (element.indexes->size() > UINT32_MAX) return false;
      // The head has no bits left for this count, so it takes a word of its own.
      words_.push_back(static_cast<uint32_t>(element.indexes->size()));
      for (const std::unique_ptr<EquationElement>& index : *element.indexes) {
        if (!index || !Element(*index)) return false;
      }
    }
    return true;
  }

  std::vector<uint32_t> words_;
};

class Unpacker {
 public:
  // `words` points at the root list's head, past the length word. Nothing here checks bounds: the
  // words must come from a Packer run that succeeded.
  explicit Unpacker(const uint32_t* words) : at_(words) {}

  std::unique_ptr<EquationElementList> List() {
    auto list = std::make_unique<EquationElementList>();
    const uint32_t head = *at_++;
    if ((head & kListLead) != 0) list->lead = static_cast<int32_t>(*at_++);
    if ((head & kListName) != 0) list->name = NameText(*at_++);
    list->multi = (head & kListMulti) != 0 ? 1 : 0;
    if ((head & kListSequence) == 0) return list;
    const uint32_t count = head >> kListCountShift;
    list->items = std::make_unique<ElementSequence>();
    list->items->reserve(count);
    for (uint32_t i = 0; i < count; ++i) list->items->push_back(Element());
    return list;
  }

 private:
  std::unique_ptr<EquationElement> Element() {
    auto element = std::make_unique<EquationElement>();
    const uint32_t head = *at_++;
    element->kind = static_cast<int32_t>(head & kElementKindMask);
    element->negate = (head & kElementNegate) != 0 ? 1 : 0;
    if ((head & kElementName) != 0) element->name = NameText(*at_++);
    const uint32_t codes = head >> kCodesShift;
    element->codes.resize(codes);
    for (uint32_t i = 0; i < codes; ++i) element->codes[i] = static_cast<int32_t>(*at_++);
    const uint32_t numberKind = (head >> kNumberShift) & 3;
    if (numberKind != kNoNumber) {
      const uint64_t bits = uint64_t{at_[0]} | (uint64_t{at_[1]} << 32);
      const auto tokenPosition = static_cast<int32_t>(at_[2]);
      at_ += 3;
      MachineNumber number;
      if (numberKind == kDoubleNumber) {
        // The field the number kind does not use is filled with zero; a double also gets the plain
        // int type.
        number = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, std::bit_cast<double>(bits)};
      } else {
        number = MachineNumber{__xnIntNumber, numberKind == kInt64Number ? kIntTypeInt64 : kIntTypeInt,
                               static_cast<int64_t>(bits), 0.0};
      }
      element->value.SetMachine(number, tokenPosition);
    }
    if ((head & kElementItems) != 0) element->items = List();
    if ((head & kElementIndexes) != 0) {
      const uint32_t count = *at_++;
      element->indexes = std::make_unique<ElementSequence>();
      element->indexes->reserve(count);
      for (uint32_t i = 0; i < count; ++i) element->indexes->push_back(Element());
    }
    return element;
  }

  const uint32_t* at_;
};

}  // namespace

ElementStore::~ElementStore() { delete tree_.load(std::memory_order_acquire); }

// Takes ownership of `list` and frees the old tree, so pointers from an earlier get() end here.
// The block must go too: after assigning null, get() would otherwise rebuild the old expression
// from it.
ElementStore& ElementStore::operator=(std::unique_ptr<EquationElementList>&& list) noexcept {
  EquationElementList* taken = list.release();
  delete tree_.exchange(taken, std::memory_order_acq_rel);
  packed_.reset();
  return *this;
}

// The store keeps ownership; the pointer holds until the next assignment, successful Pack of a
// built tree, or destruction. Null when there is neither tree nor block.
EquationElementList* ElementStore::get() const {
  if (EquationElementList* built = Built()) return built;
  if (!packed_) return nullptr;
  std::unique_ptr<EquationElementList> made = Unpacker(packed_.get() + 1).List();
  EquationElementList* expected = nullptr;
  // Threads may unpack at the same time, but one tree is published. The loser's exchange fails and
  // puts the winner's pointer in `expected`, while its own tree is freed by `made`.
  if (tree_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return made.release();
  return expected;  // another thread built it first
}

// Gives the caller a tree of its own. A packed store stays packed, as the unpacked tree is not
// published.
std::unique_ptr<EquationElementList> ElementStore::Copy() const {
  if (const EquationElementList* built = Built()) return std::make_unique<EquationElementList>(*built);
  if (!packed_) return nullptr;
  return std::make_unique<EquationElementList>(*BuildOnce());
}

// Reads the block alone: null when the list exists only as a tree, even though get() would return
// one.
std::unique_ptr<EquationElementList> ElementStore::BuildOnce() const {
  if (!packed_) return nullptr;
  return Unpacker(packed_.get() + 1).List();
}

// True when the store ends up holding a block. On false the tree stays as it was and remains
// usable.
bool ElementStore::Pack() {
  const EquationElementList* built = Built();
  // With no tree built there is nothing to encode, and an existing block stands. A tree built by
  // get() is encoded again, so changes made to it are kept.
  if (built == nullptr) return packed_ != nullptr;
  Packer packer;
  std::vector<uint32_t>& words = packer.Words();
  words.push_back(0);  // the length, filled below
  if (!packer.List(*built)) return false;
  // The length does not count itself: a list with an empty sequence and no other flags packs as
  // {1, 1}, the length and then the head.
  words[0] = static_cast<uint32_t>(words.size() - 1);
  auto block = std::make_unique<uint32_t[]>(words.size());
  std::copy(words.begin(), words.end(), block.get());
  // The new block is complete before the tree goes, so a failed allocation above loses nothing.
  // Pointers handed out by get() end here.
  delete tree_.exchange(nullptr, std::memory_order_acq_rel);
  packed_ = std::move(block);
  return true;
}

// Without the length word; it can be non-zero while a tree exists, because get() leaves the block
// in place.
size_t ElementStore::PackedWords() const noexcept { return packed_ ? packed_[0] : 0; }

}  // namespace orbenta
