#pragma once

// Test helpers for script values: a fixture with a library and an
// interpreter, value makers, the reported errors, and a formula algebra
// whose formulas are plain texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "number/number_record.h"
#include "number/number_test_support.h"
#include "script/values/formula_algebra.h"
#include "script/values/operator_codes.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {

inline std::unique_ptr<XVariable> IntValue(int32_t number) {
  auto value = std::make_unique<XVariable>();
  *value = number;
  return value;
}

// Only the number is set; the kind stays as a new XVariable has it.
inline std::unique_ptr<XVariable> DoubleValue(double number) {
  auto value = std::make_unique<XVariable>();
  value->number = std::make_unique<XNumber>(DoubleOf(number));
  return value;
}

inline std::unique_ptr<XVariable> TextValue(std::string text) {
  auto value = std::make_unique<XVariable>();
  // Kind and text are set together, since filling the text alone would leave the kind of a new
  // value.
  value->kind = kValueText;
  value->text = std::move(text);
  return value;
}

// Takes over the value. A null name leaves the item's name as it was constructed.
inline std::unique_ptr<VariableItem> ValueItem(std::unique_ptr<XVariable> value, const char* name = nullptr) {
  auto item = std::make_unique<VariableItem>();
  item->value = std::move(value);
  if (name != nullptr) item->name = name;
  return item;
}

// The text of a value (numbers by their own text); "<none>" when it gives none.
inline std::string TextOf(const XVariable& value) {
  std::string text = "<none>";
  value.GetValue(text);
  return text;
}

// A rows x columns matrix of ints, row by row.
inline std::shared_ptr<VariableArray> IntMatrix(int32_t rows, int32_t columns, const std::vector<int32_t>& cells) {
  auto matrix = std::make_shared<VariableArray>();
  const int32_t sizes[] = {rows, columns};
  // ASSERT needs a function returning void, so a refused size is noted and filling goes on.
  EXPECT_TRUE(matrix->SetSizes(sizes));
  for (size_t i = 0; i < cells.size(); ++i) {
    VariableItem item;
    item.SetInt(cells[i]);
    // The flat index is row * columns + column: in a 2 x 3 matrix, cell 3 is row 1, column 0. A
    // shorter list leaves the remaining elements as SetSizes made them.
    matrix->SetElementAt(item, static_cast<int64_t>(i));
  }
  return matrix;
}

inline std::unique_ptr<XVariable> MatrixValue(std::shared_ptr<VariableArray> matrix) {
  auto value = std::make_unique<XVariable>();
  value->SetReference(kRefMatrix, std::move(matrix));
  return value;
}

// The element texts of an array in row-major order ("<none>" for absent or empty ones).
inline std::vector<std::string> ElementTexts(const VariableArray& array) {
  std::vector<std::string> texts;
  for (int64_t i = 0; i < array.Count(); ++i) {
    const std::unique_ptr<VariableItem> element = array.GetElementAt(i);
    // An absent element and one without a value both give a placeholder, so text i still belongs
    // to element i.
    texts.push_back(element != nullptr && element->value ? TextOf(*element->value) : "<none>");
  }
  return texts;
}

// A formula is its text; the operations write what they build.
class TextFormulaAlgebra : public FormulaAlgebra {
 public:
  struct Formula {
    std::string text;
  };

  // The EquationItem pointer really points to a Formula, so only this class may read or delete it.
  // Make does not raise the made counter; its callers do.
  static EquationItem* Make(std::string text) {
    return reinterpret_cast<EquationItem*>(new Formula{std::move(text)});
  }
  // The const is cast away so that one accessor serves both reading and assigning.
  static std::string& Text(const EquationItem& formula) {
    return reinterpret_cast<Formula&>(const_cast<EquationItem&>(formula)).text;
  }

  EquationItem* NewFormula() override {
    ++made;
    return Make("");
  }
  void DeleteFormula(EquationItem* formula) noexcept override {
    ++deleted;
    // Cast back to the real type first, so that the string inside is destroyed properly.
    delete reinterpret_cast<Formula*>(formula);
  }
  void AssignFormula(EquationItem& target, const EquationItem& source) override { Text(target) = Text(source); }
  // Returns a new formula and leaves both operands alone: "x" and "y" with the symbol + give "(x)
  // + (y)".
  EquationItem* Combine(int32_t code, EquationItem& f, EquationItem& g) override {
    ++made;
    return Make("(" + Text(f) + ") " + OperatorSymbol(code) + " (" + Text(g) + ")");
  }
  EquationItem* CombineWithValue(int32_t code, EquationItem& f, XVariable& v) override {
    ++made;
    return Make("(" + Text(f) + ") " + OperatorSymbol(code) + " " + TextOf(v));
  }
  // Rewrites f and makes nothing new, so the counter stays. The left side gets no brackets: "x"
  // and "y" with the symbol += give "x += (y)".
  void CombineInPlace(int32_t compoundCode, EquationItem& f, EquationItem& g) override {
    Text(f) = Text(f) + " " + OperatorSymbol(compoundCode) + " (" + Text(g) + ")";
  }
  // Only the sign of the step counts: 5 still appends " + 1", and 0 appends " - 1".
  void Step(EquationItem& f, int32_t step) override { Text(f) += step > 0 ? " + 1" : " - 1"; }
  bool LogicalNot(EquationItem&) override { return false; }
  // The literal is owned here and destroyed on return; just its text stays in the formula.
  void AppendLiteral(EquationItem& f, std::unique_ptr<VariableItem> literal) override {
    Text(f) += literal->value ? TextOf(*literal->value) : "<empty>";
  }
  void AppendOperator(EquationItem& f, int32_t code) override {
    Text(f) += std::string(" ") + OperatorSymbol(code) + " ";
  }
  void AppendBlockCopy(EquationItem& f, const EquationItem& source) override {
    Text(f) += "(" + Text(source) + ")";
  }

  // Tests can compare the two counters: they are equal once all the counted formulas have been
  // deleted.
  int made = 0;
  int deleted = 0;
};

// Installs a text formula algebra for the life of the object.
class ScopedTextFormulas {
 public:
  // The previous algebra is saved before the new one goes in, so nested objects unwind correctly
  // in reverse order.
  ScopedTextFormulas() : previous_(FormulaAlgebraInstance()) { SetFormulaAlgebra(&algebra); }
  ~ScopedTextFormulas() { SetFormulaAlgebra(previous_); }
  FormulaPtr Formula(std::string text) {
    // Counted here because Make does not count, which keeps formulas made by the test in balance
    // with deleted.
    ++algebra.made;
    return FormulaPtr(TextFormulaAlgebra::Make(std::move(text)));
  }
  static std::string Text(const EquationItem* formula) {
    return formula != nullptr ? TextFormulaAlgebra::Text(*formula) : "<no formula>";
  }

  TextFormulaAlgebra algebra;

 private:
  FormulaAlgebra* previous_;
};

// Library and interpreter published; the error reporter emptied before and after.
class ValuesTest : public NumberTest {
 protected:
  ValuesTest() { ApplicationErrorReporter().ClearErrorRecords(); }
  // Runs before the NumberTest part is torn down, so the records go while the base set-up still
  // stands.
  ~ValuesTest() override { ApplicationErrorReporter().ClearErrorRecords(); }

  static std::vector<std::string> ReportedErrors() {
    std::vector<std::string> texts;
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
      texts.push_back(record.text.value_or("<no text>"));
    });
    return texts;
  }
};

}  // namespace orbenta::test
