#pragma once

// ElementStore: where an expression keeps its element list, read like a
// unique_ptr<EquationElementList>.
//
// A frozen statement's tree may be packed (Pack): its elements become one
// block of bytes, names by their ids and number literals by their values,
// and the tree of separate objects goes; a short statement's block is kept
// in the store itself. The block never changes afterwards. The
// tree is built again from it when something reads the elements (get, ->, *)
// and kept from then on; a copy and the statement's first evaluation build
// a tree of their own (BuildOnce) and leave the block as it is. A tree that
// holds what the block cannot say (a literal of a record other than a
// machine number, evaluation marks, a result) is not packed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "script/expr/syntax/equation_element.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"

namespace orbenta {

// An element of a flat list (literals, variables and operators, none with a
// list or indexes of its own) as a packed block holds it
// (ElementStore::ReadFlat).
struct FlatElement {
  static constexpr size_t kMostCodes = 4;
  int32_t kind;
  uint8_t negate;
  uint8_t codeCount;
  bool hasNumber;          // a literal's number
  NameId name;             // kNoNameId for none
  int32_t codes[kMostCodes];
  MachineNumber number;
  int32_t tokenPosition;
};

class ElementStore {
 public:
  ElementStore() noexcept = default;
  ~ElementStore();
  ElementStore(const ElementStore&) = delete;
  ElementStore& operator=(const ElementStore&) = delete;

  // Takes the list; a packed block goes.
  ElementStore& operator=(std::unique_ptr<EquationElementList>&& list) noexcept;
  ElementStore& operator=(std::nullptr_t) noexcept { return *this = std::unique_ptr<EquationElementList>(); }
  void reset() noexcept { *this = nullptr; }

  // Hands the list over, built first when it is packed; the store is left empty.
  operator std::unique_ptr<EquationElementList>() && {
    get();
    std::unique_ptr<EquationElementList> list(tree_.exchange(nullptr, std::memory_order_acq_rel));
    DropBlock();
    return list;
  }

  explicit operator bool() const noexcept { return Built() != nullptr || Packed(); }
  // The list, built from the packed block now when it has not been. Several
  // threads may ask at once.
  EquationElementList* get() const;
  // get() that looks at the stop as a long list is built: null, the block
  // kept as it is, when the run is to stop first.
  EquationElementList* GetUnlessStopped() const;
  EquationElementList* operator->() const { return get(); }
  EquationElementList& operator*() const { return *get(); }
  friend bool operator==(const ElementStore& tree, std::nullptr_t) noexcept { return !tree; }

  // The list when it is built; null while only the packed block is there.
  EquationElementList* Built() const noexcept { return tree_.load(std::memory_order_acquire); }
  // A copy of the list, as EquationElementList's copy makes it, taken from
  // the packed block when the list is not built; null when there is none.
  std::unique_ptr<EquationElementList> Copy() const;
  // The list as get() would build it, made for the caller alone and not
  // kept; null without a packed block.
  std::unique_ptr<EquationElementList> BuildOnce() const;
  // BuildOnce for an evaluation: null too when the run is to stop, which a
  // long list's build looks at as it goes.
  std::unique_ptr<EquationElementList> BuildOnceUnlessStopped() const;

  // Replaces the built list by its packed block when the block can say all
  // of it; false, with the list kept, otherwise.
  bool Pack();
  bool Packed() const noexcept { return Holding() != kHoldsNothing; }

  // Replaces the list by the packed block of a flat list of these elements
  // (none of them an operator without codes), as Pack packs such a list: no
  // tree is made.
  void PackFlat(std::span<const FlatElement> elements);

  // The elements of a packed list that is flat, read from the block without
  // building them: their count, or 0 when the list is not packed, holds no
  // elements or more than `out` has room for, or is no flat list (a lead, a
  // name, an element with a list, indexes or more codes than a FlatElement
  // keeps).
  size_t ReadFlat(std::span<FlatElement> out) const;

 private:
  enum : uint8_t { kHoldsNothing = 0, kHoldsInPlace = 1, kHoldsOnHeap = 2 };
  // A block this short (a short statement's) is kept in place.
  static constexpr size_t kInPlace = 23;

  uint8_t Holding() const noexcept { return bytes_[kInPlace]; }
  // Keeps `made` as the built list, unless another thread kept one first.
  EquationElementList* Keep(std::unique_ptr<EquationElementList> made) const;
  // Holds these bytes as the packed block, the tree dropped.
  void Hold(std::span<const uint8_t> bytes);
  const uint8_t* Block() const noexcept;
  void DropBlock() noexcept;

  mutable std::atomic<EquationElementList*> tree_{nullptr};
  // The packed block, only read: in place, or a pointer to it on the heap;
  // the last byte says which.
  alignas(uint8_t*) uint8_t bytes_[kInPlace + 1] = {};
};

}  // namespace orbenta
