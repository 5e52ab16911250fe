#include "funclib/prime_table.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "runtime/run_control.h"

namespace orbenta {
namespace {

using Wide = unsigned __int128;

// The Miller-Rabin witnesses that decide every n below 2^64; the first two decide every n below
// 1 373 653.
constexpr std::array<uint64_t, 12> kWitnesses = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

uint64_t MultiplyModulo(uint64_t a, uint64_t b, uint64_t m) {
  // Both factors are below m: below 2^32 their product fits in 64 bits.
  if (m <= UINT32_MAX) return a * b % m;
  return static_cast<uint64_t>(static_cast<Wide>(a) * b % m);
}

uint64_t PowerModulo(uint64_t base, uint64_t exponent, uint64_t m) {
  uint64_t result = 1;
  base %= m;
  while (exponent > 0) {
    if (exponent & 1) result = MultiplyModulo(result, base, m);
    base = MultiplyModulo(base, base, m);
    exponent >>= 1;
  }
  return result;
}

// One round of the Miller-Rabin test: false when `witness` proves n composite.
bool PassesRound(uint64_t n, uint64_t witness, uint64_t odd, int twos) {
  uint64_t x = PowerModulo(witness, odd, n);
  if (x == 1 || x == n - 1) return true;
  for (int i = 1; i < twos; ++i) {
    x = MultiplyModulo(x, x, n);
    if (x == n - 1) return true;
  }
  return false;
}

std::string LineNumber(size_t line) { return std::to_string(line); }

// A table whose numbers are dense enough (as the shipped one, every prime
// below a million) is checked against a sieve up to its largest number, of
// 4 MB at most; the numbers of any other table are tested one by one.
constexpr uint64_t kSievedBelow = uint64_t{1} << 26;
constexpr uint64_t kSievedPerNumber = 32;
// A long table is read at the start-up: the stop is polled between lines.
constexpr size_t kLinesPerStopPoll = 4096;

// The odd primes below a bound, and 2.
class OddSieve {
 public:
  explicit OddSieve(uint64_t bound) : composite_((bound + 1) / 2, false) {
    if (!composite_.empty()) composite_[0] = true;  // 1
    for (uint64_t p = 3; p * p < bound && !RunStopRequested(); p += 2) {
      if (composite_[p / 2]) continue;
      for (uint64_t multiple = p * p; multiple < bound; multiple += 2 * p) composite_[multiple / 2] = true;
    }
  }
  // n must be below the bound; a sieve cut short by a stop answers wrongly.
  bool IsPrime(uint64_t n) const { return n == 2 || (n > 2 && (n & 1) != 0 && !composite_[n / 2]); }

 private:
  std::vector<bool> composite_;  // odd numbers only: index i stands for 2i+1
};

}  // namespace

bool IsPrime(uint64_t n) {
  if (n < 2) return false;
  for (const uint64_t p : kWitnesses) {
    if (n % p == 0) return n == p;
  }
  uint64_t odd = n - 1;
  int twos = 0;
  while ((odd & 1) == 0) {
    odd >>= 1;
    ++twos;
  }
  const size_t used = n < 1373653u ? 2 : kWitnesses.size();
  return std::all_of(kWitnesses.begin(), kWitnesses.begin() + used,
                     [&](uint64_t witness) { return PassesRound(n, witness, odd, twos); });
}

std::optional<PrimeTableFault> ReadPrimeLines(std::string_view text, std::vector<std::string>& lines) {
  // A sieve up to the last line's number decides the lines of a dense table
  // at once (every line below it, if the table is sound).
  const size_t lineCount = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const size_t lastEnd = text.find_last_not_of("\r\n");
  uint64_t largest = 0;
  if (lastEnd != std::string_view::npos) {
    const size_t lastStart = text.find_last_of("\r\n", lastEnd);
    const std::string_view last = text.substr(lastStart == std::string_view::npos ? 0 : lastStart + 1);
    std::from_chars(last.data(), text.data() + lastEnd + 1, largest);
  }
  const bool sieved = largest < kSievedBelow && largest / kSievedPerNumber < lineCount;
  const OddSieve sieve(sieved ? largest + 1 : 0);

  std::vector<std::string> read;
  // One line per number: room for all at once, the table is read at every start.
  read.reserve(lineCount);
  uint64_t previous = 0;
  size_t lineNumber = 1;  // as an editor counts lines: CR LF, LF and a lone CR end one
  size_t start = 0;
  while (start < text.size()) {
    if (read.size() % kLinesPerStopPoll == 0 && RunStopRequested()) return PrimeTableFault{"stopped", "остановлено"};
    const size_t end = text.find_first_of("\r\n", start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) {
      const std::string_view line = text.substr(start, stop - start);
      const size_t number = lineNumber;
      uint64_t value = 0;
      const auto parsed = std::from_chars(line.data(), line.data() + line.size(), value);
      if (parsed.ptr != line.data() + line.size() || parsed.ec != std::errc()) {
        return PrimeTableFault{"line " + LineNumber(number) + " is not a whole number of at most 20 digits",
                               "строка " + LineNumber(number) + " не является целым числом до 20 цифр"};
      }
      if (value <= previous) {
        return PrimeTableFault{"line " + LineNumber(number) + " is not greater than the line before",
                               "строка " + LineNumber(number) + " не больше предыдущей"};
      }
      if (sieved && value <= largest ? !sieve.IsPrime(value) : !IsPrime(value)) {
        return PrimeTableFault{"line " + LineNumber(number) + " is not a prime",
                               "строка " + LineNumber(number) + " не является простым числом"};
      }
      previous = value;
      read.emplace_back(line);
    }
    if (stop < text.size() && (text[stop] == '\n' || stop + 1 >= text.size() || text[stop + 1] != '\n')) ++lineNumber;
    start = stop + 1;
  }
  if (read.empty()) return PrimeTableFault{"it holds no primes", "в нём нет простых чисел"};
  lines = std::move(read);
  return std::nullopt;
}

PrimeTableFault OversizedPrimeFile() {
  const std::string limit = std::to_string(kPrimeFileLimit);
  return {"it is larger than " + limit + " bytes", "он больше " + limit + " байт"};
}

std::vector<std::string> PrimesBelow(uint32_t limit) {
  std::vector<bool> composite(limit, false);
  std::vector<std::string> primes;
  for (uint64_t n = 2; n < limit; ++n) {
    if (composite[n]) continue;
    primes.push_back(std::to_string(n));
    for (uint64_t multiple = n * n; multiple < limit; multiple += n) composite[multiple] = true;
  }
  return primes;
}

}  // namespace orbenta
