/*
 * Builds a statement item from a parsed one and answers questions about its keyword. Both
 * constructors that take a ParsedItem end in FreezeExpressions; one copies the expressions and
 * leaves the source its own, the other takes them over. An item owns its children, and its
 * destructor takes the tree below it apart with a list instead of recursion.
 */
#include "script/expr/syntax/script_item.h"

#include <stdexcept>
#include <vector>

namespace orbenta {

// The keyword code is the index into the table, so the texts must stand in the order of the codes,
// with kKeywordInclude last. A code outside the table gives an empty text.
const char* KeywordText(int32_t keyword) {
  static constexpr const char* kTexts[] = {"",       "break",  "case",    "do",     "for",
                                           "while",  "if",     "else",    "switch", "default",
                                           "return", "continue", "function", "include"};
  if (keyword < 0 || keyword > kKeywordInclude) return "";
  return kTexts[keyword];
}

void ItemKeywords::push_back(int32_t keyword) {
  if (size_ == codes_.size()) throw std::length_error("an item has at most two keywords");
  // Codes are stored in one signed byte, so a keyword code must not exceed 127.
  codes_[size_++] = static_cast<int8_t>(keyword);
}

ParsedItem::ParsedItem() = default;
ParsedItem::~ParsedItem() = default;
ParsedItem::ParsedItem(ParsedItem&&) noexcept = default;
ParsedItem& ParsedItem::operator=(ParsedItem&&) noexcept = default;

ScriptItem::ScriptItem() = default;

ScriptItem::~ScriptItem() {
  if (children.empty()) return;
  // Blocks may nest deeper than the stack holds calls: the statements
  // inside are released one at a time, each emptied of its own first.
  std::vector<std::unique_ptr<ScriptItem>> pending;
  const auto takeChildren = [&pending](ScriptItem& item) {
    for (std::unique_ptr<ScriptItem>& child : item.children) pending.push_back(std::move(child));
    item.children.clear();
  };
  takeChildren(*this);
  while (!pending.empty()) {
    std::unique_ptr<ScriptItem> item = std::move(pending.back());
    pending.pop_back();
    // The item dies at the end of this pass with no children left, so its own destructor returns
    // at once. With A holding B and B holding C, C moves to the list before B is released.
    if (item) takeChildren(*item);
  }
}

ScriptItem::ScriptItem(const ParsedItem& parsed)
    : include(parsed.include), line(parsed.line), keywords(parsed.keywords), kind(static_cast<uint8_t>(parsed.kind)) {
  text = parsed.text;
  if (parsed.expression) expression = std::make_unique<EquationItem>(*parsed.expression);
  for (const std::unique_ptr<EquationItem>& part : parsed.expressions) {
    expressions.push_back(std::make_unique<EquationItem>(*part));
  }
  FreezeExpressions();
}

ScriptItem::ScriptItem(ParsedItem&& parsed)
    : expression(std::move(parsed.expression)),
      expressions(std::move(parsed.expressions)),
      include(parsed.include),
      line(parsed.line),
      keywords(parsed.keywords),
      kind(static_cast<uint8_t>(parsed.kind)) {
  text = parsed.text;
  FreezeExpressions();
}

void ScriptItem::FreezeExpressions() {
  // A statement's expressions are parsed once and evaluated as they are.
  if (expression) expression->Freeze();
  for (const std::unique_ptr<EquationItem>& part : expressions) {
    if (part) part->Freeze();
  }
}

bool ScriptItem::IsLoop() const {
  const int32_t keyword = Keyword();
  return keyword == kKeywordDo || keyword == kKeywordFor || keyword == kKeywordWhile;
}

bool ScriptItem::IsBlockStatement() const {
  const int32_t keyword = Keyword();
  // The labels case and default do not count as block statements here.
  return IsLoop() || keyword == kKeywordIf || keyword == kKeywordElse || keyword == kKeywordSwitch;
}

}  // namespace orbenta
