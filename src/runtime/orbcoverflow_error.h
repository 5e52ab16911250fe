#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orbenta {

// Raised before a machine-integer operation would overflow.
class orbcoverflow_error : public std::overflow_error {
 public:
  // Operation codes.
  static constexpr int32_t kAddition = 1;
  static constexpr int32_t kSubtraction = -1;
  static constexpr int32_t kMultiplication = 2;
  static constexpr int32_t kDivision = -2;  // division or modulo

  // The maximum length of BuildMessage's text.
  static constexpr size_t kMaxMessageLength = 299;

  // `extra` (may be null) is appended to the message; it is copied.
  orbcoverflow_error(const std::string& what, int32_t operation, int32_t a, int32_t b,
                     const char* extra = nullptr);

  int32_t operation() const { return operation_; }
  int32_t a() const { return a_; }
  int32_t b() const { return b_; }
  const std::string& extra() const { return extra_; }

  // what(), ", calc error: ", the operation's word, ", numbers:  ", a, " , ",
  // b and the extra text; at most kMaxMessageLength characters.
  std::string BuildMessage() const;

 private:
  int32_t operation_;
  int32_t a_;
  int32_t b_;
  std::string extra_;
};

}  // namespace orbenta
