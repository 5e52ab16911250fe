#pragma once

// A slow, plainly correct arithmetic of naturals for checking the kernels:
// digit vectors in a small base (up to 65536), most significant digit first,
// no leading zeros (zero is the empty vector); schoolbook methods only.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orbenta::kernel::reference {

using Digits = std::vector<int64_t>;

inline Digits Normalized(Digits digits) {
  const auto first = std::find_if(digits.begin(), digits.end(), [](int64_t d) { return d != 0; });
  digits.erase(digits.begin(), first);
  return digits;
}

inline int Compare(const Digits& a, const Digits& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

inline Digits Multiply(const Digits& a, const Digits& b, int64_t base) {
  if (a.empty() || b.empty()) return {};
  std::vector<int64_t> cells(a.size() + b.size(), 0);
  for (size_t i = a.size(); i-- > 0;) {
    int64_t carry = 0;
    for (size_t j = b.size(); j-- > 0;) {
      const int64_t sum = cells[i + j + 1] + a[i] * b[j] + carry;
      cells[i + j + 1] = sum % base;
      carry = sum / base;
    }
    cells[i] += carry;
  }
  return Normalized(cells);
}

// a - b for a >= b.
inline Digits Subtract(const Digits& a, const Digits& b, int64_t base) {
  Digits result(a);
  int64_t borrow = 0;
  for (size_t k = 0; k < result.size(); ++k) {
    const size_t i = result.size() - 1 - k;
    const int64_t sub = (k < b.size() ? b[b.size() - 1 - k] : 0) + borrow;
    result[i] -= sub;
    borrow = result[i] < 0 ? 1 : 0;
    if (borrow) result[i] += base;
  }
  return Normalized(result);
}

inline Digits MultiplySmall(const Digits& a, int64_t factor, int64_t base) {
  return Multiply(a, Normalized({factor}), base);
}

struct DivMod {
  Digits quotient;
  Digits remainder;
};

// Long division, each quotient digit found by bisection.
inline DivMod Divide(const Digits& n, const Digits& d, int64_t base) {
  DivMod result;
  Digits rest;
  for (int64_t digit : n) {
    rest.push_back(digit);
    rest = Normalized(rest);
    int64_t low = 0;
    int64_t high = base - 1;
    while (low < high) {
      const int64_t mid = (low + high + 1) / 2;
      if (Compare(MultiplySmall(d, mid, base), rest) <= 0) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    rest = Subtract(rest, MultiplySmall(d, low, base), base);
    result.quotient.push_back(low);
  }
  result.quotient = Normalized(result.quotient);
  result.remainder = rest;
  return result;
}

// The same number in another base, by repeated division by the new base.
inline Digits Convert(const Digits& digits, int64_t from, int64_t to) {
  Digits rest = digits;
  Digits out;
  while (!rest.empty()) {
    Digits quotient;
    int64_t remainder = 0;
    for (int64_t digit : rest) {
      const int64_t value = remainder * from + digit;
      quotient.push_back(value / to);
      remainder = value % to;
    }
    out.push_back(remainder);
    rest = Normalized(quotient);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// `count` random digits, the first not 0 (none for count 0).
inline Digits Random(std::mt19937_64& random, size_t count, int64_t base) {
  std::uniform_int_distribution<int64_t> digit(0, base - 1);
  Digits digits(count);
  for (int64_t& d : digits) d = digit(random);
  if (count > 0 && digits[0] == 0) digits[0] = 1;
  return digits;
}

inline std::string DecimalText(const Digits& digits) {
  if (digits.empty()) return "0";
  std::string text;
  for (int64_t d : digits) text.push_back(static_cast<char>('0' + d));
  return text;
}

inline Digits DecimalDigits(const std::string& text) {
  Digits digits;
  for (char c : text) digits.push_back(c - '0');
  return Normalized(digits);
}

}  // namespace orbenta::kernel::reference
