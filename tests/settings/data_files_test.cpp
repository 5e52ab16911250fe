// The data files the program ships: the digits of pi and e, and the prime table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/folders.h"

namespace orbenta {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFractionDigits = 20000;
// This many digits are compared with computed ones; the remaining 19000 are checked for being
// decimal digits.
constexpr std::size_t kCheckedDigits = 1000;

// Binary mode keeps the bytes as they are, so a stray line end counts towards the size. A file
// that cannot be opened gives an empty string, which ExpectDigitFile rejects by its size.
std::string ReadData(const fs::path& relative) {
  std::ifstream in(platform::ProgramFolder() / "Data" / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first `count` fraction digits of pi by the Rabinowitz-Wagon spigot: slow, small and plainly
// right, so the shipped digits never depend on the program's own arithmetic.
std::string PiFractionDigits(std::size_t count) {
  // A dozen spare digits, so a late run of nines cannot reach the digits kept.
  const std::size_t length = (count + 12) * 10 / 3 + 1;
  // Twos in all places are pi in the mixed radix of 2 + 1/3 (2 + 2/5 (2 + 3/7 (...))). A pass
  // multiplies by ten and carries from the right, and the quotient left at the front is the next
  // digit.
  std::vector<uint32_t> remainders(length, 2);
  std::string digits;
  uint32_t nines = 0;
  int predigit = -1;
  // Digits held back in predigit and nines are not counted yet. The bound covers the integer
  // digit, the count asked for and one more.
  for (std::size_t produced = 0; produced < count + 2;) {
    uint32_t carry = 0;
    for (std::size_t i = length; i-- > 0;) {
      const uint64_t x = uint64_t{10} * remainders[i] + uint64_t{carry} * (i + 1);
      remainders[i] = static_cast<uint32_t>(x % (2 * i + 1));
      carry = static_cast<uint32_t>(x / (2 * i + 1));
    }
    remainders[0] = carry % 10;
    const uint32_t q = carry / 10;
    // A 9 cannot be written yet, since a later q of 10 would turn it into 0 and raise the digit
    // before it. With predigit 4 and two nines held, q = 10 writes 500 and holds 0, while q = 7
    // writes 499 and holds 7.
    if (q == 9) {
      ++nines;
    } else if (q == 10) {
      digits.push_back(static_cast<char>('0' + predigit + 1));
      digits.append(nines, '0');
      produced += 1 + nines;
      predigit = 0;
      nines = 0;
    } else {
      if (predigit >= 0) {
        digits.push_back(static_cast<char>('0' + predigit));
        ++produced;
      }
      digits.append(nines, '9');
      produced += nines;
      predigit = static_cast<int>(q);
      nines = 0;
    }
  }
  return digits.substr(1, count);  // drop the integer digit 3
}

// The first `count` fraction digits of e by Sale's spigot over 1/k!.
std::string EFractionDigits(std::size_t count) {
  const std::size_t terms = count + 10;  // k! outgrows 10^count long before count + 10 terms
  // a[i] counts units of 1/(i+1)!, so ones stand for 1/2! + 1/3! + ... = 0.718..., the fraction of
  // e; a[0] is not used. What is carried out of a[1] is the next digit, 7 first.
  std::vector<uint32_t> a(terms, 1);
  std::string digits;
  for (std::size_t n = 0; n < count; ++n) {
    uint32_t carry = 0;
    for (std::size_t i = terms; i-- > 1;) {
      const uint64_t x = uint64_t{10} * a[i] + carry;
      a[i] = static_cast<uint32_t>(x % (i + 1));
      carry = static_cast<uint32_t>(x / (i + 1));
    }
    digits.push_back(static_cast<char>('0' + carry));
  }
  return digits;
}

void ExpectDigitFile(const std::string& text, const std::string& integer, const std::string& prefix,
                     const std::string& reference) {
  // The size is asserted first because the offsets below rely on it: substr throws when it starts
  // beyond the end.
  ASSERT_EQ(text.size(), integer.size() + 1 + kFractionDigits) << "no line end or other character";
  EXPECT_EQ(text.substr(0, integer.size() + 1), integer + ".");
  EXPECT_TRUE(std::all_of(text.begin() + static_cast<std::ptrdiff_t>(integer.size() + 1), text.end(),
                          [](char c) { return c >= '0' && c <= '9'; }));
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  EXPECT_EQ(text.substr(integer.size() + 1, reference.size()), reference);
}

TEST(DataFiles, PiHasTwentyThousandCorrectDigits) {
  const std::string pi = ReadData("pi.txt");
  ExpectDigitFile(pi, "3",
                  "3.14159265358979323846264338327950288419716939937510"
                  "58209749445923078164062862089986280348253421170679",
                  PiFractionDigits(kCheckedDigits));
  // Two characters, "3.", come before the fraction, and digit 762 has index 761 within it.
  EXPECT_EQ(pi.substr(2 + 761, 6), "999999") << "the six nines from digit 762";
}

TEST(DataFiles, EHasTwentyThousandCorrectDigits) {
  ExpectDigitFile(ReadData("eln.txt"), "2",
                  "2.71828182845904523536028747135266249775724709369995"
                  "95749669676277240766303535475945713821785251664274",
                  EFractionDigits(kCheckedDigits));
}

TEST(DataFiles, PrimesAreEveryPrimeBelowOneMillion) {
  const std::string text = ReadData("simplenums/primes.txt");
  std::vector<uint32_t> listed;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // std::stoul throws on an empty line, so a blank line fails the test. A last line without '\n'
    // is accepted here and caught by the final check.
    listed.push_back(static_cast<uint32_t>(std::stoul(text.substr(start, end - start))));
    start = end + 1;
  }
  constexpr uint32_t kLimit = 1000000;
  std::vector<bool> composite(kLimit, false);
  std::vector<uint32_t> expected;
  for (uint32_t n = 2; n < kLimit; ++n) {
    if (composite[n]) continue;
    expected.push_back(n);
    // Smaller multiples were marked by smaller primes. The square needs 64 bits: 65537 * 65537 =
    // 4295098369 would wrap to 131073 in 32 bits and mark wrong numbers.
    for (uint64_t m = uint64_t{n} * n; m < kLimit; m += n) composite[m] = true;
  }
  EXPECT_EQ(listed.size(), 78498u);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace orbenta
