/*
 * Copies, compares and ranks the nodes of an expression tree. Copying and equality both descend by
 * mutual recursion: an element hands its sub-list to the list's operator, and the list hands its
 * elements back to the element's operator. The operator queries read the evaluation state instead,
 * where a consumed element answers with neutral values and a result element can stand in for the
 * element's own codes. During a copy, a mark on the source travels down the same path and is taken
 * back on return.
 */
#include "script/expr/syntax/equation_element.h"

#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// Sets a copy mark for the duration of a copy and restores it afterwards. The
// marks live in the tree being copied, which only its own thread reads.
class CopyMarkScope {
 public:
  // The old mark is read in the initializer list, before the body writes 1, so a scope nested on
  // an already marked node restores 1 and not 0. With `set` false the pointer stays null and
  // neither body touches the mark.
  CopyMarkScope(uint8_t& mark, bool set) : mark_(set ? &mark : nullptr), previous_(mark) {
    if (mark_ != nullptr) *mark_ = 1;
  }
  // Runs during stack unwinding too, so a copy that throws halfway does not leave the source tree
  // marked.
  ~CopyMarkScope() {
    if (mark_ != nullptr) *mark_ = previous_;
  }
  CopyMarkScope(const CopyMarkScope&) = delete;
  CopyMarkScope& operator=(const CopyMarkScope&) = delete;

 private:
  uint8_t* mark_;
  uint8_t previous_;
};

bool IsListKind(int32_t kind) { return kind == kElementCall || kind == kElementBlock || kind == kElementKind6; }

}  // namespace

// ---- EquationElement --------------------------------------------------------------------------

EquationElement::EquationElement() = default;
EquationElement::~EquationElement() = default;

EquationElement::EquationElement(const EquationElement& source) : CXAllocator() { *this = source; }

// What the source lacks stays as it was in the target: an empty name, a missing value, sub-list,
// index list or result does not clear the old one, and neither do parts belonging to another kind.
// An exact copy therefore needs a fresh target, which the copy constructor provides.
EquationElement& EquationElement::operator=(const EquationElement& source) {
  if (this == &source) return *this;
  kind = source.kind;
  if (!source.name.empty()) name = source.name;
  if (source.kind == kElementLiteral) {
    if (source.value) value.CopyFrom(source.value);
  } else if (IsListKind(source.kind)) {
    if (source.items) {
      // The source's sub-list is marked while it is copied when the source is.
      const CopyMarkScope mark(source.items->copyMark, source.copyMark != 0);
      // The new list is complete before it replaces the old one, so a copy that throws here leaves
      // the target's sub-list in place.
      auto copy = std::make_unique<EquationElementList>(*source.items);
      items = std::move(copy);
    } else if (!items) {
      items = std::make_unique<EquationElementList>();
    }
  } else if (source.kind == kElementIndexed) {
    if (source.indexes) indexes = std::make_unique<ElementSequence>(CopySequence(*source.indexes));
  }
  codes = source.codes;
  // Recurses into the result. Since `consumed` is not copied, a fresh copy of a consumed element
  // counts as unconsumed, and GetPriority then looks at the copied result's codes.
  if (source.result) result = std::make_unique<EquationElement>(*source.result);
  negate = source.negate;
  return *this;
}

// A result element decides alone once it exists: if its codes are empty the priority is 0, without
// falling back to the element's own codes. GetOperatorCode prefers the opposite order, so with own
// codes [*] and result codes [+] this ranks "+" while that one returns "*".
uint8_t EquationElement::GetPriority() const {
  if (consumed) return 0;
  const ElementCodes& consulted = result ? result->codes : codes;
  return consulted.empty() ? 0 : OperatorPriority(consulted.front());
}

int32_t EquationElement::GetOperatorCode() const {
  if (consumed) return 0;
  if (!codes.empty()) return codes.front();
  if (result && !result->codes.empty()) return result->codes.front();
  return 0;
}

// The result's codes take precedence here as in GetPriority. Subtraction and division land in the
// default class because their operands cannot change places.
int32_t EquationElement::GetOperatorClass() const {
  if (consumed || kind != kElementOperator) return kOperatorClassOther;
  const ElementCodes& consulted = result ? result->codes : codes;
  if (consulted.empty()) return kOperatorClassOther;
  switch (consulted.front()) {
    case kOperatorLess:
    case kOperatorGreater:
    case kOperatorLessOrEqual:
    case kOperatorGreaterOrEqual:
      return kOperatorClassOrdering;
    case kOperatorAdd:
    case kOperatorMultiply:
      return kOperatorClassCommutative;
    default:
      return kOperatorClassOther;
  }
}

// For codes [*, -] the span holds [-]. It views `codes` directly, so it must not be used after
// that vector is changed or the element is destroyed.
std::span<const int32_t> EquationElement::TrailingCodes() const {
  if (codes.size() < 2) return {};
  return std::span<const int32_t>(codes).subspan(1);
}

bool EquationElement::HasSubList() const { return items != nullptr; }

// Prefix codes and the negate mark take no part: [*, -] equals [*], and a variable equals its
// negated form, so a caller for whom signs matter has to compare them itself. Two literals without
// values are unequal, as are two variables without names.
bool EquationElement::operator==(const EquationElement& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case kElementLiteral:
      return value && other.value && LiteralValuesEqual(*value, *other.value);
    case kElementVariable:
      return !name.empty() && name == other.name;
    case kElementOperator:
      return !codes.empty() && !other.codes.empty() && codes.front() == other.codes.front();
    case kElementCall:
    case kElementBlock:
    case kElementKind6:
      if (!items || !other.items || !(*items == *other.items)) return false;
      return items->name.empty() || other.items->name.empty() || items->name == other.items->name;
    default:
      return false;
  }
}

// ---- EquationElementList ----------------------------------------------------------------------

EquationElementList::EquationElementList() = default;
EquationElementList::~EquationElementList() = default;

EquationElementList::EquationElementList(const EquationElementList& source) : CXAllocator() { *this = source; }

// Null entries are dropped, so positions in the copy can be lower than in the source. An empty
// source leaves a sequence the target already has untouched.
EquationElementList& EquationElementList::operator=(const EquationElementList& source) {
  if (this == &source) return *this;
  lead = source.lead;
  if (source.items && !source.items->empty()) {
    ElementSequence copies;
    copies.reserve(source.items->size());
    for (const std::unique_ptr<EquationElement>& element : *source.items) {
      if (!element) continue;
      // The element's own assignment reads this mark and passes it to its sub-list, which brings
      // it back here one level deeper. The scope ends with the iteration, so siblings already
      // copied are unmarked again.
      const CopyMarkScope mark(element->copyMark, source.copyMark != 0);
      copies.push_back(std::make_unique<EquationElement>(*element));
    }
    items = std::make_unique<ElementSequence>(std::move(copies));
  } else if (!items) {
    items = std::make_unique<ElementSequence>();
  }
  if (!source.name.empty()) name = source.name;
  return *this;
}

// Two empty sequences are equal, but a list without a sequence equals nothing, not even another
// such list.
bool EquationElementList::operator==(const EquationElementList& other) const {
  if (!items || !other.items || items->size() != other.items->size()) return false;
  for (size_t i = 0; i < items->size(); ++i) {
    const EquationElement* a = (*items)[i].get();
    const EquationElement* b = (*other.items)[i].get();
    if (a == nullptr || b == nullptr || !(*a == *b)) return false;
  }
  return true;
}

EquationElement* EquationElementList::At(size_t position) const {
  if (!items || position >= items->size()) return nullptr;
  return (*items)[position].get();
}

// The reference is to the heap element, not to the vector slot, so it survives later appends.
// `element` must not be null, because the new entry is dereferenced at once.
EquationElement& EquationElementList::Append(std::unique_ptr<EquationElement> element) {
  if (!items) items = std::make_unique<ElementSequence>();
  items->push_back(std::move(element));
  return *items->back();
}

// Skips null entries like the list copy, but passes no copy mark on, so index blocks are copied
// without one.
ElementSequence CopySequence(const ElementSequence& source) {
  ElementSequence copies;
  copies.reserve(source.size());
  for (const std::unique_ptr<EquationElement>& element : source) {
    if (element) copies.push_back(std::make_unique<EquationElement>(*element));
  }
  return copies;
}

}  // namespace orbenta
