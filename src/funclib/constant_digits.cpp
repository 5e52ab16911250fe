#include "funclib/constant_digits.h"

#include <algorithm>
#include <vector>

#include "kernel/constants.h"
#include "kernel/scaled_number.h"

namespace orbenta {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Count(int64_t n) { return std::to_string(n); }

}  // namespace

std::string ComputedDigitText(LibraryConstants::Constant which, int64_t fractionDigits) {
  fractionDigits = std::max<int64_t>(fractionDigits, 0);
  const kernel::Cut cut =
      which == LibraryConstants::kPi ? kernel::PiCut(10, fractionDigits) : kernel::ECut(10, fractionDigits);
  std::vector<int64_t> integer;
  std::vector<int64_t> fraction;
  kernel::SplitCutDigits(cut.digits, 10, fractionDigits, integer, fraction);
  std::string text;
  text.reserve(static_cast<size_t>(fractionDigits) + 2);
  for (const int64_t d : integer) text += static_cast<char>('0' + d);
  text += '.';
  for (const int64_t d : fraction) text += static_cast<char>('0' + d);
  // The file form has every digit, zeros at the end included.
  if (fraction.size() < static_cast<size_t>(fractionDigits)) {
    text.append(static_cast<size_t>(fractionDigits) - fraction.size(), '0');
  }
  return text;
}

std::optional<DigitFileFault> CheckDigitText(std::string& text, LibraryConstants::Constant which,
                                             int64_t checkedDigits) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
    text.resize(text.size() - 2);
  } else if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  const std::string name = which == LibraryConstants::kPi ? "pi" : "e";
  const std::string nameRussian = which == LibraryConstants::kPi ? "числа пи" : "числа e";
  const size_t point = text.find('.');
  if (point == std::string::npos) return DigitFileFault{"it has no decimal point", "в нём нет десятичной точки"};
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != point && !IsDigit(text[i])) {
      return DigitFileFault{"byte " + Count(static_cast<int64_t>(i) + 1) + " is not a digit",
                            "байт " + Count(static_cast<int64_t>(i) + 1) + " не является цифрой"};
    }
  }
  const int64_t held = static_cast<int64_t>(text.size() - point - 1);
  if (held == 0) return DigitFileFault{"it has no fraction digits", "в нём нет цифр дробной части"};
  const int64_t compared = std::clamp<int64_t>(checkedDigits, 1, held);
  const std::string computed = ComputedDigitText(which, compared);
  const size_t computedPoint = computed.find('.');
  if (text.compare(0, point, computed, 0, computedPoint) != 0) {
    return DigitFileFault{"its integer part is not that of " + name, "его целая часть не равна целой части " + nameRussian};
  }
  const auto [fileDigit, computedDigit] =
      std::mismatch(text.begin() + static_cast<std::ptrdiff_t>(point + 1),
                    text.begin() + static_cast<std::ptrdiff_t>(point + 1) + compared,
                    computed.begin() + static_cast<std::ptrdiff_t>(computedPoint + 1));
  if (computedDigit != computed.end()) {
    const int64_t position = fileDigit - text.begin() - static_cast<int64_t>(point);
    return DigitFileFault{"fraction digit " + Count(position) + " is not that of " + name,
                          "цифра дробной части номер " + Count(position) + " не совпадает с цифрой " + nameRussian};
  }
  return std::nullopt;
}

DigitFileFault OversizedDigitFile() {
  return {"it is larger than " + Count(static_cast<int64_t>(kDigitFileLimit)) + " bytes",
          "он больше " + Count(static_cast<int64_t>(kDigitFileLimit)) + " байт"};
}

}  // namespace orbenta
