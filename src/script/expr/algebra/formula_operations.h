#pragma once

// The algebra stage's work on formulas (syntax/equation_item.h): the
// simplifier (simplifier.cpp), the substitution of numbers for names
// (substitution.cpp) and formulas built from formulas and values
// (formula_algebra.cpp).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

class EquationElementList;
class EquationItem;
class VariableItem;
class XNumber;
class XVariable;

// ---- Simplifier (simplifier.cpp)

// Replaces the formula's element list by SimplifyRange over the whole list;
// returns the formula. On failure the old list stays.
EquationItem& Simplify(EquationItem& formula);
// A new list rebuilt from the elements first..last of `list`: every element
// copied, a "+" standing alone before a single operand dropped. A null list
// raises std::bad_alloc; a list without a sequence gives null.
std::unique_ptr<EquationElementList> SimplifyRange(const EquationElementList* list, int32_t first, int32_t last);
// Whether f's elements first1..last1 and g's elements first2..last2 are the
// same product of factors, up to the factors' order.
bool TermsMatch(const EquationItem& f, const EquationItem& g, int32_t first1, int32_t last1, int32_t first2,
                int32_t last2);

// ---- Substitution (substitution.cpp)

// Values handed to a formula's substitution (CalcValues), one number per
// name; the numbers are borrowed.
struct WorkerListArgs {
  XNumber** items = nullptr;
  XNumber** second = nullptr;
  uint64_t count = 0;
};

// The value of the formula with the number in place of every variable of
// that name. The formula is not changed; several threads may call this on
// one formula at once.
std::unique_ptr<VariableItem> CalcValue(EquationItem& formula, std::string_view name, const XNumber& number);
// The same for several names, the j-th name taking values.items[j]; null
// when the counts differ.
std::unique_ptr<VariableItem> CalcValues(EquationItem& formula, const std::vector<std::string>& names,
                                         const WorkerListArgs& values);
// Every variable element of the name, in the list and the sub-lists of its
// calls and blocks at any depth, becomes a literal holding its own copy of
// the number. True.
bool SubstituteVariable(EquationElementList& list, std::string_view name, const XNumber& number);
// The same for several names, the j-th name taking values[j] (the first
// equal name wins). False, with nothing changed, when the counts differ.
bool SubstituteVariables(EquationElementList& list, const std::vector<std::string>& names,
                         std::span<XNumber* const> values);
// A plain decimal number text: digits, at most one point, a leading minus.
bool IsNumericLiteral(std::string_view text);

// ---- Formula algebra (formula_algebra.cpp)

// Installs the expression engine's formula algebra for the values
// (values/formula_algebra.h) unless one is installed: the engine's start-up
// does, before any formula is made.
void InstallExpressionFormulaAlgebra();

// f op g: a new formula (f) op (g); f op v: a new formula (f) op v.
std::unique_ptr<EquationItem> CombineFormulas(int32_t code, const EquationItem& f, const EquationItem& g);
std::unique_ptr<EquationItem> CombineFormulaWithValue(int32_t code, const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator+(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator-(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator*(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator/(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator%(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator^(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator>(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator<(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator>=(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator<=(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator==(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator!=(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator&&(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator||(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator&(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator|(const EquationItem& f, EquationItem& g);
std::unique_ptr<EquationItem> operator+(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator-(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator*(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator/(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator%(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator^(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator>(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator<(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator>=(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator<=(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator==(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator!=(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator&&(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator||(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator&(const EquationItem& f, XVariable& v);
std::unique_ptr<EquationItem> operator|(const EquationItem& f, XVariable& v);
// In place: ++ and -- append "+ 1" / "- 1"; += and -= append the operator
// and a block copy of g (as g stood at the call); *=, /=, %=, ^= make f
// (f) op (g), which leaves it without texts.
EquationItem& operator++(EquationItem& f);
EquationItem& operator--(EquationItem& f);
EquationItem& operator+=(EquationItem& f, EquationItem& g);
EquationItem& operator-=(EquationItem& f, EquationItem& g);
EquationItem& operator*=(EquationItem& f, EquationItem& g);
EquationItem& operator/=(EquationItem& f, EquationItem& g);
EquationItem& operator%=(EquationItem& f, EquationItem& g);
EquationItem& operator^=(EquationItem& f, EquationItem& g);
// The logical not of a formula: false.
inline bool operator!(const EquationItem& /*f*/) { return false; }

}  // namespace orbenta
