#pragma once

// XVariable: the value of the script language. A value is a number, a text or
// a reference to an object that a built-in made (a formula, a window, a graph
// window, a point, a matrix, a tabulation, an open file).
//
// The kind decides which field is meaningful; assignment and the operators
// set the kind and the field of that kind, and the fields of the other kinds
// keep what they held (a text value may still own the number it had before).
//
// Ownership:
// - the number, the name and the result are owned;
// - the text is shared by the copies of a value until one of them changes it
//   (SharedText);
// - a formula reference (kRefFormula) owns its formula, and assignment makes
//   an independent copy of it;
// - every other reference shares its object: the object lives as long as the
//   last value that refers to it, so nothing dangles after a file is closed or
//   a matrix value is dropped. Window and message objects of the desktop
//   program are opaque handles (OpaqueHandle) that the program maps.
//
// The arithmetic and bitwise operators keep their answer in the left operand:
// each call replaces the left operand's `result` and returns it; the caller
// copies it when it needs it longer. Compound operators, ++ and -- change the
// left operand in place; comparisons and logical operators return flags. An
// operator that has no case for its pair of operands gives the empty result
// (a number value without a number) and reports a type error to the script
// error reporter.
//
// Record and conversions: xvariable.cpp. Operators: xvariable_operators.cpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/cx_allocator.h"
#include "script/values/formula_algebra.h"
#include "script/values/shared_text.h"
#include "script/values/type_errors.h"

namespace orbenta {

class XNumber;
class VariableArray;

enum XVariableKind : int32_t {
  kValueNumber = 1,
  kValueText = 2,
  kValueReference = 3,
};

// What a reference value refers to.
enum XVariableReferenceKind : int32_t {
  kRefNone = 0,
  kRefMessageParameter = 1,  // opaque handle
  kRefFormula = 2,           // an EquationItem, owned by the value
  kRefWindow = 3,            // opaque handle
  kRefScriptWindow = 4,      // opaque handle
  kRefGraphWindow = 5,       // opaque handle
  kRefMessage = 6,           // opaque handle
  kRefPoint = 7,             // two int32, x first (also a matrix's size pair)
  kRefMatrix = 8,            // a VariableArray
  kRefTabulationEntry = 9,   // one entry of a tabulation result
  kRefTabulation = 10,       // a tabulation result (a one-dimensional VariableArray)
  kRefFile = 11,             // an open file stream
};

// A window or message object of the desktop program, known here only by the
// number the program gave it.
struct OpaqueHandle {
  uint64_t id = 0;
};

class XVariable : public CXAllocator {
 public:
  // A number value without a number.
  XVariable();
  ~XVariable();
  XVariable(const XVariable&) = delete;

  // Makes this value a copy of the source. While the run is being stopped
  // nothing changes. A source carrying the missing-number mark loses its
  // number and none is copied. A source text that is absent raises
  // std::bad_alloc. The name follows the source's, and the alias (nameRef)
  // wins over both.
  XVariable& operator=(XVariable& source);
  // What the assignment from the source makes, for a source that is used up:
  // its extreme number is taken over instead of copied, and the source is
  // left a number value without a number.
  XVariable& Take(XVariable& source);
  // Makes this value the number holding the int.
  XVariable& operator=(int32_t value);

  // A number value without a number gets a new int zero; other kinds stay.
  void EnsureNumber();

  // Converts the value into `target` (callers pass a fresh XNumber). A number
  // is copied. A text is read as a decimal number ("-12.5", ".5", "1e10"),
  // leading blanks skipped and reading stopped at the first character that
  // does not fit; the lengths of its written-out integer part (a sign counts)
  // and fraction part choose the kind: both at most 5 characters give an int
  // (no fraction) or a double, anything longer an extreme number in the
  // library's digit base. A text without a number gives 0. A reference
  // leaves the target as it is.
  void ToNumber(XNumber& target);

  // Stores a new text of the value in `text` and answers true: a text's own
  // text, a number's text. A reference, a value whose field is absent, and
  // any value while the run is being stopped leave `text` as it was (false).
  bool GetValue(std::string& text) const;

  // For a reference value stores the referenced object in `slot` (the formula
  // of a formula reference); other kinds leave the slot as it was.
  void GetReference(void*& slot) const;

  // ---- References -----------------------------------------------------------------

  // Makes this value a reference sharing `object` (any subkind but
  // kRefFormula).
  void SetReference(int32_t subkind, std::shared_ptr<void> object);
  // Makes this value a formula reference owning `formula`.
  void SetFormula(FormulaPtr formula);
  // Makes this value a reference to a new opaque handle.
  void SetHandle(int32_t subkind, uint64_t id);

  // The shared object of a reference value of that subkind; null otherwise.
  std::shared_ptr<void> SharedReference(int32_t subkind) const;
  // The matrix of a matrix reference; null for any other value.
  std::shared_ptr<VariableArray> Matrix() const;
  // The formula of a formula reference; null for any other value.
  EquationItem* Formula() const;
  // The handle id of a reference of that subkind; nullopt otherwise.
  std::optional<uint64_t> Handle(int32_t subkind) const;
  bool IsMatrix() const;

  // ---- Operators (xvariable_operators.cpp) ----------------------------------------------

  XVariable* operator+(XVariable& right);
  XVariable* operator-(XVariable& right);
  XVariable* operator*(XVariable& right);
  XVariable* operator/(XVariable& right);
  XVariable* operator%(XVariable& right);
  XVariable* operator^(XVariable& right);
  XVariable* operator&(XVariable& right);
  XVariable* operator|(XVariable& right);

  bool operator>(XVariable& right);
  bool operator<(XVariable& right);
  bool operator>=(XVariable& right);
  bool operator<=(XVariable& right);
  bool operator==(XVariable& right);
  bool operator!=(XVariable& right);
  // True when the value is a number that differs from `value`; false for
  // any other kind (the interpreter's condition test).
  bool operator!=(int32_t value);
  bool operator&&(XVariable& right);
  bool operator||(XVariable& right);
  bool operator!();

  XVariable& operator++();
  XVariable& operator--();

  XVariable& operator+=(XVariable& right);
  XVariable& operator-=(XVariable& right);
  XVariable& operator*=(XVariable& right);
  XVariable& operator/=(XVariable& right);
  XVariable& operator^=(XVariable& right);
  // Appends a text (the text step of +=); a null text raises std::bad_alloc.
  XVariable& operator+=(const char* text);

  // The operators by code: ApplyValueOperator for the arithmetic and bitwise
  // codes, ApplyTruthOperator for the comparisons and &&, ||,
  // ApplyCompound for the compound assignments.
  XVariable* ApplyValueOperator(int32_t code, XVariable& right);
  bool ApplyTruthOperator(int32_t code, XVariable& right);
  XVariable& ApplyCompound(int32_t code, XVariable& right);

  // "value op (formula)": a new formula of a literal holding a copy of this
  // value, the operator and a block holding a copy of the formula's
  // elements. The formula is not changed.
  FormulaPtr Compose(int32_t code, const EquationItem& formula);

  // ---- Fields -------------------------------------------------------------------------------

  // (The small fields stand together: a parsed script holds a value for
  // every literal.)
  std::unique_ptr<XVariable> result;  // answer of the last arithmetic or bitwise operator
  std::unique_ptr<XNumber> number;
  SharedText text;                  // ANSI text, shared by copies; nullopt when absent
  std::shared_ptr<void> ref;        // the shared object of a reference (not a formula)
  FormulaPtr formula;               // the owned formula of a formula reference
  std::optional<std::string> name;  // the name of the variable this value belongs to
  std::optional<std::string> nameRef;  // alias: assignment renames the value to it
  int32_t kind = kValueNumber;      // XVariableKind
  int32_t tokenPosition = 0;        // read position of the text-token built-in
  int32_t refKind = kRefNone;       // XVariableReferenceKind
  uint8_t noNumber = 0;             // the missing-number mark

 private:
  XVariable* Arithmetic(int32_t code, XVariable& right);
  XVariable* Bitwise(int32_t code, XVariable& right);
  XVariable* MatrixStep(int32_t code, XVariable& right);
  bool Compare(int32_t code, XVariable& right);
  bool Logical(int32_t code, XVariable& right);
  XVariable& Compound(int32_t code, XVariable& right);
  bool HasNumber() const;
  // The assignment's last step: the token position and the name.
  void TakeNameFrom(const XVariable& source);
};

// The kind of a value as messages name it ("a text", "a matrix").
OperandKind DescribeValue(const XVariable& value);

}  // namespace orbenta
