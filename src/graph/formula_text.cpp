#include "graph/formula_text.h"

#include <vector>

namespace orbenta::graph {

std::string ReadableFormulaText(std::string_view text) {
  // The partner of every bracket outside quotes; a text whose brackets do not match stays whole.
  std::vector<size_t> partner(text.size(), std::string_view::npos);
  std::vector<size_t> open;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
    if (quoted) continue;
    if (c == '(') {
      open.push_back(i);
    } else if (c == ')') {
      if (open.empty()) return std::string(text);
      partner[open.back()] = i;
      partner[i] = open.back();
      open.pop_back();
    }
  }
  if (!open.empty() || quoted) return std::string(text);
  // A pair that stands alone between an opening bracket or a comma and a closing bracket or a
  // comma holds a whole group or a whole argument: its brackets add nothing.
  const auto before = [&](size_t i) {
    while (i > 0 && text[i - 1] == ' ') --i;
    return i > 0 ? text[i - 1] : '\0';
  };
  const auto after = [&](size_t i) {
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    return i + 1 < text.size() ? text[i + 1] : '\0';
  };
  std::vector<bool> drop(text.size(), false);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '(' || partner[i] == std::string_view::npos) continue;
    const char left = before(i);
    const char right = after(partner[i]);
    if ((left == '(' || left == ',') && (right == ')' || right == ',')) {
      drop[i] = true;
      drop[partner[i]] = true;
    }
  }
  std::string readable;
  readable.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!drop[i]) readable.push_back(text[i]);
  }
  return readable;
}

}  // namespace orbenta::graph
