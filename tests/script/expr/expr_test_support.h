#pragma once

// Fixtures for the expression engine's tests: a published library (built-in
// names) and interpreter (user functions), recorded message boxes, and a
// compact structural description of element trees.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "funclib/xfunclib.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/literal_values.h"
#include "script/interp/script_library.h"
#include "settings/app_context.h"
#include "support/recording_message_boxes.h"

namespace orbenta::test {

// The shape of a list, element by element, separated by blanks:
//   L(text) literal (L() without value)       V(x) variable, V(-x) negated
//   O(1,11) operator with its codes            C(name)[...] call and its argument blocks
//   B[...] block, B*[...] with multi set, B![] without a sequence
//   I(name)[...] indexed name and its index blocks
// A leading "-" on any other element shows its negate mark.
inline std::string Shape(const EquationElementList* list);

inline std::string ShapeOf(const EquationElement& element) {
  std::string shape;
  if (element.negate && element.kind != kElementVariable && element.kind != kElementOperator) shape += '-';
  const auto sub = [](const EquationElementList* list) {
    if (list == nullptr || !list->items) return std::string("![]");
    return std::string(list->multi ? "*[" : "[") + Shape(list) + "]";
  };
  switch (element.kind) {
    case kElementLiteral:
      return shape + "L(" + (element.value ? LiteralText(*element.value) : std::string()) + ")";
    case kElementVariable:
      return shape + "V(" + (element.negate ? "-" : "") + element.name + ")";
    case kElementOperator: {
      shape += "O(";
      for (size_t i = 0; i < element.codes.size(); ++i) {
        if (i > 0) shape += ',';
        shape += std::to_string(element.codes[i]);
      }
      return shape + ")";
    }
    case kElementCall:
      return shape + "C(" + (element.items ? element.items->name : std::string("?")) + ")" + sub(element.items.get());
    case kElementBlock:
      return shape + "B" + sub(element.items.get());
    case kElementIndexed: {
      shape += "I(" + element.name + ")[";
      if (element.indexes) {
        bool first = true;
        for (const auto& index : *element.indexes) {
          if (!first) shape += ' ';
          shape += index ? ShapeOf(*index) : std::string("null");
          first = false;
        }
      } else {
        shape += "!";
      }
      return shape + "]";
    }
    default:
      return shape + "K" + std::to_string(element.kind);
  }
}

inline std::string Shape(const EquationElementList* list) {
  std::string shape;
  if (list == nullptr || !list->items) return shape;
  for (const auto& element : *list->items) {
    if (!shape.empty()) shape += ' ';
    shape += element ? ShapeOf(*element) : std::string("null");
  }
  return shape;
}

// A library with its built-in names and an interpreter, both published, and
// message boxes recorded, for one test.
class ExpressionTest : public ::testing::Test {
 protected:
  ExpressionTest()
      : previousLibrary_(FuncLibInstance()),
        previousScript_(ScriptLibraryInstance()),
        previousMemoryIndex_(App().options.ProgramMemorySizeIndex64.get()) {
    library_.tables.RegisterFunctionNames();
    library_.tables.RegisterColorNames();
    SetFuncLibInstance(&library_);
    SetScriptLibraryInstance(&script_);
  }
  ~ExpressionTest() override {
    App().options.ProgramMemorySizeIndex64 = previousMemoryIndex_;
    SetScriptLibraryInstance(previousScript_);
    SetFuncLibInstance(previousLibrary_);
  }

  void DefineUserFunction(std::string name) {
    auto function = std::make_unique<ScriptFunction>();
    function->name = std::move(name);
    script_.AddFunction(std::move(function));
  }

  struct Parsed {
    std::unique_ptr<EquationItem> item;
    int returned = -1;
    std::string shape() const { return Shape(item->elements.get()); }
  };

  Parsed Parse(std::string_view text) {
    Parsed parsed;
    parsed.item = std::make_unique<EquationItem>();
    parsed.returned = parsed.item->SetEquation(text);
    return parsed;
  }

  XFuncLib library_;
  ScriptLibrary script_;
  ScopedRecordingMessageBoxes boxes_;

 private:
  XFuncLib* previousLibrary_;
  ScriptLibrary* previousScript_;
  int32_t previousMemoryIndex_;
};

}  // namespace orbenta::test
