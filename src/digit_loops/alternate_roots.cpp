// The two other ways to a root on the digit loops: the digit-by-digit root
// whose candidates are judged through the binomial expansion of (r·B + d)^n
// (QuickRadical), and Newton's iteration (FastRadical).

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <memory>
#include <span>
#include <vector>

#include "digit_loops/loops.h"
#include "digit_loops/root_digits.h"
#include "funclib/operation_support.h"
#include "funclib/root_internal.h"
#include "funclib/worker_pool.h"
#include "funclib/xfunclib.h"
#include "runtime/arithmetic_helpers.h"

namespace orbenta::digit_loops {

using funclib_detail::RequireOperand;
using funclib_detail::RunPoll;
using funclib_detail::Trace;
using funclib_detail::TraceOn;
using funclib_detail::TraceOperands;
using root_detail::TraceStep;

namespace {

// The state of the binomial root: the root's digits so far, read as an
// integer r, and the powers r^0 .. r^(n-1) with the coefficients C(n, k).
class BinomialRoot {
 public:
  // The library and the degree are kept by reference, so both must outlive this object. Increase
  // needs a SetRoot call first, and for degrees above 2 also MakeCoefficients.
  BinomialRoot(XFuncLib& library, const ExtNumber& degree, int32_t n, int32_t code)
      : library_(library), ops_(*library.numberOps), degree_(degree), n_(n), code_(code) {}

  // C(n, k) for k = 1 .. n - 1, once per root; false when the run was stopped.
  bool MakeCoefficients() {
    coefficients_.clear();
    // The placeholder makes the index equal to k, so Increase can read C(n, k) at
    // coefficients_[k].
    coefficients_.emplace_back();  // k = 0 is not used
    for (int32_t k = 1; k < n_; ++k) {
      WorkerArgs list;
      std::unique_ptr<ExtNumber> rest = ops_.FromInt(n_ - k, code_);
      std::unique_ptr<ExtNumber> taken = ops_.FromInt(k, code_);
      // C(n, k) is the multinomial of the two parts n - k and k. For n = 3 and k = 1 the parts are
      // 2 and 1, and the result is 3. The list holds plain pointers, so both parts must live until
      // the call returns.
      list.operands = {rest.get(), taken.get()};
      list.count = 2;
      const std::unique_ptr<ExtNumber> total = ops_.FromInt(n_, code_);
      std::unique_ptr<ExtNumber> c = library_.MultinomialExt(&list, total.get());
      if (!c) return false;
      coefficients_.push_back(std::move(c));
    }
    return true;
  }

  // r and its powers for the root digits so far; false when stopped.
  bool SetRoot(std::span<const ExtDigit> digits) {
    r_ = ops_.FromDigitsNormalized(digits, code_);
    // This records that no digit has been placed, not that r is zero: after a leading root digit 0
    // it is false although r is 0, and the general formulas still hold.
    first_ = digits.empty();
    powers_.clear();
    powers_.push_back(ops_.FromInt(1, code_));
    // Each power comes from the one before it, up to r^(n-1), the highest that the expansion in
    // Increase reads.
    for (int32_t k = 1; k < n_; ++k) {
      std::unique_ptr<ExtNumber> next = Product(powers_.back().get(), r_.get());
      if (!next) return false;
      powers_.push_back(std::move(next));
    }
    return true;
  }

  // What appending digit d adds to the power: (r·B + d)^n - (r·B)^n.
  std::unique_ptr<ExtNumber> Increase(int64_t d) {
    const std::unique_ptr<ExtNumber> digit = ops_.FromInt(static_cast<int32_t>(d), code_);
    // With no digits yet r is 0, so the increase is simply d^n.
    if (first_) return library_.Exponent(digit.get(), &degree_, 0, nullptr, OpFlagNone);
    if (n_ == 2) {
      // (2·r·B + d) × d
      const std::unique_ptr<ExtNumber> two = ops_.FromInt(2, code_);
      const std::unique_ptr<ExtNumber> twice = Product(two.get(), r_.get());
      if (!twice) return nullptr;
      DigitArray digits(twice->Left().begin(), twice->Left().begin() + static_cast<std::ptrdiff_t>(twice->LeftL()));
      // Appending d to the digits of 2·r gives 2·r·B + d without a multiplication, because d is
      // below B. In base 10 with r = 1 and d = 4, 2 becomes 24, and 24 × 4 = 96 = 14² - 10².
      digits.push_back(ExtDigit(d));
      const std::unique_ptr<ExtNumber> joined = ops_.FromDigitsNormalized(digits, code_);
      return Product(joined.get(), digit.get());
    }
    // The sum over k = 1 .. n of C(n, k) · r^(n-k) · d^k · B^(n-k).
    std::unique_ptr<ExtNumber> sum = ops_.FromInt(0, code_);
    std::unique_ptr<ExtNumber> dPower = ops_.FromInt(1, code_);
    // In base 10 with n = 3, r = 1 and d = 2 the terms are 600, 120 and 8, and their sum 728 is
    // 12³ - 10³. The term k = 0 is left out because it is (r·B)^n, which the remainder has already
    // lost.
    for (int32_t k = 1; k <= n_; ++k) {
      dPower = Product(dPower.get(), digit.get());
      if (!dPower) return nullptr;
      std::unique_ptr<ExtNumber> term = Product(powers_[static_cast<size_t>(n_ - k)].get(), dPower.get());
      if (!term) return nullptr;
      // C(n, n) is 1 and has no entry in the list, so the last term skips this factor.
      if (k < n_) term = Product(term.get(), coefficients_[static_cast<size_t>(k)].get());
      if (!term) return nullptr;
      // Appending n - k zero digits multiplies by B^(n-k). A term that is zero, from d = 0 or r =
      // 0, needs no shift.
      if (k < n_ && !ops_.IsZero(term.get())) term = ops_.AppendZeros(term.get(), static_cast<uint64_t>(n_ - k), code_);
      sum = library_.Summation(sum.get(), term.get(), OpFlagNone);
      if (!sum) return nullptr;
    }
    return sum;
  }

 private:
  // The products of the expansion share this call and its no-cut flag, since a digit can only be
  // judged against the exact increase.
  std::unique_ptr<ExtNumber> Product(const ExtNumber* a, const ExtNumber* b) {
    return library_.Multiplication(a, b, OpFlagNoCut);
  }

  XFuncLib& library_;
  const ExtNumberOperation& ops_;
  const ExtNumber& degree_;
  int32_t n_;
  int32_t code_;
  bool first_ = true;
  std::unique_ptr<ExtNumber> r_;
  // powers_[k] is r^k for the current root; SetRoot rebuilds the whole list after each new digit.
  std::vector<std::unique_ptr<ExtNumber>> powers_;
  std::vector<std::unique_ptr<ExtNumber>> coefficients_;
};

// One root digit: the largest d whose increase does not exceed the dividend.
// Sets the remainder; none when the run was stopped.
std::optional<int64_t> ChooseBinomialDigit(XFuncLib& library, BinomialRoot& root, const ExtNumber& dividend,
                                           int64_t base, std::unique_ptr<ExtNumber>& remainder) {
  const ExtNumberOperation& ops = *library.numberOps;
  DigitCandidateSearch search(base);
  // Increases already computed are kept, so the digit finally chosen usually costs no second
  // expansion. The numbers are held by pointer, so an address handed out stays valid when the
  // vector grows.
  std::vector<std::pair<int64_t, std::unique_ptr<ExtNumber>>> increases;
  auto increaseOf = [&](int64_t d) -> const ExtNumber* {
    for (const auto& [c, value] : increases) {
      if (c == d) return value.get();
    }
    std::unique_ptr<ExtNumber> value = root.Increase(d);
    if (!value) return nullptr;
    increases.emplace_back(d, std::move(value));
    return increases.back().second.get();
  };
  while (!search.Finished()) {
    const ExtNumber* v = increaseOf(search.Candidate());
    if (v == nullptr) return std::nullopt;
    // The dividend is the left operand, so "less" means that the candidate is too large.
    search.Take(ops.Compare(&dividend, v));
  }
  // Without a fitting candidate the digit is 0, whose increase is 0, so the whole dividend passes
  // on as the remainder.
  const int64_t d = search.Digit().value_or(0);
  const ExtNumber* v = increaseOf(d);
  if (v == nullptr) return std::nullopt;
  // The remainder cannot go negative because the chosen increase does not exceed the dividend. For
  // dividend 100 and r = 1 in base 10, 4 gives 96 and 5 gives 125, so the digit is 4 and 4
  // remains.
  remainder = library.Subtraction(&dividend, v);
  if (!remainder) return std::nullopt;
  return d;
}

// The dividend: the remainder's digits followed by a group's digits.
std::unique_ptr<ExtNumber> NextDividend(const ExtNumberOperation& ops, const ExtNumber& remainder,
                                        std::span<const ExtDigit> group, int32_t code) {
  DigitArray digits;
  // A zero remainder adds no digits, so the dividend is then the group alone. Otherwise the result
  // is remainder · B^n + group: remainder 1 and group 00 give 100.
  if (!ops.IsZero(&remainder)) {
    digits.assign(remainder.Left().begin(), remainder.Left().begin() + static_cast<std::ptrdiff_t>(remainder.LeftL()));
  }
  digits.insert(digits.end(), group.begin(), group.end());
  return ops.FromDigitsNormalized(digits, code);
}

}  // namespace

// Each group of n radicand digits yields one root digit. For the square root of 2 with precision
// 2, the dividends 2, 100 and 400 give the digits 1, 4 and 1, hence 1.41; further digits are
// dropped, not rounded. Null means the run was stopped.
std::unique_ptr<ExtNumber> QuickRadical(XFuncLib& library, const ExtNumber* radicand, const ExtNumber* degree,
                                        int32_t precision) {
  if (TraceOn()) TraceOperands("XFuncLib: QuickRadical ([%], { % }) : init", radicand, degree);
  const ExtNumber& x = RequireOperand(radicand);
  const ExtNumber& d = RequireOperand(degree);
  const ExtNumberOperation& ops = *library.numberOps;
  const int32_t n = ops.ToInt(&d);
  if (n < 2) throw std::invalid_argument("QuickRadical: the degree must be an integer of at least 2");
  const int32_t code = x.DigitCapacity;
  const int64_t base = DigitBase(code);

  // Integer groups of n digits counted from the point; the first may be shorter.
  const std::span<const ExtDigit> integer(x.Left().data(), static_cast<size_t>(x.LeftL()));
  const std::span<const ExtDigit> fraction(x.right.data(), static_cast<size_t>(x.rightL));
  // For n = 2, 12345 splits into 1, 23 and 45, so the head has one digit. Grouping from the left
  // instead would misplace every root digit.
  const size_t head = integer.size() % static_cast<size_t>(n);
  std::vector<std::span<const ExtDigit>> groups;
  if (head > 0) groups.push_back(integer.first(head));
  for (size_t at = head; at < integer.size(); at += static_cast<size_t>(n)) {
    groups.push_back(integer.subspan(at, static_cast<size_t>(n)));
  }
  TraceStep("XFuncLib: QuickRadical: init values");

  DigitArray rootInteger;
  DigitArray rootFraction;
  TraceStep("XFuncLib: QuickRadical: init values 2");
  // This rounds up: five fraction digits with n = 2 make three groups.
  const int32_t fractionGroups = static_cast<int32_t>((fraction.size() + static_cast<size_t>(n) - 1) / n);
  library.threads.SetStackFrameField(kFrameTotal, static_cast<int32_t>(groups.size()) + fractionGroups);

  BinomialRoot root(library, d, n, code);
  if (!root.MakeCoefficients()) return nullptr;
  std::unique_ptr<ExtNumber> remainder = ops.FromInt(0, code);
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::unique_ptr<ExtNumber> dividend = NextDividend(ops, *remainder, groups[i], code);
    // The root must hold exactly the digits found before this group, because the increases are
    // computed from it.
    if (!root.SetRoot(rootInteger)) return nullptr;
    const std::optional<int64_t> digit = ChooseBinomialDigit(library, root, *dividend, base, remainder);
    if (!digit) return nullptr;
    rootInteger.push_back(ExtDigit(*digit));
    library.threads.SetStackFrameField(kFrameProgress, static_cast<int32_t>(i));
  }
  TraceStep("XFuncLib: QuickRadical: finish calculating");
  TraceStep("XFuncLib: QuickRadical: del vars");

  // A zero remainder with no fraction digits means the root is exact, as for 144, and no fraction
  // digits are produced.
  if (!ops.IsZero(remainder.get()) || !fraction.empty()) {
    // Fraction groups of n digits from the point, the last one padded with zeros.
    DigitArray padded(fraction.begin(), fraction.end());
    // The zeros go at the end to keep place values: for a square root the fraction .5 is the group
    // 50, not 5.
    padded.resize(static_cast<size_t>(fractionGroups) * static_cast<size_t>(n), ExtDigit(0));
    const DigitArray zeros(static_cast<size_t>(n), ExtDigit(0));
    const int32_t integerGroups = static_cast<int32_t>((integer.size() + static_cast<size_t>(n) - 1) / n);
    // One fraction digit per pass, up to the precision. Radicand groups beyond it are not read,
    // and once they run out zero groups follow.
    for (int32_t i = 0; i < precision; ++i) {
      const std::span<const ExtDigit> group =
          i < fractionGroups ? std::span<const ExtDigit>(padded).subspan(static_cast<size_t>(i) * n, static_cast<size_t>(n))
                             : std::span<const ExtDigit>(zeros);
      const std::unique_ptr<ExtNumber> dividend = NextDividend(ops, *remainder, group, code);
      // The point is ignored here: 1.4 is read as 14, since moving the radicand by n digits moves
      // its root by one.
      DigitArray all = rootInteger;
      all.insert(all.end(), rootFraction.begin(), rootFraction.end());
      if (!root.SetRoot(all)) return nullptr;
      const std::optional<int64_t> digit = ChooseBinomialDigit(library, root, *dividend, base, remainder);
      if (!digit) return nullptr;
      rootFraction.push_back(ExtDigit(*digit));
      library.threads.SetStackFrameField(kFrameProgress, i + integerGroups);
    }
  }
  TraceStep("XFuncLib: QuickRadical: finish calculation 2");
  TraceStep("XFuncLib: QuickRadical: del vars 2");
  return ops.FromParts(rootInteger, rootFraction, 1, code);
}

std::unique_ptr<ExtNumber> FastRadical(XFuncLib& library, const ExtNumber* number, const ExtNumber* degree,
                                       int32_t iterations) {
  const OperationScope operation(library);
  const ExtNumber& a = RequireOperand(number);
  const ExtNumber& n = RequireOperand(degree);
  const ExtNumberOperation& ops = *library.numberOps;
  const int32_t code = a.DigitCapacity;
  library.threads.SetStackFrameField(kFrameTotal, iterations);

  // A start of at least 2 keeps the first divisor x^(n-1) away from zero.
  const int32_t start = std::max(CountFittingTerms(ops.ToInt(&a), ops.ToInt(&n)), 2);
  std::unique_ptr<ExtNumber> x = ops.FromInt(start, code);
  const std::unique_ptr<ExtNumber> one = ops.FromInt(1, code);
  const std::unique_ptr<ExtNumber> lower = library.Subtraction(&n, one.get());
  if (!lower) return nullptr;
  const int32_t divExact = operation->DivExact;
  for (int32_t i = 0; i < iterations; ++i) {
    std::unique_ptr<ExtNumber> t = library.Multiplication(lower.get(), x.get(), OpFlagNone);
    if (!t) return nullptr;
    const std::unique_ptr<ExtNumber> p = library.Exponent(x.get(), lower.get(), 0, nullptr, OpFlagNone);
    if (!p) return nullptr;
    const std::unique_ptr<ExtNumber> q = library.Divide(&a, p.get(), divExact, OpFlagNone, kDivideQuotient);
    if (!q) return nullptr;
    t = library.Summation(t.get(), q.get(), OpFlagNone);
    if (!t) return nullptr;
    t = library.Divide(t.get(), &n, divExact, OpFlagNone, kDivideQuotient);
    if (!t) return nullptr;
    // Cutting each iterate to the root's precision lets two successive values become equal, which
    // is what ends the loop early. A negative setting counts as 0 digits.
    ops.TruncateFraction(t.get(), static_cast<uint64_t>(std::max(operation->RadExact, 0)));
    library.threads.SetStackFrameField(kFrameProgress, i);
    // An iteration that changes nothing would change nothing again.
    const bool settled = ops.Compare(t.get(), x.get()) == kExtEqual;
    // The comparison has to come before this move, which leaves t empty.
    x = std::move(t);
    if (settled) break;
  }
  // If the iterations run out first, this is the last iterate; with a count of zero or less it is
  // the starting value.
  return x;
}

}  // namespace orbenta::digit_loops
