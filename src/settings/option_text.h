#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text forms of option values in the options file. None of them depends on the C locale.
namespace orbenta::option_text {

// Like the C library's decimal conversion: leading blanks, an optional sign, the digits up to the
// first other character; 0 without digits. Values beyond 32 bits give the nearest 32-bit limit.
int32_t ParseInt(std::string_view text);

// Like the C library's floating-point conversion: leading blanks, then the longest decimal
// floating-point number; 0 when there is none.
double ParseDouble(std::string_view text);

// The integer a text is as a whole: blanks, an optional sign, at least one digit, blanks; none for
// any other text ("fifty", "50abc", "1e400") and for a value beyond 32 bits.
std::optional<int32_t> WholeInt(std::string_view text);

// The finite decimal number a text is as a whole (blanks around it allowed); none otherwise.
std::optional<double> WholeDouble(std::string_view text);

// A double rounded to single precision, in the shortest decimal form that reads back to the same
// single-precision value (0.01 gives "0.01").
std::string FormatSingle(double value);

std::string FormatInt(int64_t value);
std::string FormatUnsigned(uint64_t value);

}  // namespace orbenta::option_text
