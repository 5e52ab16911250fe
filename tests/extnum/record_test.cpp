/*
 * Pins down who owns what in a number record when it is built, copied, adopted and released.
 * Assign carries over the precision settings and the exact fraction but leaves the provenance
 * behind; SetFrom and the copy constructor do the reverse. Fraction digits are a special case:
 * copies point at the same cells until one of them writes. Many checks therefore compare addresses
 * as well as layouts, and the order of writes and releases within a test matters.
 */
#include <cstring>
#include <utility>

#include "extnum/adopted_numbers.h"
#include "extnum/ext_test_support.h"
#include "script/values/script_error_reporter.h"

namespace orbenta::test {
namespace {

class Record : public LibraryTest {};

// The record stores the lengths next to the digits. Both are measured here from the same texts, so
// they cannot disagree.
std::unique_ptr<ExtFraction> Fraction(const char* numerator, const char* denominator) {
  return std::make_unique<ExtFraction>(
      ExtFraction{numerator, denominator, std::strlen(numerator), std::strlen(denominator)});
}

TEST_F(Record, NewRecordIsAPlainZero) {
  ExtNumber number;
  EXPECT_EQ(Layout(number), "~");
  EXPECT_EQ(number.mantissaType, __mantissaNone);
  EXPECT_EQ(number.DigitCapacity, kDigitCapacity10);
  EXPECT_FALSE(number.result);
  EXPECT_FALSE(number.fraction);
  EXPECT_FALSE(number.source);
  // A default record already passes the validity check and can be used without filling it in.
  EXPECT_TRUE(ops().IsValid(&number));
}

TEST_F(Record, AssignCopiesTheValueIntoSeparateStorage) {
  // The fields below get values other than their defaults, so one that Assign skips shows up as a
  // difference.
  auto source = Num("-12.50^^400", kDigitCapacity16);
  source->fraction = Fraction("3", "4");
  source->ownsFraction = 1;
  source->fixedDigits = 1;
  source->divPrecision = 5;
  source->rootPrecision = 6;
  source->logPrecision = 7;
  source->mark = 1;
  source->source = std::make_unique<ExtNumberSource>();
  auto target = Num("9");
  target->result = Num("1");
  target->Assign(source.get());
  EXPECT_EQ(Layout(target), Layout(source));
  EXPECT_EQ(target->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(target->fixedDigits, 1);
  EXPECT_EQ(target->divPrecision, 5);
  EXPECT_EQ(target->rootPrecision, 6);
  EXPECT_EQ(target->logPrecision, 7);
  // The mark and the provenance describe the source alone and are not handed on, though both are
  // set there.
  EXPECT_EQ(target->mark, 0);
  EXPECT_FALSE(target->source);
  EXPECT_TRUE(target->result);  // the target's own result stays
  ASSERT_TRUE(target->fraction);
  // The fraction and the exponent record are separate objects, so each number can delete its own.
  EXPECT_NE(target->fraction.get(), source->fraction.get());
  EXPECT_NE(target->mantissaExt.get(), source->mantissaExt.get());
  // Releasing the source leaves the target whole.
  target->Assign(std::move(source));
  // The exponent is kept in digits of the number's base: 1 * 256 + 9 * 16 + 0 = 400.
  EXPECT_EQ(Layout(target), "-12.50^^190");  // 400 in base 16
  EXPECT_EQ(target->fraction->denominator, "4");
}

TEST_F(Record, AssignFromANumberWithoutExactFractionDropsTheOldOne) {
  // a = 2 3/4; a = a + 1 must not keep the 3/4.
  auto a = Num("2");
  a->fraction = Fraction("3", "4");
  a->ownsFraction = 1;
  a->Assign(Num("3").get());
  EXPECT_EQ(Layout(a), "3");
  EXPECT_FALSE(a->fraction);
  // The flag has to be cleared together with the pointer it describes.
  EXPECT_EQ(a->ownsFraction, 0);
}

TEST_F(Record, AssignFromItselfOrFromItsOwnPartsIsSafe) {
  auto a = Num("5.5^^12");
  a->Assign(a.get());
  EXPECT_EQ(Layout(a), "5.5^^12");
  // The argument lives inside a, so its value must be secured before a's old parts are released,
  // or the copy would read freed memory.
  a->Assign(a->mantissaExt.get());  // the exponent record becomes the value
  EXPECT_EQ(Layout(a), "12");
  auto b = Num("7");
  b->result = Num("-3.25^^2");
  b->Assign(b->result.get());
  EXPECT_EQ(Layout(b), "-3.25^^2");
  // The cast names the raw pointer overload; the next line tries the owning one. Both report null
  // as a failed allocation.
  EXPECT_THROW(b->Assign(static_cast<const ExtNumber*>(nullptr)), std::bad_alloc);
  EXPECT_THROW(b->Assign(std::unique_ptr<ExtNumber>()), std::bad_alloc);
}

TEST_F(Record, CopiesShareTheFractionDigitsUntilOneIsChanged) {
  auto source = Num("-1.2345");
  // std::as_const selects the reading access. Writing through right, as right[0] = 9 does below,
  // is what gives a copy cells of its own.
  const ExtDigit* const cells = std::as_const(source->right).data();
  ExtNumber assigned;
  assigned.Assign(source.get());
  ExtNumber set;
  set.SetFrom(source.get());
  ExtNumber constructed(*source);
  auto made = ops().Copy(source.get());
  // Assign, SetFrom, the copy constructor and Copy must all end up at the same cells.
  for (const ExtNumber* copy : {&assigned, &set, &constructed, made.get()}) {
    EXPECT_EQ(std::as_const(copy->right).data(), cells);
    EXPECT_EQ(Layout(*copy), "-1.2345");
  }
  EXPECT_TRUE(source->right.Shared());
  // This copy is never changed, so it would go on sharing. It has to go before the check further
  // down that the source holds its cells alone.
  made.reset();

  // Changes in place, by the digit and by a step, reach only the changed copy.
  assigned.right[0] = 9;
  EXPECT_EQ(Layout(assigned), "-1.9345");
  auto small = Num("-0.2345");
  ExtNumber stepped(*small);
  // -0.2345 + 1 = 0.7655 rewrites every fraction digit in place, so the step must detach from
  // small first.
  stepped++;
  EXPECT_EQ(Layout(stepped), "0.7655");
  EXPECT_EQ(Layout(small), "-0.2345");
  set.right.resize(2);
  // rightL counts the digits in use apart from the cells, so code that resizes the array must set
  // it too.
  set.rightL = 2;
  EXPECT_EQ(Layout(set), "-1.23");
  constructed.right.clear();
  constructed.rightL = 0;
  EXPECT_EQ(Layout(constructed), "-1");
  EXPECT_EQ(Layout(source), "-1.2345");
  EXPECT_EQ(std::as_const(source->right).data(), cells);
  // By now the other three copies have detached one by one, and the source kept the original cells
  // throughout.
  EXPECT_FALSE(source->right.Shared());

  // Cells beyond the digits in use are not handed on: a copy holds just its
  // digits, its own, and may append.
  source->right.push_back(7);
  ExtNumber trimmed;
  trimmed.Assign(source.get());
  // Four digits are taken and the spare 7 is not. A block of another length cannot be shared,
  // hence the source stays unshared.
  EXPECT_EQ(trimmed.right.size(), 4u);
  EXPECT_FALSE(source->right.Shared());
  trimmed.right.push_back(6);
  trimmed.rightL = 5;
  EXPECT_EQ(Layout(trimmed), "-1.23456");
  EXPECT_EQ(Layout(source), "-1.2345");

  // A number adopted takes the cells it held alone, without a copy.
  auto alone = Num("0.875");
  // The address is noted before the move, because alone must not be read after it.
  const ExtDigit* const own = std::as_const(alone->right).data();
  const auto adopted = AdoptNumber(std::move(alone));
  EXPECT_EQ(std::as_const(adopted->right).data(), own);
  EXPECT_EQ(Layout(adopted), "0.875");
}

TEST_F(Record, SetFromCopiesDigitsExponentAndSharesTheProvenanceOperands) {
  auto original = Num("4.5^^3");
  original->fixedDigits = 1;
  original->divPrecision = 9;
  original->source = std::make_unique<ExtNumberSource>();
  original->source->codes = {-2, 1};
  original->source->operands.push_back(std::shared_ptr<ExtNumber>(Num("10")));
  ExtNumber copy(*original);
  EXPECT_EQ(Layout(copy), "4.5^^3");
  // Settings are not part of what SetFrom copies: they stay at 0 here, whereas Assign carries them
  // over.
  EXPECT_EQ(copy.fixedDigits, 0);
  EXPECT_EQ(copy.divPrecision, 0);
  ASSERT_TRUE(copy.source);
  EXPECT_EQ(copy.source->codes, original->source->codes);
  EXPECT_EQ(copy.source->operands[0].get(), original->source->operands[0].get());
  // Either record may go first; the shared operand lives as long as one holds it.
  original.reset();
  EXPECT_EQ(Layout(*copy.source->operands[0]), "10");
  // SetFrom answers null with false and keeps the old value, where Assign throws.
  EXPECT_FALSE(copy.SetFrom(nullptr));
  EXPECT_EQ(Layout(copy), "4.5^^3");
}

TEST_F(Record, ProvenanceAssignmentReleasesTheOldOperands) {
  ExtNumberSource target;
  std::weak_ptr<ExtNumber> old;
  {
    // Once this scope closes, target holds the last reference, so the weak pointer expires exactly
    // when the assignment lets the operand go.
    auto operand = std::shared_ptr<ExtNumber>(Num("1"));
    old = operand;
    target.operands.push_back(operand);
  }
  ExtNumberSource other;
  other.value = 3;
  other.operands.push_back(std::shared_ptr<ExtNumber>(Num("2")));
  target = other;
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(target.value, 3);
  EXPECT_EQ(target.operands[0].get(), other.operands[0].get());
}

TEST_F(Record, SetPartsAndNegated) {
  ExtNumber number;
  const ExtDigit integer[] = {1, 2};
  const ExtDigit fraction[] = {5};
  // Digits are passed with the highest place first: {1, 2} and {5} with sign -1 make -12.5.
  EXPECT_TRUE(number.SetParts(integer, fraction, -1, kDigitCapacity16));
  EXPECT_EQ(Layout(number), "-12.5");
  EXPECT_EQ(number.DigitCapacity, kDigitCapacity16);
  EXPECT_THROW(number.SetParts(integer, {}, 1, kDigitCapacityNoBase), DigitBaseError);
  // The base is checked before anything is stored, so a refused call leaves the earlier value in
  // place.
  EXPECT_EQ(Layout(number), "-12.5");

  auto five = Num("5");
  EXPECT_EQ(Layout(five->Negated()), "-5");
  EXPECT_EQ(Layout(five), "5");
  EXPECT_EQ(Layout(Num("~")->Negated()), "~");
}

TEST_F(Record, DigitsInRangeFollowsTheBase) {
  struct Case {
    int64_t digit;
    int32_t base;
    bool inRange;
  };
  const Case cases[] = {
      {15, kDigitCapacity16, true},   {16, kDigitCapacity16, false},
      {-1, kDigitCapacity16, false},  {9, kDigitCapacity10, true},
      {65535, kDigitCapacity65536, true}, {0, kDigitCapacityNoBase, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    ExtNumber number;
    number.DigitCapacity = c.base;
    // The digit under test goes into both parts, so DigitsInRange must judge it the same way for
    // either argument.
    number.MutableLeft() = {1, c.digit};
    number.SetLeftL(2);
    number.right = {c.digit};
    number.rightL = 1;
    EXPECT_EQ(number.DigitsInRange(false), c.inRange);
    EXPECT_EQ(number.DigitsInRange(true), c.inRange);
    EXPECT_EQ(number.CheckParts(true), c.inRange);
    // Without the range check CheckParts looks at the counts against the cells, so even a 16 in
    // base 16 passes.
    EXPECT_TRUE(number.CheckParts(false));
  }
  ExtNumber empty;
  EXPECT_TRUE(empty.DigitsInRange(false));
  empty.MutableLeft() = {1};  // cells but a count of 0
  EXPECT_FALSE(empty.CheckParts(false));
}

TEST_F(Record, DestructionReleasesEverythingItOwns) {
  // Run under the sanitizer build: nothing may leak, out-of-range digits included.
  auto number = Num("1[99].5^^7");
  number->result = Num("2");
  number->fraction = Fraction("1", "3");
  number->ownsFraction = 1;
  number->source = std::make_unique<ExtNumberSource>();
  number->source->operands.push_back(std::shared_ptr<ExtNumber>(Num("3")));
  std::unique_ptr<ExtNumber> released = std::move(number);
  ReleaseExtNumber(released);
  EXPECT_FALSE(released);
}

TEST_F(Record, RecordsAndDigitArraysAreModelAllocations) {
  const AllocationStatistics before = CXAllocator::Statistics();
  {
    // The record, the block that its copies would share and its digit array.
    auto number = ops().FromInt(12345, kDigitCapacity10);
    // The counters keep running from earlier work, so differences are compared and not totals.
    EXPECT_EQ(CXAllocator::Statistics().allocations - before.allocations, 3);
  }
  const AllocationStatistics after = CXAllocator::Statistics();
  EXPECT_EQ(after.releases - before.releases, 3);
}

TEST_F(Record, GetMantissaReadsOnlyTheLiveExponent) {
  auto number = Num("5");
  number->mantissa = 9;  // stale: kind 1 has no exponent
  EXPECT_EQ(number->GetMantissa(), 0);
  EXPECT_EQ(Num("5^-3")->GetMantissa(), -3);
  EXPECT_EQ(Num("5^^-400")->GetMantissa(), -400);
  // An extreme exponent that does not fit 32 bits is clamped to the largest int.
  EXPECT_EQ(Num("5^^99999999999")->GetMantissa(), INT32_MAX);
}

TEST_F(Record, SetErrorCodeReachesTheApplicationReporter) {
  EXPECT_EQ(ops().SetErrorCode(8), 0);
  EXPECT_EQ(ApplicationErrorReporter().CurrentErrorCode(), 8);
  // The reporter is shared by the whole application, so the code is cleared for the tests that
  // follow.
  ops().SetErrorCode(0);
}

}  // namespace
}  // namespace orbenta::test
