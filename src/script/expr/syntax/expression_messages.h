#pragma once

// The texts of the expression engine's messages: the "funclib" / "messages"
// section of the language files. Every expression reads them through one
// registration, made when first needed and made again only when other
// language files have been loaded.

#include <string>

namespace orbenta {

// Text positions of the section that the expression engine shows.
enum ExpressionMessageIndex : unsigned {
  kExpressionPowerCaption = 0,
  kExpressionPowerText = 1,  // "%" stands for the expression's text
};

// The entry number of the registration. Safe on any thread.
int ExpressionMessagesEntry();

// The text at a position: current language, then default language, then
// "LANGERROR: EMPTY". Safe on any thread.
std::u16string ExpressionMessageText(unsigned index);

}  // namespace orbenta
