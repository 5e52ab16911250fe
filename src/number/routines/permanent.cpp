/*
 * Computes the permanent with Ryser's formula, walking the column subsets so that each step
 * changes one column in the running row sums. Exact integers are tried first; a single cell of
 * another kind sends the whole matrix through the number model instead. Both sums poll for a stop
 * once per subset, and Permanent turns a stopped sum into 0.
 */
#include "number/routines/permanent.h"

#include <bit>
#include <optional>
#include <vector>

#include "funclib/calculation_refused.h"
#include "kernel/natural.h"
#include "number/number_results.h"
#include "number/routines/whole_numbers.h"
#include "runtime/run_control.h"

namespace orbenta::routines {

namespace {

// Beyond this many rows the subsets no longer fit the 64-bit Gray code.
constexpr int32_t kMaxRows = 63;

// The term of the subset S is added when n − |S| is even, else subtracted.
bool AddsTerm(int32_t n, uint64_t subset) { return (n - std::popcount(subset)) % 2 == 0; }

// The cells as signed integers, when every one is an integer.
std::optional<std::vector<kernel::Natural>> IntegerCells(std::span<XNumber* const> cells) {
  std::vector<kernel::Natural> values(cells.size());
  for (size_t at = 0; at < cells.size(); ++at) {
    if (cells[at]->kind != __xnIntNumber) return std::nullopt;
    const __int128 value = cells[at]->IntegerValue();
    const auto bits = static_cast<unsigned __int128>(value < 0 ? -value : value);
    // The magnitude goes in as two 64-bit halves, high one first, because mpz_set_ui takes no
    // 128-bit value: 2^64 + 5 is set as 1, shifted by 64, then increased by 5. The sign is put
    // back last.
    mpz_set_ui(values[at].get(), static_cast<uint64_t>(bits >> 64));
    mpz_mul_2exp(values[at].get(), values[at].get(), 64);
    mpz_add_ui(values[at].get(), values[at].get(), static_cast<uint64_t>(bits));
    if (value < 0) mpz_neg(values[at].get(), values[at].get());
  }
  return values;
}

// Ryser's sum on exact integers; none when the run was stopped.
std::optional<kernel::Natural> IntegerPermanent(const std::vector<kernel::Natural>& cells, int32_t n) {
  const auto size = static_cast<size_t>(n);
  std::vector<kernel::Natural> rows(size);
  kernel::Natural total;
  kernel::Natural product;
  uint64_t subset = 0;
  // The empty subset is skipped, since its row sums and so its product are 0. For k = 1, 2, 3 the
  // lowest set bit flips columns 0, 1, 0, giving the subsets {0}, {0, 1}, {1}.
  for (uint64_t k = 1; k < (uint64_t{1} << n); ++k) {
    if (RunStopRequested()) return std::nullopt;
    const int column = std::countr_zero(k);
    subset ^= uint64_t{1} << column;
    const bool added = (subset >> column & 1U) != 0;
    for (size_t i = 0; i < size; ++i) {
      mpz_srcptr cell = cells[i * size + static_cast<size_t>(column)].get();
      if (added) {
        mpz_add(rows[i].get(), rows[i].get(), cell);
      } else {
        mpz_sub(rows[i].get(), rows[i].get(), cell);
      }
    }
    mpz_set(product.get(), rows[0].get());
    for (size_t i = 1; i < size && mpz_sgn(product.get()) != 0; ++i) mpz_mul(product.get(), product.get(), rows[i].get());
    // For rows 1 2 and 3 4 the terms are −1·3, +3·7 and −2·4, which add up to 10 = 1·4 + 2·3.
    if (AddsTerm(n, subset)) {
      mpz_add(total.get(), total.get(), product.get());
    } else {
      mpz_sub(total.get(), total.get(), product.get());
    }
  }
  return total;
}

// Ryser's sum through the number model; none when the run was stopped.
std::unique_ptr<XNumber> ModelPermanent(std::span<XNumber* const> cells, int32_t n) {
  const auto size = static_cast<size_t>(n);
  std::vector<XNumber> rows(size);
  for (XNumber& row : rows) row = 0;
  auto total = NewIntNumber(0);
  uint64_t subset = 0;
  for (uint64_t k = 1; k < (uint64_t{1} << n); ++k) {
    if (RunStopRequested()) return nullptr;
    const int column = std::countr_zero(k);
    subset ^= uint64_t{1} << column;
    const bool added = (subset >> column & 1U) != 0;
    for (size_t i = 0; i < size; ++i) {
      XNumber& cell = *cells[i * size + static_cast<size_t>(column)];
      // The sums are updated and not rebuilt, so with doubles any rounding from earlier subsets
      // stays in them.
      if (added) {
        rows[i] += cell;
      } else {
        rows[i] -= cell;
      }
    }
    XNumber product(rows[0]);
    // Unlike the integer form this does not stop at a zero, so a later row sum that is NaN still
    // reaches the product.
    for (size_t i = 1; i < size; ++i) product *= rows[i];
    if (AddsTerm(n, subset)) {
      *total += product;
    } else {
      *total -= product;
    }
  }
  return total;
}

}  // namespace

// The cells must hold at least n · n usable pointers; both sums index them without a check.
std::unique_ptr<XNumber> Permanent(std::span<XNumber* const> cells, int32_t n) {
  // Checked before any shift by n: 1 << 63 still fits the 64-bit counter, 1 << 64 would be
  // undefined.
  if (n > kMaxRows) throw CalculationRefused("The permanent of a matrix of more than 63 rows is out of reach");
  if (n <= 0) return std::make_unique<XNumber>();
  if (const std::optional<std::vector<kernel::Natural>> integers = IntegerCells(cells)) {
    const std::optional<kernel::Natural> total = IntegerPermanent(*integers, n);
    if (!total) return NewIntNumber(0);
    if (mpz_sgn(total->get()) >= 0) return WholeNumberOf(*total);
    kernel::Natural magnitude;
    // WholeNumberOf is given magnitudes only; a negative total is subtracted from 0 in the number
    // model.
    mpz_neg(magnitude.get(), total->get());
    auto answer = NewIntNumber(0);
    *answer -= *WholeNumberOf(magnitude);
    return answer;
  }
  std::unique_ptr<XNumber> total = ModelPermanent(cells, n);
  return total ? std::move(total) : NewIntNumber(0);
}

}  // namespace orbenta::routines
