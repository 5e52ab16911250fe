/*
 * Carries out the copying, arithmetic, comparison, stepping and compound assignment of script
 * operands. The operators are thin wrappers that hand a code to ApplyOperator, StepInPlace or
 * ApplyCompound, which pick a path by the kinds of the operands and leave the work itself to
 * XVariable or the formula algebra. Two-operand operators write to a separate result item, while
 * steps and compound assignments change the left operand itself. Pairs of kinds that no path
 * covers end in a reported type error.
 */
#include "script/values/variable_item.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "number/number_record.h"
#include "script/values/operator_codes.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// Keeps a member that already exists, so a repeated copy assigns into the same object instead of
// allocating a new one.
template <class T>
T& MakeIfMissing(std::unique_ptr<T>& member) {
  if (!member) member = std::make_unique<T>();
  return *member;
}

// An item holding an empty value and nothing else.
void ClearToEmptyValue(VariableItem& item) {
  // The item's name, alias and own result item stay as they were.
  item.value = std::make_unique<XVariable>();
  item.value2.reset();
  item.array.reset();
  item.formula.reset();
  item.kind = kItemValue;
}

void ReportNoCase(int32_t code, const VariableItem& left, const VariableItem& right) {
  ReportOperatorTypeError(OperatorSymbol(code), DescribeItem(left), DescribeItem(right));
}

}  // namespace

// Defaulted here and not in the header, because the unique_ptr members need the complete XVariable
// and VariableArray types to destroy what they own.
VariableItem::VariableItem() = default;
VariableItem::~VariableItem() = default;

void VariableItem::EnsureValue() {
  if (!value) value = std::make_unique<XVariable>();
}

VariableItem& VariableItem::ResultItem() {
  // Made on first use: a constructor that made it would construct a further item each time,
  // without end.
  if (!result) result = std::make_unique<VariableItem>();
  return *result;
}

VariableItem& VariableItem::Copy(VariableItem& source) { return Assign(source, false); }

VariableItem& VariableItem::Take(VariableItem& source) { return Assign(source, true); }

VariableItem& VariableItem::Assign(VariableItem& source, bool take) {
  if (&source == this) return *this;
  if (source.kind == kItemValue && source.value) {
    XVariable& target = MakeIfMissing(value);
    if (alias) target.nameRef = alias;
    if (take) {
      target.Take(*source.value);
    } else {
      target = *source.value;
    }
  } else if (source.value2) {
    MakeIfMissing(value2) = *source.value2;
  } else if (source.kind == kItemArray && source.array) {
    MakeIfMissing(array).Assign(*source.array);
  } else if (source.kind == kItemFormula && source.formula) {
    FormulaAlgebra& algebra = RequireFormulaAlgebra();
    if (!formula) formula = NewFormula();
    algebra.AssignFormula(*formula, *source.formula);
  }
  // With neither an alias here nor a name in the source, the present name stays.
  if (alias) {
    name = *alias;
  } else if (source.name) {
    name = *source.name;
  }
  // Set last, so an exception while a member is copied leaves the old kind in place.
  kind = source.kind;
  return *this;
}

VariableItem& VariableItem::SetInt(int32_t number) {
  EnsureValue();
  *value = number;
  return *this;
}

VariableItem* VariableItem::ApplyOperator(int32_t code, VariableItem& right) {
  const bool valueAnswer = IsValueResultOperator(code);
  // Checked before either operand or the result item is touched.
  if (!valueAnswer && !IsTruthResultOperator(code)) {
    throw std::invalid_argument("not a two-operand operator code");
  }

  // The two sides differ: a missing left value is made and stays in this item, while a missing
  // right value falls through to the type error.
  if (kind == kItemValue && right.kind == kItemValue && right.value) {
    EnsureValue();
    // A fresh value, so that nothing of an earlier answer survives; it is
    // filled before the result item changes, since the right operand may be
    // that very item.
    auto answer = std::make_unique<XVariable>();
    if (valueAnswer) {
      *answer = *value->ApplyValueOperator(code, *right.value);
    } else {
      *answer = value->ApplyTruthOperator(code, *right.value) ? 1 : 0;
    }
    VariableItem& out = ResultItem();
    out.value = std::move(answer);
    out.kind = kItemValue;
    return &out;
  }

  // Built completely before the result item changes: the right operand may be that item, and
  // assigning its formula releases the one being read.
  FormulaPtr built;
  if (kind == kItemFormula && formula && right.kind == kItemFormula && right.formula) {
    built.reset(RequireFormulaAlgebra().Combine(code, *formula, *right.formula));
  } else if (kind == kItemValue && value && right.kind == kItemFormula && right.formula) {
    // Operand order matters for operators such as subtraction, so value-formula goes through the
    // value's Compose and formula-value through CombineWithValue.
    built = value->Compose(code, *right.formula);
  } else if (kind == kItemFormula && formula && right.kind == kItemValue && right.value) {
    built.reset(RequireFormulaAlgebra().CombineWithValue(code, *formula, *right.value));
  } else {
    // Reported before clearing, since the right operand may be the result item and would then be
    // described as an empty value.
    ReportNoCase(code, *this, right);
    VariableItem& out = ResultItem();
    ClearToEmptyValue(out);
    return &out;
  }
  VariableItem& out = ResultItem();
  out.formula = std::move(built);
  out.kind = kItemFormula;
  return &out;
}

VariableItem* VariableItem::operator+(VariableItem& right) { return ApplyOperator(kOperatorAdd, right); }
VariableItem* VariableItem::operator-(VariableItem& right) { return ApplyOperator(kOperatorSubtract, right); }
VariableItem* VariableItem::operator*(VariableItem& right) { return ApplyOperator(kOperatorMultiply, right); }
VariableItem* VariableItem::operator/(VariableItem& right) { return ApplyOperator(kOperatorDivide, right); }
VariableItem* VariableItem::operator%(VariableItem& right) { return ApplyOperator(kOperatorRemainder, right); }
// Sends the power code, not exclusive or. C++ still ranks ^ below + and the comparisons, so mixed
// expressions need brackets.
VariableItem* VariableItem::operator^(VariableItem& right) { return ApplyOperator(kOperatorPower, right); }
VariableItem* VariableItem::operator>(VariableItem& right) { return ApplyOperator(kOperatorGreater, right); }
VariableItem* VariableItem::operator<(VariableItem& right) { return ApplyOperator(kOperatorLess, right); }
VariableItem* VariableItem::operator>=(VariableItem& right) { return ApplyOperator(kOperatorGreaterOrEqual, right); }
VariableItem* VariableItem::operator<=(VariableItem& right) { return ApplyOperator(kOperatorLessOrEqual, right); }
VariableItem* VariableItem::operator==(VariableItem& right) { return ApplyOperator(kOperatorEqual, right); }
VariableItem* VariableItem::operator!=(VariableItem& right) { return ApplyOperator(kOperatorNotEqual, right); }
// Overloaded && and || evaluate both operands before the call; there is no short circuit.
VariableItem* VariableItem::operator&&(VariableItem& right) { return ApplyOperator(kOperatorAnd, right); }
VariableItem* VariableItem::operator||(VariableItem& right) { return ApplyOperator(kOperatorOr, right); }
VariableItem* VariableItem::operator&(VariableItem& right) { return ApplyOperator(kOperatorBitAnd, right); }
VariableItem* VariableItem::operator|(VariableItem& right) { return ApplyOperator(kOperatorBitOr, right); }

// Answers a plain bool and leaves the result item alone. A missing value is not made here, so an
// empty value item is reported.
bool VariableItem::operator!() {
  if (kind == kItemValue && value) return !*value;
  if (kind == kItemFormula && formula) return RequireFormulaAlgebra().LogicalNot(*formula);
  ReportOperatorTypeError(OperatorSymbol(kOperatorNot), DescribeItem(*this));
  return false;
}

// For a value only the sign of the step counts: a step of 5 would still add one, while a formula
// is handed the 5 itself. The code serves only the error message.
void VariableItem::StepInPlace(int32_t step, int32_t code) {
  if (kind == kItemValue && value) {
    if (step > 0) {
      ++*value;
    } else {
      --*value;
    }
  } else if (kind == kItemFormula && formula) {
    RequireFormulaAlgebra().Step(*formula, step);
  } else {
    ReportOperatorTypeError(OperatorSymbol(code), DescribeItem(*this));
  }
}

VariableItem& VariableItem::operator++() {
  StepInPlace(1, kOperatorIncrement);
  return *this;
}

VariableItem& VariableItem::operator--() {
  StepInPlace(-1, kOperatorDecrement);
  return *this;
}

VariableItem& VariableItem::ApplyCompound(int32_t code, VariableItem& right) {
  if (!IsCompoundOperator(code)) throw std::invalid_argument("not a compound assignment code");
  // Compose and CombineWithValue take the two-operand code; the in-place paths and the error
  // message use the compound code.
  const int32_t plain = PlainOperatorOf(code);
  if (kind == kItemValue && right.kind == kItemValue && right.value) {
    EnsureValue();
    value->ApplyCompound(code, *right.value);
  } else if (kind == kItemFormula && right.kind == kItemFormula && right.formula) {
    FormulaAlgebra& algebra = RequireFormulaAlgebra();
    // A formula item without a formula starts from a new one here, whereas ApplyOperator reports
    // it as a type error.
    if (!formula) formula = NewFormula();
    algebra.CombineInPlace(code, *formula, *right.formula);
  } else if (kind == kItemValue && value && right.kind == kItemFormula && right.formula) {
    // The item keeps its value, which no longer counts.
    formula = value->Compose(plain, *right.formula);
    kind = kItemFormula;
  } else if (kind == kItemFormula && formula && right.kind == kItemValue && right.value) {
    FormulaPtr built(RequireFormulaAlgebra().CombineWithValue(plain, *formula, *right.value));
    formula = std::move(built);
  } else {
    // The left operand stays unchanged, unlike ApplyOperator, which empties its result item.
    ReportNoCase(code, *this, right);
  }
  return *this;
}

VariableItem& VariableItem::operator+=(VariableItem& right) { return ApplyCompound(kOperatorAddAssign, right); }
VariableItem& VariableItem::operator-=(VariableItem& right) { return ApplyCompound(kOperatorSubtractAssign, right); }
VariableItem& VariableItem::operator*=(VariableItem& right) { return ApplyCompound(kOperatorMultiplyAssign, right); }
VariableItem& VariableItem::operator/=(VariableItem& right) { return ApplyCompound(kOperatorDivideAssign, right); }
VariableItem& VariableItem::operator^=(VariableItem& right) { return ApplyCompound(kOperatorPowerAssign, right); }

OperandKind DescribeItem(const VariableItem& item) {
  switch (item.kind) {
    case kItemValue:
      return item.value ? DescribeValue(*item.value) : OperandKind::kEmptyOperand;
    case kItemArray:
      return OperandKind::kArray;
    case kItemFormula:
      return item.formula ? OperandKind::kFormula : OperandKind::kEmptyFormula;
    // The kind is a plain int32_t, so a number the enum does not name, such as 1, ends here.
    default:
      return OperandKind::kUnknown;
  }
}

bool RenewNumberItem(VariableItem& item) noexcept {
  if (!item.value || !item.value->number) return false;
  // Value and record are moved out first, so that destroying the item does not free them. Each
  // object is then destroyed and constructed at its old address, which reuses the three
  // allocations; VariableTable::GiveBackEntries keeps such items as spares.
  std::unique_ptr<XVariable> value = std::move(item.value);
  std::unique_ptr<XNumber> record = std::move(value->number);
  std::destroy_at(record.get());
  std::construct_at(record.get());
  std::destroy_at(value.get());
  std::construct_at(value.get());
  std::destroy_at(&item);
  std::construct_at(&item);
  // The renewed value and item start with empty pointers, so the record and then the value are
  // hung back in.
  value->number = std::move(record);
  item.value = std::move(value);
  return true;
}

}  // namespace orbenta
