// Queries over an element tree. The evaluator decides from them whether an
// expression can be computed; the built-ins inspect braced-list arguments.

#include <algorithm>
#include <string_view>

#include "script/expr/syntax/equation_element.h"

namespace orbenta {

namespace {

// Answers yes/no, size and token-count questions about an element tree by walking it recursively,
// without changing it. The yes/no queries share one depth-first walk and differ only in the test
// they hand it; that walk enters the lists of calls and blocks but not the index elements of an
// indexed element. The size queries look at call arguments, and the token count follows the tree's
// written form, with the kind of a list's owner deciding how its elements are read.
bool HasNestedList(const EquationElement& element) {
  return (element.kind == kElementCall || element.kind == kElementBlock) && element.items;
}

// True when some element of the list, or of the sub-lists of its calls and
// blocks at any depth, satisfies the test.
template <typename Test>
bool AnyInTree(const EquationElementList& list, const Test& test) {
  if (!list.items) return false;
  for (const std::unique_ptr<EquationElement>& element : *list.items) {
    if (!element) continue;
    if (test(*element)) return true;
    if (HasNestedList(*element) && AnyInTree(*element->items, test)) return true;
  }
  return false;
}

// The name a call goes by: its own, else its argument list's.
std::string_view ElementCallName(const EquationElement& element) {
  // The view borrows the element's or its list's string, so it must not outlive the tree.
  if (!element.name.empty() || !element.items) return element.name;
  return element.items->name;
}

int32_t ItemCount(const EquationElementList& list) { return static_cast<int32_t>(list.Size()); }

}  // namespace

bool EquationElementList::HasLiteral() const {
  return AnyInTree(*this, [](const EquationElement& e) { return e.kind == kElementLiteral; });
}

bool EquationElementList::HasCall() const {
  return AnyInTree(*this, [](const EquationElement& e) { return e.kind == kElementCall; });
}

bool EquationElementList::UsesCalcFunctions() const {
  return AnyInTree(*this, [](const EquationElement& e) {
    if (e.kind != kElementCall) return false;
    const std::string_view name = ElementCallName(e);
    return name == "calcfunc" || name == "calcvalues";
  });
}

bool EquationElementList::HasVariable() const {
  return AnyInTree(*this, [](const EquationElement& e) { return e.kind == kElementVariable; });
}

bool EquationElementList::HasVariableNamed(std::string_view name) const {
  // The kind must match as well as the name, so an indexed element or a call of the same name does
  // not count.
  return AnyInTree(*this, [name](const EquationElement& e) { return e.kind == kElementVariable && e.name == name; });
}

bool EquationElementList::HasOperator(int32_t code) const {
  return AnyInTree(*this, [code](const EquationElement& e) {
    return e.kind == kElementOperator && e.GetOperatorCode() == code;
  });
}

// Largest element count found in the sole argument of a call, 0 when there is none. A call whose
// one argument holds x, + and 1 gives 3. A call with two or more arguments is passed over whole,
// including the calls nested in it.
int32_t EquationElementList::GetCallListSize() const {
  int32_t largest = 0;
  if (!items) return largest;
  for (const std::unique_ptr<EquationElement>& element : *items) {
    if (!element || !element->items) continue;
    if (element->kind == kElementCall && element->items->Size() == 1) {
      // The first size may be -1 for an argument without a list; starting from 0 keeps that out of
      // the result.
      largest = std::max({largest, element->items->GetFirstSubListSize(), element->items->GetCallListSize()});
    } else if (element->kind == kElementBlock) {
      largest = std::max(largest, element->items->GetCallListSize());
    }
  }
  return largest;
}

// Returns -1 for no sub-list, which keeps it apart from an empty one, 0.
int32_t EquationElementList::GetFirstSubListSize() const {
  const EquationElementList* first = GetFirstSubList();
  return first != nullptr ? ItemCount(*first) : -1;
}

// The tree keeps ownership of the returned list.
EquationElementList* EquationElementList::GetFirstSubList() const {
  const EquationElement* first = At(0);
  return first != nullptr ? first->items.get() : nullptr;
}

int32_t EquationElementList::CountTokens(int32_t ownerKind) const {
  // Under these owners each element is an item wrapping its own expression; any other value, such
  // as 0, means the elements are the expression itself.
  const bool itemList = ownerKind == kElementCall || ownerKind == kElementBlock || ownerKind == kElementKind6;
  int32_t count = 0;
  int32_t itemsSeen = 0;
  if (items) {
    for (const std::unique_ptr<EquationElement>& element : *items) {
      if (!element) continue;
      ++itemsSeen;
      if (itemList) {
        // An item block: only its contents stand in the text.
        if (element->items) count += element->items->CountTokens(0);
        continue;
      }
      if (element->negate && element->kind != kElementOperator) ++count;
      switch (element->kind) {
        case kElementLiteral:
          if (element->value) ++count;
          break;
        case kElementVariable:
          ++count;
          break;
        case kElementOperator:
          count += static_cast<int32_t>(element->codes.size());
          break;
        case kElementCall:
          ++count;  // the name
          // A missing list still counts its two brackets, as an empty one does.
          count += element->items ? element->items->CountTokens(kElementCall) : 2;
          break;
        case kElementBlock:
        case kElementKind6:
          count += element->items ? element->items->CountTokens(element->kind) : 2;
          break;
        case kElementIndexed:
          ++count;
          if (element->indexes) {
            for (const std::unique_ptr<EquationElement>& index : *element->indexes) {
              // Each index adds its bracket pair even when empty, so a[i][j] counts 1 + 3 + 3 = 7.
              count += 2;
              if (index && index->items) count += index->items->CountTokens(0);
            }
          }
          break;
        default:
          break;
      }
    }
  }
  if (itemList) {
    count += 2;  // the brackets
    // Separators: f(x, y) counts the name, two items, two brackets and one comma, 6 in all. Null
    // elements were never counted in itemsSeen, so they add no comma.
    if ((ownerKind == kElementCall || multi) && itemsSeen > 1) count += itemsSeen - 1;
  }
  return count;
}

}  // namespace orbenta
