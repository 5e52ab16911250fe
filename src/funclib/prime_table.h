#pragma once

// The prime table's file ("Data/simplenums/primes.txt" unless the simplenum option names another):
// one prime per line, ascending. A file is checked whole before it is used; a damaged one is
// replaced by the primes that a sieve finds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

class LibraryTables;

// The shipped file has some 540 KB (the primes below 1 000 000); one larger than this is refused
// before it is read.
inline constexpr uint64_t kPrimeFileLimit = uint64_t{16} << 20;

// The primes below this are what a damaged file is replaced by, as the shipped file holds them.
inline constexpr uint32_t kComputedPrimesBelow = 1000000;

// What is wrong with a prime table, in both languages.
struct PrimeTableFault {
  std::string english;
  std::string russian;
};

// The lines of a prime table's text: any run of line-end characters separates two lines. Each line
// must be a prime in decimal digits, greater than the line before; none of them is taken when one
// is not (the fault says which line and why). A stop of the run ends the reading with a fault.
std::optional<PrimeTableFault> ReadPrimeLines(std::string_view text, std::vector<std::string>& lines);

// The fault of a file larger than kPrimeFileLimit.
PrimeTableFault OversizedPrimeFile();

// The primes below `limit` as decimal texts, ascending.
std::vector<std::string> PrimesBelow(uint32_t limit);

// The start-up's check of the library's prime table file (LibraryTables::LoadSimpleNumbers names it):
// a file that cannot be read, is empty or too large is reported and the computed primes taken,
// as LoadSimpleNumbers does. Nothing else is read: SimpleNumbers reads and
// checks the lines when first asked.
bool CheckSimpleNumberFile(LibraryTables& tables);

// The library's simple-number list, read on the first call after the start-up's check (on
// whichever thread asks first; the others wait for it). A damaged file, or one gone since the
// start-up, is reported once and the primes below kComputedPrimesBelow are taken. The list stays
// until the library starts again.
const std::vector<std::string>& SimpleNumbers(LibraryTables& tables);

// Whether n is a prime (deterministic for every 64-bit n).
bool IsPrime(uint64_t n);

}  // namespace orbenta
