/*
 * Keeps the operation and both operands with the exception, and joins them into one line of text
 * only when BuildMessage is called.
 */
#include "runtime/orbcoverflow_error.h"

#include "runtime/number_text.h"

namespace orbenta {
namespace {

const char* OperationWord(int32_t operation) {
  switch (operation) {
    case orbcoverflow_error::kAddition: return "addition";
    case orbcoverflow_error::kSubtraction: return "subtraction";
    case orbcoverflow_error::kMultiplication: return "multypling";
    case orbcoverflow_error::kDivision: return "division or module";
    default: return "";
  }
}

}  // namespace

// A null `extra` becomes an empty text, because a std::string must not be built from a null
// pointer.
orbcoverflow_error::orbcoverflow_error(const std::string& what, int32_t operation, int32_t a, int32_t b,
                                       const char* extra)
    : std::overflow_error(what), operation_(operation), a_(a), b_(b), extra_(extra != nullptr ? extra : "") {}

std::string orbcoverflow_error::BuildMessage() const {
  std::string message = what();
  message += ", calc error: ";
  message += OperationWord(operation_);
  message += ", numbers:  ";
  message += IntToAnsiText(a_);
  message += " , ";
  message += IntToAnsiText(b_);
  message += extra_;
  // The cut takes characters from the end, so the extra text goes first and the start of what()
  // stays.
  if (message.size() > kMaxMessageLength) {
    message.resize(kMaxMessageLength);
  }
  return message;
}

}  // namespace orbenta
