#pragma once

// A formula evaluated for many values of one free variable (the samples of a
// graph). The copy of its tree with that variable's places made literals,
// and the compiled form of the copy, are made once, at the first machine
// number; each evaluation writes the number into those places and reduces
// the copy. A value is the one CalcValue gives for the same
// number. A number that is no machine number (a fraction, an extreme
// number) is evaluated by CalcValue itself.
//
// One thread uses an object at a time. The formula must outlive it, and its
// tree must stay as it is meanwhile.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/values/machine_number.h"

namespace orbenta {

class CompiledExpression;
struct CompiledOperand;
class EquationElementList;
class EquationItem;
class VariableItem;
class XNumber;

class BoundFormula {
 public:
  BoundFormula(EquationItem& formula, std::string_view name);
  ~BoundFormula();
  BoundFormula(const BoundFormula&) = delete;
  BoundFormula& operator=(const BoundFormula&) = delete;

  // The formula's value with `number` in place of the variable: a machine
  // number value is held in `number` alone, without an item; any other is
  // `item`, as CalcValue gives it (an empty value when there is none).
  struct Value {
    bool held = false;
    MachineNumber number;
    std::unique_ptr<VariableItem> item;
  };
  Value At(const XNumber& number);

 private:
  // A place of the variable in the copy: the literal's number and its
  // operand in the compiled form.
  struct Place {
    XNumber* number = nullptr;
    CompiledOperand* operand = nullptr;
  };

  // Makes the copy and its form with `number` in the places; false when the
  // form cannot serve (a place that is no machine literal).
  bool Bind(const XNumber& number);

  EquationItem& formula_;
  std::string name_;
  std::unique_ptr<EquationElementList> copy_;
  std::unique_ptr<CompiledExpression> form_;
  std::vector<Place> places_;
  bool unbound_ = false;  // the form cannot serve: every value comes from CalcValue
};

}  // namespace orbenta
