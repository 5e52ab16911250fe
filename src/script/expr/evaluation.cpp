// Evaluation by priority: an element list is reduced by applying its
// operators, the highest priority first and equal priorities from left to
// right, until one value is left. An expression that cannot be computed
// (unknown variables, variables holding formulas) becomes a formula instead.
//
// The list is only read: what the reduction learns (computed values, used-up
// positions) lives beside it, so a stored expression is evaluated as it
// stands, without a copy, and several threads may evaluate one expression at
// once. The order of the operators is fixed before the first one is applied,
// and the neighbours of a position are kept in a linked list, so a level of
// n elements costs n log n; the facts that decide whether a list can be
// computed are gathered once for the whole tree.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "number/number_record.h"
#include "platform/message_box.h"
#include "platform/stack_room.h"
#include "runtime/cpu_throttle.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/expr/equation_item.h"
#include "script/expr/evaluation_errors.h"
#include "script/expr/operator_application.h"
#include "script/expr/operator_codes.h"
#include "script/values/type_errors.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

// Unary operators bind tighter than every binary one: "!a + b" is (!a) + b,
// as "c + !a" is, and x++ ^ 2 increments x first.
constexpr int kUnaryPriority = 256;

// An evaluation goes one bracket level deeper only with this much stack left;
// the parser's nesting limit keeps ordinary expressions far from it.
constexpr size_t kEvaluationStackReserve = 64 * 1024;

void Trace(const char* text) {
  TraceLog& trace = GlobalTraceLog();
  if (trace.Enabled()) trace.Write(text);
}

// A vector the reductions of one thread lend each other: a statement
// evaluated again and again reuses the storage of the one before.
template <class T>
class LentVector {
 public:
  LentVector() {
    std::vector<std::vector<T>>& pool = Pool();
    if (!pool.empty()) {
      vector_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~LentVector() {
    vector_.clear();
    std::vector<std::vector<T>>& pool = Pool();
    if (pool.size() < kKept) pool.push_back(std::move(vector_));
  }
  LentVector(const LentVector&) = delete;
  LentVector& operator=(const LentVector&) = delete;

  std::vector<T>& operator*() { return vector_; }
  const std::vector<T>& operator*() const { return vector_; }
  std::vector<T>* operator->() { return &vector_; }
  const std::vector<T>* operator->() const { return &vector_; }
  T& operator[](size_t i) { return vector_[i]; }
  const T& operator[](size_t i) const { return vector_[i]; }

 private:
  // Enough for the nesting of ordinary expressions; deeper levels allocate.
  static constexpr size_t kKept = 64;
  static std::vector<std::vector<T>>& Pool() {
    thread_local std::vector<std::vector<T>> pool;
    return pool;
  }
  std::vector<T> vector_;
};

bool IsOperand(const EquationElement& element) { return element.kind != kElementOperator; }

// The operators of one operand: "!" before it, "++" and "--" after it (x++)
// or before it (++x).
bool IsUnary(int32_t code) {
  return code == kOperatorNot || code == kOperatorIncrement || code == kOperatorDecrement;
}

bool HasNestedList(const EquationElement& element) {
  return (element.kind == kElementCall || element.kind == kElementBlock) && element.items;
}

// ---- Whether a list can be computed ----------------------------------------------------------

// What a list and the sub-lists of its calls and blocks hold, at any depth.
struct ListFacts {
  bool knownVariables = false;    // a variable (or indexed name) that lookup finds
  bool formulaVariables = false;  // a known variable that holds a formula
  bool literals = false;
  bool calls = false;
  bool calcFunctions = false;  // a call of calcfunc or calcvalues
  bool assignment = false;     // an operator whose code is "="
  int32_t callListSize = 0;    // the size measure of calls with one argument
};

// The name a call goes by: its own, else its argument list's.
std::string_view CallName(const EquationElement& element) {
  if (!element.name.empty() || !element.items) return element.name;
  return element.items->name;
}

// The facts of every list of one tree, gathered in one walk. They stay valid
// while the expression, its scope and the names every table holds (with the
// kinds of their items) are as they were when they were gathered.
class TreeFacts {
 public:
  explicit TreeFacts(const EquationItem& expression)
      : expression_(expression), stamp_(CurrentNamesStamp(expression.scope)) {}

  bool Serves(const EquationItem& expression, const EquationElementList& list) const {
    return &expression == &expression_ && stamp_ == CurrentNamesStamp(expression.scope) && facts_.count(&list) != 0;
  }

  // Whether the facts may be kept beyond this evaluation: not when a name
  // was answered by the library's constants, which may be reloaded.
  bool Lasting() const { return !libraryConstant_; }
  const NamesStamp& Stamp() const { return stamp_; }
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const auto& [list, facts] : facts_) visit(*list, facts);
  }

  // Gathered without recursion: a list's facts are known before its parent's.
  const ListFacts& Of(const EquationElementList& root) {
    if (const auto found = facts_.find(&root); found != facts_.end()) return found->second;
    struct Pending {
      const EquationElementList* list;
      size_t next = 0;  // the element to look at next
      ListFacts facts;
    };
    std::vector<Pending> pending{{&root, 0, {}}};
    while (!pending.empty()) {
      Pending& top = pending.back();
      const ElementSequence* items = top.list->items.get();
      if (items == nullptr || top.next >= items->size()) {
        facts_.emplace(top.list, top.facts);
        pending.pop_back();
        continue;
      }
      const EquationElement* element = (*items)[top.next].get();
      if (element != nullptr && HasNestedList(*element) && facts_.count(element->items.get()) == 0) {
        pending.push_back({element->items.get(), 0, {}});
        continue;
      }
      if (element != nullptr) Add(*element, top.facts);
      ++top.next;
    }
    return facts_.at(&root);
  }

 private:
  void Add(const EquationElement& element, ListFacts& facts) {
    switch (element.kind) {
      case kElementLiteral:
        facts.literals = true;
        break;
      case kElementVariable:
      case kElementIndexed:
        if (!element.name.empty() && (!facts.knownVariables || !facts.formulaVariables)) {
          int32_t kind = kItemValue;
          if (FindVariableKind(expression_, element.name, kind, libraryConstant_)) {
            facts.knownVariables = true;
            if (element.kind == kElementVariable && kind == kItemFormula) facts.formulaVariables = true;
          }
        }
        break;
      case kElementCall: {
        facts.calls = true;
        const std::string_view name = CallName(element);
        if (name == "calcfunc" || name == "calcvalues") facts.calcFunctions = true;
        break;
      }
      case kElementOperator:
        if (element.GetOperatorCode() == kOperatorAssign) facts.assignment = true;
        break;
      default:
        break;
    }
    if (!HasNestedList(element)) return;
    const ListFacts& inner = facts_.at(element.items.get());
    facts.knownVariables |= inner.knownVariables;
    facts.formulaVariables |= inner.formulaVariables;
    facts.literals |= inner.literals;
    facts.calls |= inner.calls;
    facts.calcFunctions |= inner.calcFunctions;
    facts.assignment |= inner.assignment;
    // The size measure looks into calls of one argument and into blocks.
    if (element.kind == kElementCall && element.items->Size() == 1) {
      facts.callListSize = std::max({facts.callListSize, element.items->GetFirstSubListSize(), inner.callListSize});
    } else if (element.kind == kElementBlock) {
      facts.callListSize = std::max(facts.callListSize, inner.callListSize);
    }
  }

  const EquationItem& expression_;
  NamesStamp stamp_;
  bool libraryConstant_ = false;
  std::unordered_map<const EquationElementList*, ListFacts> facts_;
};

// The facts of the tree being evaluated on this thread; the sub-lists of a
// block reach them without walking the tree again.
thread_local TreeFacts* tTreeFacts = nullptr;

class ScopedTreeFacts {
 public:
  explicit ScopedTreeFacts(TreeFacts* facts) : previous_(tTreeFacts) { tTreeFacts = facts; }
  ~ScopedTreeFacts() { tTreeFacts = previous_; }
  ScopedTreeFacts(const ScopedTreeFacts&) = delete;
  ScopedTreeFacts& operator=(const ScopedTreeFacts&) = delete;

 private:
  TreeFacts* previous_;
};

// The facts of the lists of frozen expressions (script statements), kept per
// thread between evaluations: a statement run again with the same names
// about it finds them here instead of walking its tree and looking its
// names up again. An entry is found by the list's address and proven by the
// expression's frozen serial, which no other expression ever had.
struct KeptFacts {
  static constexpr size_t kOrderLength = 16;

  const EquationItem* expression = nullptr;
  uint64_t serial = 0;
  const EquationElementList* list = nullptr;
  NamesStamp stamp;
  ListFacts facts;
  // The positions of the list's operators in the order they apply, once the
  // first reduction has found it (lists of at most kOrderLength operators).
  uint8_t orderLength = 0;
  bool orderKept = false;
  uint8_t order[kOrderLength] = {};
};
constexpr size_t kKeptFactsEntries = 128;
constinit thread_local KeptFacts tKeptFacts[kKeptFactsEntries];

KeptFacts& KeptFactsEntry(const EquationElementList& list) {
  return tKeptFacts[(reinterpret_cast<uintptr_t>(&list) / alignof(EquationElementList)) % kKeptFactsEntries];
}

KeptFacts* FindKeptFacts(const EquationItem& expression, const EquationElementList& list) {
  if (expression.frozenSerial == 0) return nullptr;
  KeptFacts& kept = KeptFactsEntry(list);
  if (kept.expression != &expression || kept.serial != expression.frozenSerial || kept.list != &list ||
      !(kept.stamp == CurrentNamesStamp(expression.scope))) {
    return nullptr;
  }
  return &kept;
}

void KeepFacts(const EquationItem& expression, const TreeFacts& facts) {
  if (expression.frozenSerial == 0 || !facts.Lasting()) return;
  facts.ForEach([&](const EquationElementList& list, const ListFacts& listFacts) {
    KeptFacts& kept = KeptFactsEntry(list);
    kept.expression = &expression;
    kept.serial = expression.frozenSerial;
    kept.list = &list;
    kept.stamp = facts.Stamp();
    kept.facts = listFacts;
    kept.orderKept = false;
  });
}

bool IsComputable(const ListFacts& f) {
  const bool knownVariables = f.knownVariables;
  const bool formulaVariables = f.formulaVariables;
  return ((knownVariables || f.literals || (f.assignment && f.callListSize == 0 && f.calls)) && !formulaVariables) ||
         (formulaVariables && knownVariables && f.calcFunctions);
}

// ---- The reduction of one level ---------------------------------------------------------------

class Reduction {
 public:
  Reduction(EquationItem& expression, const ElementSequence& elements) : expression_(expression), e_(elements) {
    slots_->resize(elements.size());
    // The positions still in play, linked to their neighbours; a missing
    // element is out of play from the start.
    int previous = -1;
    for (size_t i = 0; i < e_.size(); ++i) {
      if (!e_[i]) {
        slots_[i].consumed = true;
        continue;
      }
      slots_[i].prev = previous;
      if (previous >= 0) slots_[static_cast<size_t>(previous)].next = static_cast<int>(i);
      previous = static_cast<int>(i);
    }
  }

  // Applies or defers every operator. `computable` false defers them all.
  // The order comes from `kept` when an earlier reduction of the same
  // statement left it there.
  void Run(bool computable, KeptFacts* kept) {
    if (kept != nullptr && kept->orderKept) {
      // A copy: the reductions nested in these steps may reuse the entry.
      uint8_t order[KeptFacts::kOrderLength];
      const size_t length = kept->orderLength;
      std::copy_n(kept->order, length, order);
      for (size_t i = 0; i < length; ++i) Step(order[i], computable);
      return;
    }
    LentVector<std::pair<int, size_t>> order;
    OperatorOrder(*order);
    if (kept != nullptr && order->size() <= KeptFacts::kOrderLength && e_.size() <= UINT8_MAX) {
      kept->orderLength = static_cast<uint8_t>(order->size());
      for (size_t i = 0; i < order->size(); ++i) kept->order[i] = static_cast<uint8_t>((*order)[i].second);
      kept->orderKept = true;
    }
    for (const auto& [priority, position] : *order) Step(position, computable);
  }

  bool AllApplied() const { return allApplied_; }
  // The target of an assignment whose value was deferred; -1 when none.
  int Target() const { return target_; }

  // Operands left standing: one when the list was one expression.
  int LeftoverOperands() const {
    int count = 0;
    for (size_t i = 0; i < e_.size(); ++i) {
      if (!slots_[i].consumed && IsOperand(*e_[i]) && static_cast<int>(i) != target_) ++count;
    }
    return count;
  }

  // The value of a list whose operators were all applied: a copy of the last
  // position holding a computed value (a held number moves: its copy is itself).
  EvalValue Value() {
    for (size_t i = e_.size(); i-- > 0;) {
      if (slots_[i].consumed || !slots_[i].value) continue;
      if (slots_[i].value.held) return std::move(slots_[i].value);
      return slots_[i].value.Copy();
    }
    return {};
  }

  // The formula of the deferred positions, in list order.
  FormulaPtr Formula();

 private:
  struct Slot {
    EvalValue value;  // the value computed for this position
    int prev = -1;                        // the neighbours still in play
    int next = -1;
    bool consumed = false;  // used up: out of play
    bool keep = false;      // part of the formula the reduction returns
  };

  void Step(size_t position, bool computable) {
    Trace("EquationItem: CalcFunc(.): execution");
    ThrottleCpu(true);
    // A statement of a hundred thousand operators takes seconds: a stop ends
    // it between two steps.
    if (RunStopRequested()) throw EvaluationAbandoned("the run is stopped");
    Apply(position, computable);
    Trace("EquationItem: CalcFunc(.): del useless values");
  }

  // The operators in the order they apply: the higher priority first, equal
  // priorities from left to right. Priorities never change while a list is
  // reduced, so the order is known before the first one applies.
  // As (minus the priority, position) pairs, sorted.
  void OperatorOrder(std::vector<std::pair<int, size_t>>& order) const {
    for (size_t i = 0; i < e_.size(); ++i) {
      if (e_[i] && e_[i]->kind == kElementOperator) order.emplace_back(-Priority(i), i);
    }
    std::sort(order.begin(), order.end());
  }

  int Priority(size_t position) const {
    const EquationElement& op = *e_[position];
    if (!op.codes.empty() && IsUnary(op.codes.front())) return kUnaryPriority;
    return op.GetPriority();
  }

  // The operand next to `position` that the operator would take; -1 when the
  // neighbour in play is missing or is an operator.
  int Neighbour(int neighbour) const {
    if (neighbour < 0 || !IsOperand(*e_[static_cast<size_t>(neighbour)])) return -1;
    return neighbour;
  }

  // The operand at a position as the operator application takes it. The
  // prefixes written right before it belong to its own value.
  Operand OperandAt(int position) const {
    Operand operand;
    const auto p = static_cast<size_t>(position);
    operand.element = e_[p].get();
    if (slots_[p].value) operand.held = &slots_[p].value;
    if (operand.held == nullptr && p > 0 && e_[p - 1] && e_[p - 1]->kind == kElementOperator) {
      operand.prefixes = e_[p - 1]->TrailingCodes();
    }
    return operand;
  }

  void Apply(size_t position, bool computable) {
    const EquationElement& op = *e_[position];
    const int32_t code = op.codes.front();
    int left = Neighbour(slots_[position].prev);
    int right = Neighbour(slots_[position].next);
    const bool postfix = (code == kOperatorIncrement || code == kOperatorDecrement) && left >= 0;
    if (code == kOperatorNot || ((code == kOperatorIncrement || code == kOperatorDecrement) && !postfix)) left = -1;
    if (postfix) right = -1;
    const bool operandsExist = IsUnary(code) ? (left >= 0 || right >= 0) : (left >= 0 && right >= 0);

    EvalValue value;
    if (operandsExist && computable) {
      const Operand leftOperand = left >= 0 ? OperandAt(left) : Operand{};
      const Operand rightOperand = right >= 0 ? OperandAt(right) : Operand{};
      OperandsFound found;
      value = ApplyOperator(expression_, left >= 0 ? &leftOperand : nullptr, right >= 0 ? &rightOperand : nullptr,
                            code, found);
    }

    if (value) {
      // The operand that carries the value on: the left one, or the single
      // operand of a unary operator.
      const int keeper = left >= 0 ? left : right;
      slots_[static_cast<size_t>(keeper)].value = std::move(value);
      if (left >= 0 && right >= 0) Consume(static_cast<size_t>(right), false);
      Consume(position, false);
      return;
    }

    // Deferred into the formula.
    allApplied_ = false;
    if (code == kOperatorAssign) {
      if (left >= 0 && target_ < 0 && !slots_[static_cast<size_t>(left)].value) target_ = left;
      if (right >= 0) Consume(static_cast<size_t>(right), true);
      return;  // the "=" itself stays out of the formula
    }
    if (left >= 0) Consume(static_cast<size_t>(left), true);
    if (right >= 0) Consume(static_cast<size_t>(right), true);
    Consume(position, true);
  }

  // Takes a position out of play.
  void Consume(size_t position, bool keep) {
    Slot& slot = slots_[position];
    slot.consumed = true;
    slot.keep = keep;
    if (!keep) slot.value = EvalValue{};
    if (slot.prev >= 0) slots_[static_cast<size_t>(slot.prev)].next = slot.next;
    if (slot.next >= 0) slots_[static_cast<size_t>(slot.next)].prev = slot.prev;
  }

  EquationItem& expression_;
  const ElementSequence& e_;
  LentVector<Slot> slots_;
  bool allApplied_ = true;
  int target_ = -1;
};

// A copy of an operand for a formula with prefix codes applied that the
// formula leaves no operator to carry: "-" as a negate mark, "!" as a block
// of its own, the code written last innermost.
std::unique_ptr<EquationElement> WithPrefixes(std::unique_ptr<EquationElement> operand,
                                              std::span<const int32_t> prefixes) {
  for (auto code = prefixes.rbegin(); code != prefixes.rend(); ++code) {
    if (*code == kOperatorSubtract) {
      operand->negate ^= 1;
    } else if (*code == kOperatorNot) {
      auto block = std::make_unique<EquationElement>();
      block->kind = kElementBlock;
      block->items = std::make_unique<EquationElementList>();
      auto notElement = std::make_unique<EquationElement>();
      notElement->kind = kElementOperator;
      notElement->codes.push_back(kOperatorNot);
      block->items->Append(std::move(notElement));
      block->items->Append(std::move(operand));
      operand = std::move(block);
    }
  }
  return operand;
}

FormulaPtr Reduction::Formula() {
  FormulaPtr formula = NewFormula();
  for (size_t i = 0; i < e_.size(); ++i) {
    const EquationElement* element = e_[i].get();
    if (element == nullptr || !slots_[i].keep || !slots_[i].consumed) continue;
    element->copyMark = 1;
    std::unique_ptr<EquationElement> copy;
    // A kept value becomes part of the formula as an item.
    if (slots_[i].value.held) slots_[i].value = EvalValue::Of(slots_[i].value.TakeItem());
    VariableItem* computed = slots_[i].value.item.get();
    if (computed != nullptr && computed->kind == kItemFormula && computed->formula) {
      // A part that was itself left a formula stands in brackets.
      copy = std::make_unique<EquationElement>();
      copy->kind = kElementBlock;
      copy->items = std::make_unique<EquationElementList>();
      copy->items->items = std::make_unique<ElementSequence>();
      if (computed->formula->elements && computed->formula->elements->items) {
        *copy->items->items = CopySequence(*computed->formula->elements->items);
      }
    } else if (computed != nullptr) {
      auto value = std::make_unique<VariableItem>();
      value->Copy(*computed);
      copy = LiteralElement(std::move(value));
    } else {
      copy = std::make_unique<EquationElement>(*element);
      copy->result.reset();
      // The prefixes of an operand whose operator stays out of the formula
      // (the "=" of a deferred assignment) go with the operand.
      const EquationElement* before = i > 0 ? e_[i - 1].get() : nullptr;
      if (IsOperand(*element) && before != nullptr && before->kind == kElementOperator &&
          !(slots_[i - 1].keep && slots_[i - 1].consumed)) {
        copy = WithPrefixes(std::move(copy), before->TrailingCodes());
      }
    }
    // An operator whose right operand stands as its computed value keeps no
    // prefixes: the value has them already.
    if (element->kind == kElementOperator && copy->codes.size() > 1 && i + 1 < e_.size() && slots_[i + 1].value) {
      copy->codes.resize(1);
    }
    element->copyMark = 0;
    formula->elements->Append(std::move(copy));
  }
  return formula;
}

// A reduction of a list nested this deep would leave the thread too little stack.
void CheckStackRoom(EquationItem& expression) {
  if (platform::StackRoomBytes() >= kEvaluationStackReserve) return;
  ReportValueError(ValueError::kNestedTooDeeply);
  expression.SetError(kEquationNestedTooDeeply);
  throw EvaluationAbandoned("expression nested too deeply");
}

}  // namespace

EvalValue EvaluateList(EquationItem& expression, const EquationElementList& list) {
  if (!list.items) return {};
  Trace("EquationItem: CalcFunc(.): init");
  const ElementSequence& elements = *list.items;
  if (elements.empty() || !elements.front()) return {};
  CheckStackRoom(expression);

  // A formula definition: &name = expression.
  if (elements.front()->GetOperatorCode() == kOperatorBitAnd) {
    if (elements.size() < 3 || !elements[1] || elements[1]->kind != kElementVariable || elements[1]->name.empty() ||
        !elements[2] || elements[2]->codes.empty() || elements[2]->codes.front() != kOperatorAssign) {
      return {};
    }
    FormulaPtr formula = NewFormula();
    formula->elements = std::make_unique<EquationElementList>();
    formula->elements->items = std::make_unique<ElementSequence>();
    for (size_t i = 3; i < elements.size(); ++i) {
      if (elements[i]) formula->elements->Append(std::make_unique<EquationElement>(*elements[i]));
    }
    const std::string& text = expression.text;
    const size_t assign = text.find('=');
    if (assign != std::string::npos) {
      const size_t end = text.find(';', assign + 1);
      formula->text = text.substr(assign + 1, end == std::string::npos ? std::string::npos : end - assign - 1);
    }
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->SetFormula(std::move(formula));
    expression.SetVariable(elements[1]->name, *item);
    return EvalValue::Of(std::move(item));
  }

  // One operand: its value.
  if (elements.size() == 1) {
    EquationElement& only = *elements.front();
    if (only.GetOperatorCode() != 0) return {};
    Operand operand;
    operand.element = &only;
    return FetchOperand(expression, operand, nullptr);
  }

  Trace("EquationItem: CalcFunc(.): init values");
  // The facts of this list come from the tree being evaluated when it holds
  // the list and nothing has changed since they were gathered, or from an
  // earlier evaluation of the same statement.
  std::unique_ptr<TreeFacts> ownFacts;
  TreeFacts* facts = tTreeFacts;
  bool computable = false;
  KeptFacts* kept = FindKeptFacts(expression, list);
  if (kept != nullptr) {
    computable = IsComputable(kept->facts);
  } else {
    if (facts == nullptr || !facts->Serves(expression, list)) {
      ownFacts = std::make_unique<TreeFacts>(expression);
      facts = ownFacts.get();
    }
    computable = IsComputable(facts->Of(list));
    if (ownFacts) {
      KeepFacts(expression, *ownFacts);
      kept = FindKeptFacts(expression, list);
    }
  }
  const ScopedTreeFacts factsScope(facts);

  Reduction reduction(expression, elements);
  reduction.Run(computable, kept);

  if (reduction.LeftoverOperands() != (reduction.AllApplied() ? 1 : 0)) {
    // Operands without an operator between them ("sin(x) 2").
    expression.SetError(kEquationSyntaxError);
    Trace("EquationItem: CalcFunc(.): finish");
    return {};
  }

  EvalValue answer;
  if (reduction.AllApplied()) {
    answer = reduction.Value();
    if (!answer) throw std::bad_alloc();
  } else {
    auto item = std::make_unique<VariableItem>();
    item->kind = kItemFormula;
    item->formula = reduction.Formula();
    if (reduction.Target() >= 0 && !RunStopRequested()) {
      StoreAssignment(expression, *elements[static_cast<size_t>(reduction.Target())], false, *item);
    }
    answer = EvalValue::Of(std::move(item));
  }
  Trace("EquationItem: CalcFunc(.): finish");
  return answer;
}

std::unique_ptr<VariableItem> EquationItem::CalcFunc(const EquationElementList* list) {
  if (list == nullptr) throw std::bad_alloc();
  return EvaluateList(*this, *list).TakeItem();
}

EvalValue EvaluateExpression(EquationItem& expression) {
  Trace("EquationItem: CalcEquation: init");
  try {
    if (!expression.elements) return {};
    if (HoldsMachineNumbers()) {
      EvalValue value;
      if (EvaluateMachineStatement(expression, value)) return value;
    }
    Trace("EquationItem: CalcEquation: start");
    EvalValue result = EvaluateList(expression, *expression.elements);
    Trace("EquationItem: CalcEquation: finish");
    return result;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EvaluationAbandoned&) {
    return {};
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return {};
  }
}

std::unique_ptr<VariableItem> EquationItem::CalcEquation() { return EvaluateExpression(*this).TakeItem(); }

namespace {

// `t = t + "x"` with t a text variable, written without signs: the text is
// appended to t's text where it stands. The item road copies t out and the
// joined text back in, with the same result. False, with nothing done, for
// anything else.
bool AppendsTextInPlace(EquationItem& expression) {
  if (!expression.elements || !expression.elements->items) return false;
  const ElementSequence& e = *expression.elements->items;
  if (e.size() != 5 || !e[0] || !e[1] || !e[2] || !e[3] || !e[4]) return false;
  const EquationElement& target = *e[0];
  const EquationElement& added = *e[4];
  const auto isOperator = [](const EquationElement& element, int32_t code) {
    return element.kind == kElementOperator && element.codes.size() == 1 && element.codes.front() == code;
  };
  if (target.kind != kElementVariable || target.name.empty() || target.negate != 0 ||
      !isOperator(*e[1], kOperatorAssign) || e[2]->kind != kElementVariable || e[2]->name != target.name ||
      e[2]->negate != 0 || !isOperator(*e[3], kOperatorAdd) || added.negate != 0 || RunStopRequested()) {
    return false;
  }
  const VariableItem* literal = added.kind == kElementLiteral ? added.value.get() : nullptr;
  if (literal == nullptr || literal->kind != kItemValue || !literal->value || literal->value->kind != kValueText ||
      !literal->value->text) {
    return false;
  }
  return AppendVariableText(expression, target.name, *literal->value->text) == VariableTable::Access::kDone;
}

}  // namespace

void EquationItem::CalcStatement() {
  if (HoldsMachineNumbers() && AppendsTextInPlace(*this)) return;
  EvaluateExpression(*this);
}

bool EquationItem::CalcInto(XVariable& target) {
  EvalValue value = EvaluateExpression(*this);
  if (!value.held) {
    const std::unique_ptr<VariableItem> item = value.TakeItem();
    if (item == nullptr || item->value == nullptr) return false;
    target = *item->value;
    return true;
  }
  // XVariable's assignment from the record of a held number.
  if (RunStopRequested()) return true;
  target.kind = kValueNumber;
  if (!target.number) target.number = std::make_unique<XNumber>();
  value.number.AssignTo(*target.number);
  target.tokenPosition = value.tokenPosition;
  if (value.name != nullptr) target.name = *value.name;
  if (target.nameRef) target.name = *target.nameRef;
  return true;
}

bool EquationItem::CalcCondition() {
  EvalValue value = EvaluateExpression(*this);
  if (!value.held) {
    const std::unique_ptr<VariableItem> item = value.TakeItem();
    return item != nullptr && item->value != nullptr && (*item->value != 0);
  }
  // The condition test of a number value (XVariable::operator!=(0)): false
  // while the run is being stopped; a NaN differs from 0.
  if (RunStopRequested()) return false;
  const MachineNumber& number = value.number;
  return number.kind == __xnIntNumber ? number.integer != 0 : (std::isnan(number.real) || number.real != 0.0);
}

}  // namespace orbenta
