#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orbenta {

// What the settings need of the arithmetic library's pi and e: the options file writes their
// current text, and the options dialog replaces them by digit texts. The library implements this
// and installs itself when it has built its constants; until then there are no constants, Save
// writes empty texts for them and SetConstantFromText has nothing to replace.
class LibraryConstants {
 public:
  enum Constant { kPi, kE };

  virtual ~LibraryConstants() = default;

  // The constant as a script number shows it (rounded to OutputDigitExact fraction digits); none
  // when the library has not built it.
  virtual std::optional<std::string> ConstantText(Constant which) const = 0;

  // Replaces the constant by the number that the decimal digit text gives, in the library's
  // current digit base.
  virtual void SetConstantFromText(Constant which, std::string_view digits) = 0;
};

// Installs the library's constants and returns the previous ones; null removes them.
std::shared_ptr<LibraryConstants> InstallLibraryConstants(std::shared_ptr<LibraryConstants> constants);

// The installed constants, or null.
std::shared_ptr<LibraryConstants> InstalledLibraryConstants();

}  // namespace orbenta
