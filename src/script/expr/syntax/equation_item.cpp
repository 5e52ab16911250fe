/*
 * Manages the life of one expression: copying it, freezing its tree, handing that tree to an
 * evaluation and answering questions about it. Freezing gives the tree a serial number and packs
 * it, which later lets the first whole evaluation take a temporary list. Thawing undoes the frozen
 * state and deletes the form attached to the tree, so it has to come before the tree is replaced.
 * The attached pointer and the first-evaluation flag are atomic because threads can share a frozen
 * item.
 */
#include "script/expr/syntax/equation_item.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "script/expr/syntax/expression_messages.h"
#include "script/expr/syntax/operator_codes.h"

namespace orbenta {

EquationItem::EquationItem() = default;
// The item owns the attached form through a raw atomic pointer, so it is deleted by hand; deleting
// null does nothing.
EquationItem::~EquationItem() { delete attached_.load(std::memory_order_acquire); }

EquationItem::EquationItem(const EquationItem& other) : CXAllocator() { *this = other; }

EquationItem& EquationItem::operator=(const EquationItem& other) {
  if (this == &other) return *this;
  // Built in full before anything changes, so a failed copy leaves this item as it was.
  std::unique_ptr<EquationElementList> copy = other.elements.Copy();
  if (!copy) copy = std::make_unique<EquationElementList>();
  std::string newText = other.text;
  SpareText newText2 = other.text2;
  SpareText newText3 = other.text3;
  text = std::move(newText);
  text2 = std::move(newText2);
  text3 = std::move(newText3);
  // The attached form was made from the old tree, so it is dropped while that tree still exists.
  Thaw();
  elements = std::move(copy);
  return *this;
}

// References obtained from Attach or Attached dangle after this, so no evaluation may still be
// using them.
void EquationItem::Thaw() {
  frozenSerial = 0;
  evaluatedOnce_.store(false, std::memory_order_relaxed);
  delete attached_.exchange(nullptr, std::memory_order_acq_rel);
}

// Ownership leaves `form` only when the exchange succeeds. A thread that loses the race gets the
// winner's form through `expected`, and its own is destroyed on return.
const AttachedForm& EquationItem::Attach(std::unique_ptr<AttachedForm> form) {
  AttachedForm* expected = nullptr;
  if (attached_.compare_exchange_strong(expected, form.get(), std::memory_order_acq_rel)) return *form.release();
  return *expected;  // another thread attached one first
}

void EquationItem::Freeze() {
  static std::atomic<uint64_t> lastSerial{0};
  Thaw();
  // fetch_add returns the old value, so the first serial is 0 + 1 = 1 and 0 stays free to mean
  // unfrozen. Relaxed order is enough, since the numbers need only be distinct.
  frozenSerial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  if (!elements || elements.Pack()) return;
  // The sequences stop growing: they keep no room to grow.
  std::vector<EquationElementList*> pending{elements.get()};
  // An explicit stack replaces recursion, so deep nesting does not use up the thread's stack. The
  // pending pointers stay valid because shrinking moves the owning pointers and not the lists they
  // own.
  while (!pending.empty()) {
    EquationElementList* list = pending.back();
    pending.pop_back();
    if (!list->items) continue;
    list->items->shrink_to_fit();
    for (const std::unique_ptr<EquationElement>& element : *list->items) {
      if (!element) continue;
      if (element->items) pending.push_back(element->items.get());
      if (element->indexes) {
        element->indexes->shrink_to_fit();
        for (const std::unique_ptr<EquationElement>& index : *element->indexes) {
          if (index && index->items) pending.push_back(index->items.get());
        }
      }
    }
  }
}

// When `once` is filled the returned pointer refers to it, so the caller must keep `once` alive
// for the whole evaluation. Later evaluations get the store's own list.
const EquationElementList* EquationItem::ListToEvaluate(std::unique_ptr<EquationElementList>& once) {
  if (const EquationElementList* built = elements.Built()) return built;
  if (!elements) return nullptr;
  // Built once for the first evaluation, as the compiled form is: a long
  // script's straight lines keep only their packed trees.
  if (TakeFirstPackedEvaluation()) {
    once = elements.BuildOnceUnlessStopped();
    return once.get();
  }
  return elements.get();
}

bool EquationItem::TakeFirstPackedEvaluation() {
  // The exchange stands last so that the flag is set only when the other conditions hold. Of
  // several threads arriving together, one sees the old false and gets true.
  return frozenSerial != 0 && elements.Built() == nullptr && elements.Packed() &&
         !evaluatedOnce_.exchange(true, std::memory_order_acq_rel);
}

int EquationItem::GetLanguageId() const { return ExpressionMessagesEntry(); }

int EquationItem::SetError(int32_t code) {
  error = code;
  return 0;
}

// ---- Queries ------------------------------------------------------------------------------------

bool EquationItem::HasLiteral() const { return elements && elements->HasLiteral(); }
bool EquationItem::HasCall() const { return elements && elements->HasCall(); }
bool EquationItem::UsesCalcFunctions() const { return elements && elements->UsesCalcFunctions(); }
bool EquationItem::HasVariable() const { return elements && elements->HasVariable(); }
bool EquationItem::HasOperator(int32_t code) const { return elements && elements->HasOperator(code); }

// The loop runs to the end on purpose, since the last call counts. In f(a) + g(b * c) only g is
// measured: its argument holds no call, which gives 0, and its first block has three elements, so
// the answer is 3. The -1 of a missing first sub-list loses to that 0.
int32_t EquationItem::GetCallListSize() const {
  if (!elements || !elements->items) return 0;
  const EquationElement* lastCall = nullptr;
  for (const std::unique_ptr<EquationElement>& element : *elements->items) {
    if (element && element->kind == kElementCall) lastCall = element.get();
  }
  if (lastCall == nullptr || !lastCall->items) return 0;
  return std::max(lastCall->items->GetCallListSize(), lastCall->items->GetFirstSubListSize());
}

// Only the first element is examined, so a block (x + 1) gives "x" while (1 + x) gives an empty
// name.
std::string EquationItem::GetBlockVariableName(const EquationElement* element) {
  if (element == nullptr) throw std::bad_alloc();
  if (element->kind != kElementBlock || !element->items) return std::string();
  const EquationElement* first = element->items->At(0);
  if (first == nullptr || first->kind != kElementVariable) return std::string();
  return first->name;
}

// ---- Operator ordering ----------------------------------------------------------------------------

namespace {

// Unlike GetPriority, a result counts here only once the element is consumed; a consumed element
// without a result keeps its own codes.
const ElementCodes& ComparedCodes(const EquationElement& element) {
  return element.consumed && element.result ? element.result->codes : element.codes;
}

}  // namespace

// The number of codes decides before their values. With one code each, 7 against 4 gives 1 because
// 4 < 7, while equal sums give 0. The 64-bit sums keep large codes from overflowing.
int EquationItem::CompareOperatorCodes(const EquationElement& a, const EquationElement& b) {
  const ElementCodes& first = ComparedCodes(a);
  const ElementCodes& second = ComparedCodes(b);
  if (second.size() < first.size()) return 0;
  if (second.size() > first.size()) return 1;
  int64_t firstSum = 0;
  int64_t secondSum = 0;
  for (const int32_t code : first) firstSum += code;
  for (const int32_t code : second) secondSum += code;
  return secondSum < firstSum ? 1 : 0;
}

// Codes 7, 4, 9 in single-code elements append just position 0: 4 is below 7, but 9 is not below
// 4. Earlier entries in `positions` are kept, and a pair with a null element is passed over.
// Writing i + 1 < n avoids the wraparound that n - 1 would have for an empty list.
void EquationItem::OrderByOperators(const EquationElementList& list, std::vector<int32_t>& positions) {
  const size_t n = list.Size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const EquationElement* left = list.At(i);
    const EquationElement* right = list.At(i + 1);
    if (left != nullptr && right != nullptr && CompareOperatorCodes(*left, *right) == 1) {
      positions.push_back(static_cast<int32_t>(i));
    }
  }
}

}  // namespace orbenta
