#pragma once

// The values that literal elements hold, and the few things the element tree
// and the parser do with them. Everything the expression tree needs of the
// value types goes through here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orbenta {

class VariableItem;
class XNumber;

// A value item holding a number read from a number text (a long text becomes
// an extreme number), negated when asked.
std::unique_ptr<VariableItem> MakeNumberLiteral(std::string_view numberText, bool negate);
// A value item holding a string.
std::unique_ptr<VariableItem> MakeTextLiteral(std::string_view text);

// A new item copied from a literal's value.
std::unique_ptr<VariableItem> CopyLiteralValue(const VariableItem& source);

// The text of a literal's value: a number's text, a string's characters; empty
// for a value without either.
std::string LiteralText(const VariableItem& value);

// The literal's value as a number (a string is read as a number text). False,
// and `out` left alone, for a value that is neither a number nor a string.
bool LiteralNumber(const VariableItem& value, XNumber& out);

// a op b for a two-operand operator code, through the values' operators; a
// new item, empty when the values have no answer.
std::unique_ptr<VariableItem> CombineLiteralValues(int32_t code, const VariableItem& a, const VariableItem& b);

// Two literal values are equal when the values' equality operator says so.
bool LiteralValuesEqual(const VariableItem& a, const VariableItem& b);

}  // namespace orbenta
