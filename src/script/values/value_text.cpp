/*
 * Turns the decimal number at the start of a text into digit strings, and those into plain text or
 * a double. ReadNumberText parses and applies the exponent by shifting the point, so the other two
 * functions need no exponent arithmetic. NumberTextToDouble converts what PlainNumberText writes.
 * When the exponent is too large to expand, both work from the written form instead of the digit
 * strings.
 */
#include "script/values/value_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/number_text.h"

namespace orbenta::values_detail {

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NumberText ReadNumberText(std::string_view text) {
  NumberText number;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.sign = std::string(1, text[i]);
    number.negative = text[i] == '-';
    ++i;
  }
  std::string integer;
  std::string fraction;
  while (i < text.size() && IsDigit(text[i])) integer.push_back(text[i++]);
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    while (j < text.size() && IsDigit(text[j])) fraction.push_back(text[j++]);
    // A "." is part of the number only beside a digit.
    if (!integer.empty() || !fraction.empty()) i = j;
  }
  number.found = !integer.empty() || !fraction.empty();
  // Without digits `end` stays 0, even when blanks or a sign were passed.
  if (!number.found) return number;

  // The exponent, counted as a 64-bit value; beyond that it is too large anyway.
  int64_t exponent = 0;
  bool exponentTooLarge = false;
  // `i` moves past the "e" only once an exponent digit is seen: "2e+" reads as 2 and ends before
  // the "e".
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        // Stops adding digits once past the limit, so the value cannot overflow; `j` still passes
        // the remaining digits, so `end` lies after the whole exponent.
        if (exponent <= kMaxExpandedExponent) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (exponent > kMaxExpandedExponent) exponentTooLarge = true;
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  number.written = std::string(text.substr(start, i - start));
  number.end = i;
  if (exponentTooLarge) {
    number.exponentTooLarge = true;
    return number;
  }

  // Move the point by the exponent.
  const std::string digits = integer + fraction;
  // The point's place within `digits`. "12.5" gives digits "125": with e-3 the point is -1 and the
  // fraction "0125"; with e-1 it is 1, giving "1" and "25"; with e2 it is 4, giving "1250".
  const int64_t point = static_cast<int64_t>(integer.size()) + exponent;
  if (point <= 0) {
    number.integerDigits.clear();
    number.fractionDigits = std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int64_t>(digits.size())) {
    number.integerDigits = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    number.integerDigits = digits.substr(0, static_cast<size_t>(point));
    number.fractionDigits = digits.substr(static_cast<size_t>(point));
  }
  return number;
}

std::string PlainNumberText(const NumberText& number) {
  std::string text;
  if (number.exponentTooLarge) {
    // A leading "+" is dropped because std::from_chars does not accept one.
    const size_t start = !number.written.empty() && number.written[0] == '+' ? 1 : 0;
    text.append(number.written, start, std::string::npos);
    return text;
  }
  // Three more for the "-", a "0" standing in for missing integer digits, and the ".".
  text.reserve(number.integerDigits.size() + number.fractionDigits.size() + 3);
  if (number.negative) text.push_back('-');
  if (number.integerDigits.empty()) {
    text.push_back('0');
  } else {
    text.append(number.integerDigits);
  }
  if (!number.fractionDigits.empty()) {
    text.push_back('.');
    text.append(number.fractionDigits);
  }
  return text;
}

double NumberTextToDouble(const NumberText& number) {
  if (!number.found) return 0.0;
  // The magnitude: the sign is applied at the end.
  std::string text = PlainNumberText(number);
  if (!text.empty() && text[0] == '-') text.erase(0, 1);
  double value = 0.0;
  // Out of range, from_chars leaves `value` unchanged, so the result is chosen below from the
  // text.
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) {
    // Beyond the double range: the C library gives an infinity for a large
    // number and zero for a tiny one. A tiny one has its first digit after
    // the point, or a negative exponent.
    const bool tiny = number.exponentTooLarge ? text.find("e-") != std::string::npos ||
                                                    text.find("E-") != std::string::npos
                                              : number.integerDigits.find_first_not_of('0') == std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  // Negating the magnitude keeps the sign of zero: "-0" gives -0.0.
  return number.negative ? -value : value;
}

}  // namespace orbenta::values_detail
