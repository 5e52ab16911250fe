#pragma once

// A formula's text as people read it. The text a formula keeps is written from its parsed form,
// which puts every argument of a call in brackets of its own: sin(x) comes back as sin((x)). The
// graph windows and the graph constructor show it without such doubled brackets.

#include <string>
#include <string_view>

namespace orbenta::graph {

// `text` without the brackets that hold a whole group or a whole argument of a call, which add
// nothing: "sin((x))*3" gives "sin(x)*3", "log((x), (2))" gives "log(x, 2)", "((a+b))" gives
// "(a+b)". Quoted texts are left as they are, and so is a text whose brackets do not match.
std::string ReadableFormulaText(std::string_view text);

}  // namespace orbenta::graph
