/*
 * Pins down how an XVariable copies, shares and converts what it holds. The cases build values
 * with helpers such as IntValue and TextValue or set the members by hand, pass them through
 * operator= and read the target back. On assignment numbers are duplicated, texts are shared until
 * one side changes, object references are shared, and formulas are cloned by the installed formula
 * engine. The later cases turn values into numbers along two paths with different rules: ToNumber
 * takes the number a text begins with and falls back to 0, while ExtNumberOperation throws on a
 * text that is not wholly a number. The stop flag, the error code and the formula engine lie
 * outside the values, so the cases set and restore them around the calls under test.
 */
#include "script/values/xvariable.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <new>
#include <string>

#include "extnum/ext_number_operation.h"
#include "script/values/values_test_support.h"

namespace orbenta::test {
namespace {

class ValueRecord : public ValuesTest {};

TEST_F(ValueRecord, ANewValueIsANumberWithoutANumber) {
  XVariable value;
  EXPECT_EQ(value.kind, kValueNumber);
  EXPECT_EQ(value.number, nullptr);
  EXPECT_FALSE(value.text.has_value());
  EXPECT_EQ(value.tokenPosition, 0);
  EXPECT_EQ(value.refKind, kRefNone);
  EXPECT_EQ(value.noNumber, 0);
  // A missing number is reported by the result alone and the string stays as it was, so a caller
  // has to test the result before using the string.
  std::string slot = "untouched";
  EXPECT_FALSE(value.GetValue(slot));
  EXPECT_EQ(slot, "untouched");

  XVariable target;
  target = 7;
  target = value;  // a source without a number leaves the target's number
  EXPECT_EQ(TextOf(target), "7");
}

TEST_F(ValueRecord, AssignmentCopiesNumbersAndTextsIntoOwnStorage) {
  auto source = IntValue(42);
  source->name = "x";
  source->tokenPosition = 3;
  XVariable target;
  target = *source;
  ASSERT_NE(target.number, nullptr);
  // Equal text at a different address shows that the number was duplicated: both records own
  // theirs, so changing or destroying the source cannot reach the target.
  EXPECT_NE(target.number.get(), source->number.get());
  EXPECT_EQ(TextOf(target), "42");
  EXPECT_EQ(target.name, "x");
  EXPECT_EQ(target.tokenPosition, 3);

  auto text = TextValue("abc");
  target = *text;
  EXPECT_EQ(target.kind, kValueText);
  EXPECT_EQ(target.text, "abc");
  // The number it held stays owned by it.
  ASSERT_NE(target.number, nullptr);
  // The 42 left behind is stale, as kind now says text. Code must look at kind before it reads
  // number; a non-null pointer alone proves nothing.
  EXPECT_EQ(target.number->iNumber, 42);
  EXPECT_EQ(target.name, "x");  // a source without a name keeps the target's
}

// Copies of a text share it; whichever changes gets a text of its own first.
TEST_F(ValueRecord, CopiesShareATextUntilOneOfThemChangesIt) {
  auto source = TextValue("abc");
  XVariable copy;
  copy = *source;
  ASSERT_TRUE(copy.text);
  // The addresses of the string objects are compared, not their characters: after the assignment
  // both records hold the very same string.
  EXPECT_EQ(&*copy.text, &*source->text);
  EXPECT_TRUE(copy.text.Shared());

  copy += "d";
  EXPECT_EQ(copy.text, "abcd");
  EXPECT_EQ(source->text, "abc");
  // After the split both records are sole holders, so Shared() turns false on the source as well,
  // although nothing was written to it.
  EXPECT_FALSE(source->text.Shared());
  EXPECT_FALSE(copy.text.Shared());

  // A text held alone is changed in place and handed over without a copy.
  const std::string* before = &*copy.text;
  copy += "e";
  EXPECT_EQ(&*copy.text, before);
  copy.text.Mutable().reserve(1000);  // beyond the short-text buffer, which a move copies
  // The address is taken after the reserve, since growing the buffer may move the characters. Take
  // must then hand over this same buffer.
  const char* characters = copy.text->data();
  const std::string taken = copy.text.Take();
  EXPECT_EQ(taken, "abcde");
  EXPECT_EQ(taken.data(), characters);
  EXPECT_FALSE(copy.text);

  // A shared text handed over is copied: the other sharer keeps it.
  copy = *source;
  const std::string copied = copy.text.Take();
  EXPECT_EQ(copied, "abc");
  EXPECT_NE(copied.data(), source->text->data());
  EXPECT_EQ(source->text, "abc");

  // A number joined to a shared text leaves the sharer alone too.
  copy = *source;
  auto seven = IntValue(7);
  copy += *seven;
  EXPECT_EQ(copy.text, "abc7");
  EXPECT_EQ(source->text, "abc");
}

TEST_F(ValueRecord, AssigningATextWithoutTextIsAnError) {
  XVariable source;
  // Setting kind by hand makes a record that claims a text but holds none. Assigning from it
  // throws std::bad_alloc instead of passing on an empty text.
  source.kind = kValueText;
  XVariable target;
  EXPECT_THROW(target = source, std::bad_alloc);
}

TEST_F(ValueRecord, TheAliasWinsOverTheSourceName) {
  auto source = IntValue(1);
  source->name = "argument";
  XVariable target;
  // With nameRef set the target takes its name from there. Without it the source's name is copied,
  // as with "x" in the assignment case above.
  target.nameRef = "parameter";
  target = *source;
  EXPECT_EQ(target.name, "parameter");
}

TEST_F(ValueRecord, AMarkedSourceLosesItsNumberAndGivesNone) {
  auto source = IntValue(5);
  // The mark makes the assignment act on its right-hand side too: the source's 5 is dropped, and
  // the target keeps its 9.
  source->noNumber = 1;
  XVariable target;
  target = 9;
  target = *source;
  EXPECT_EQ(source->number, nullptr);
  EXPECT_EQ(TextOf(target), "9");
}

TEST_F(ValueRecord, AssignmentToItselfChangesNothing) {
  auto value = TextValue("same");
  *value = *value;
  EXPECT_EQ(value->text, "same");
}

TEST_F(ValueRecord, StoppedRunsAssignNothingAndGiveNoText) {
  auto source = IntValue(5);
  XVariable target;
  target = 1;
  // While the stop flag is set, operator= leaves the target at 1 and GetValue returns false. The
  // flag belongs to neither value, so it is cleared again before the results are read.
  SetStopped(true);
  target = *source;
  std::string slot = "untouched";
  EXPECT_FALSE(source->GetValue(slot));
  SetStopped(false);
  EXPECT_EQ(TextOf(target), "1");
  EXPECT_EQ(slot, "untouched");
}

TEST_F(ValueRecord, SharedReferencesOutliveTheValueThatMadeThem) {
  auto matrix = std::make_shared<VariableArray>();
  // The weak pointer watches the matrix without keeping it alive. The move below gives the test's
  // own share away, so from then on expired() tells whether a value still holds the matrix.
  std::weak_ptr<VariableArray> watch = matrix;
  auto first = std::make_unique<XVariable>();
  first->SetReference(kRefMatrix, std::move(matrix));
  XVariable second;
  second = *first;
  EXPECT_EQ(second.Matrix(), first->Matrix());
  first.reset();  // the maker goes: the copy keeps the matrix alive
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(second.Matrix().get(), watch.lock().get());
  second = 3;  // a number value no longer reads the reference
  EXPECT_EQ(second.Matrix(), nullptr);
}

TEST_F(ValueRecord, HandlesAreOpaqueNumbers) {
  XVariable window;
  window.SetHandle(kRefWindow, 77);
  EXPECT_EQ(window.Handle(kRefWindow), 77u);
  // A handle is given out under the kind it was stored with; asked for as another kind it yields
  // nothing.
  EXPECT_EQ(window.Handle(kRefGraphWindow), std::nullopt);
  XVariable copy;
  copy = window;
  EXPECT_EQ(copy.Handle(kRefWindow), 77u);
  XVariable point;
  // This reference holds an object instead of a handle, so Handle yields nothing even for the
  // matching kind.
  point.SetReference(kRefPoint, std::make_shared<int>(1));
  EXPECT_EQ(point.Handle(kRefPoint), std::nullopt);
}

TEST_F(ValueRecord, GetReferenceFillsTheSlotOnlyForReferences) {
  int object = 0;
  // The slot starts with a real address, so that a null written by the number or the text would
  // show.
  void* slot = &object;
  IntValue(3)->GetReference(slot);
  TextValue("t")->GetReference(slot);
  EXPECT_EQ(slot, &object);
  auto matrix = std::make_shared<VariableArray>();
  XVariable reference;
  reference.SetReference(kRefMatrix, matrix);
  reference.GetReference(slot);
  // The slot receives a bare pointer without a share in the matrix; it is valid only while some
  // shared owner lives.
  EXPECT_EQ(slot, matrix.get());
}

TEST_F(ValueRecord, FormulaReferencesAreCopiedDeeplyAndReleased) {
  ScopedTextFormulas formulas;
  {
    // The inner scope destroys both values before the counts are compared, so the original formula
    // and its clone must both have been released by then.
    XVariable original;
    original.SetFormula(formulas.Formula("x + 1"));
    XVariable copy;
    copy = original;
    ASSERT_NE(copy.Formula(), nullptr);
    EXPECT_NE(copy.Formula(), original.Formula());
    EXPECT_EQ(ScopedTextFormulas::Text(copy.Formula()), "x + 1");
    void* slot = nullptr;
    copy.GetReference(slot);
    EXPECT_EQ(slot, copy.Formula());
  }
  EXPECT_EQ(formulas.algebra.made, formulas.algebra.deleted);
}

TEST_F(ValueRecord, FormulasNeedTheExpressionEngine) {
  XVariable original;
  {
    ScopedTextFormulas formulas;
    original.SetFormula(formulas.Formula("x"));
    // Copying a formula means cloning it through the engine. With none installed the assignment
    // throws; it does not fall back to sharing the pointer.
    SetFormulaAlgebra(nullptr);
    XVariable copy;
    EXPECT_THROW(copy = original, FormulaAlgebraMissing);
    SetFormulaAlgebra(&formulas.algebra);
    // The value outlives the engine's scope, so its formula is dropped here, while the engine is
    // installed again.
    original.formula.reset();
  }
}

TEST_F(ValueRecord, EnsureNumberGivesOnlyNumberValuesAZero) {
  XVariable empty;
  empty.EnsureNumber();
  ASSERT_NE(empty.number, nullptr);
  EXPECT_EQ(TextOf(empty), "0");
  auto text = TextValue("t");
  text->EnsureNumber();
  EXPECT_EQ(text->number, nullptr);
}

TEST_F(ValueRecord, GetValueGivesTextsAndNumberTexts) {
  EXPECT_EQ(TextOf(*TextValue("hello")), "hello");
  EXPECT_EQ(TextOf(*IntValue(-12)), "-12");
  EXPECT_EQ(TextOf(*DoubleValue(2.5)), "2.5");
  XVariable reference;
  reference.SetReference(kRefFile, std::make_shared<int>(0));
  EXPECT_EQ(TextOf(reference), "<none>");
}

// ---- Conversion of texts to numbers ----------------------------------------------------

struct ToNumberCase {
  const char* text;
  XNumberType kind;
  const char* value;  // the number's text
};

// The limit for an integer is five characters, sign included: "-1234" has five and stays an int,
// "-12345" has six and becomes an extreme number. Five digits after the point still give a double
// ("3.14159"), six do not ("3.141592"). An exponent is worked out first, so "1e3" counts as 1000
// and "1e-7" as a number with seven fraction digits.
TEST_F(ValueRecord, ToNumberReadsTheNumberAndChoosesTheKindByLength) {
  // Reading skips leading blanks and stops at the first character that does not fit: "1.2.3" gives
  // 1.2 and "  42abc" gives 42. A text without any digit gives the int 0, not an error.
  const ToNumberCase cases[] = {
      {"12345", __xnIntNumber, "12345"},
      {"99999", __xnIntNumber, "99999"},
      {"100000", __xnExtNumber, "100000"},
      {"123456", __xnExtNumber, "123456"},
      {"-12345", __xnExtNumber, "-12345"},
      {"-1234", __xnIntNumber, "-1234"},
      {"1.5", __xnDoubleNumber, "1.5"},
      {"12345.12345", __xnDoubleNumber, "12345.12345"},
      {"3.14159", __xnDoubleNumber, "3.14159"},
      {"3.141592", __xnExtNumber, "3.141592"},
      {"1.123456", __xnExtNumber, "1.123456"},
      {"1.2.3", __xnDoubleNumber, "1.2"},
      {".5", __xnDoubleNumber, "0.5"},
      {"-.25", __xnDoubleNumber, "-0.25"},
      {"1e10", __xnExtNumber, "10000000000"},
      {"1e3", __xnIntNumber, "1000"},
      {"2.5E-1", __xnDoubleNumber, "0.25"},
      {"1e-7", __xnExtNumber, "0.0000001"},
      {"  42abc", __xnIntNumber, "42"},
      {"7.", __xnIntNumber, "7"},
      {"abc", __xnIntNumber, "0"},
      {"", __xnIntNumber, "0"},
      {"-", __xnIntNumber, "0"},
  };
  for (const ToNumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    XNumber number;
    TextValue(c.text)->ToNumber(number);
    // A wrong kind ends the test, because the switch reads the member that belongs to the kind;
    // the cases after it are then not run.
    ASSERT_EQ(number.kind, c.kind);
    switch (number.kind) {
      case __xnIntNumber:
        EXPECT_EQ(std::to_string(number.iNumber), c.value);
        break;
      case __xnDoubleNumber: {
        const std::string_view expected(c.value);
        double value = 0.0;
        // from_chars gives the double nearest to the decimal text whatever the locale, so the
        // comparison can be exact and needs no tolerance.
        std::from_chars(expected.data(), expected.data() + expected.size(), value);
        EXPECT_EQ(number.fNumber, value);
        break;
      }
      default:
        ASSERT_NE(number.xtNumber, nullptr);
        EXPECT_EQ(library_.numberOps->ToText(number.xtNumber.get()), c.value);
        break;
    }
  }
}

TEST_F(ValueRecord, ToNumberOfAnIntTextReplacesAnyEarlierValue) {
  // Starting from a double catches a conversion that writes iNumber but leaves kind as it was.
  XNumber number = DoubleOf(9.75);
  TextValue("12")->ToNumber(number);
  EXPECT_EQ(number.kind, __xnIntNumber);
  EXPECT_EQ(number.iNumber, 12);
}

TEST_F(ValueRecord, ToNumberCopiesNumbersAndLeavesReferencesAlone) {
  XNumber number;
  DoubleValue(0.5)->ToNumber(number);
  EXPECT_EQ(number.kind, __xnDoubleNumber);
  EXPECT_EQ(number.fNumber, 0.5);

  XVariable empty;
  XNumber zero = DoubleOf(3.0);
  empty.ToNumber(zero);  // the empty value gets a zero first, which is copied
  EXPECT_EQ(zero.kind, __xnIntNumber);
  EXPECT_EQ(zero.iNumber, 0);

  XVariable reference;
  reference.SetReference(kRefPoint, std::make_shared<int>(0));
  // A reference has no number to give, so the caller's 1.25 stays. That differs from a text
  // without digits, which writes a 0.
  XNumber untouched = DoubleOf(1.25);
  reference.ToNumber(untouched);
  EXPECT_EQ(untouched.fNumber, 1.25);
}

// ---- Extreme numbers and doubles of values ------------------------------------------------

TEST_F(ValueRecord, ExtremeNumbersAndDoublesOfValues) {
  const ExtNumberOperation& operations = *library_.numberOps;
  const auto fromDouble = operations.FromVariable(DoubleValue(2.5).get());
  ASSERT_NE(fromDouble, nullptr);
  EXPECT_EQ(operations.ToText(fromDouble.get()), "2.5");
  const auto fromText = operations.FromVariable(TextValue("-123.25").get());
  ASSERT_NE(fromText, nullptr);
  EXPECT_EQ(operations.ToText(fromText.get()), "-123.25");

  EXPECT_EQ(operations.VariableToDouble(IntValue(-7).get()), -7.0);
  // Blanks on both sides are allowed: " 1.5e2\t" is 1.5 times 100 = 150. With "xyz" behind it the
  // text is refused below, where ToNumber would keep the leading number.
  EXPECT_EQ(operations.VariableToDouble(TextValue(" 1.5e2\t").get()), 150.0);
  // A text that is not wholly a number is refused, as one too large to read is.
  EXPECT_THROW(operations.VariableToDouble(TextValue(" 1.5e2xyz").get()), NumberTextError);
  EXPECT_THROW(operations.VariableToDouble(TextValue("none").get()), NumberTextError);
  // A sign without digits is refused here, while ToNumber reads "-" as 0.
  EXPECT_THROW(operations.FromVariable(TextValue(" -").get()), NumberTextError);
  const auto blanks = operations.FromVariable(TextValue(" \t12").get());
  ASSERT_NE(blanks, nullptr);
  EXPECT_EQ(operations.ToText(blanks.get()), "12");
  // A magnitude beyond the range of a double does not throw here: 1e400 lies above the largest
  // double, about 1.8e308, and becomes infinity, while 1e-400 is too small and becomes 0.
  EXPECT_TRUE(std::isinf(operations.VariableToDouble(TextValue("1e400").get())));
  EXPECT_EQ(operations.VariableToDouble(TextValue("1e-400").get()), 0.0);
}

TEST_F(ValueRecord, ReferencesAreNeitherExtremeNumbersNorDoubles) {
  const ExtNumberOperation& operations = *library_.numberOps;
  XVariable reference;
  reference.SetReference(kRefFile, std::make_shared<int>(0));
  // The error code outlasts a call, so it is set to 0 before both conversions; the 8 read
  // afterwards must then come from the conversion just made.
  ApplicationErrorReporter().SetErrorCode(0);
  EXPECT_EQ(operations.FromVariable(&reference), nullptr);
  EXPECT_EQ(ApplicationErrorReporter().CurrentErrorCode(), 8);
  ApplicationErrorReporter().SetErrorCode(0);
  EXPECT_EQ(operations.VariableToDouble(&reference), 0.0);
  EXPECT_EQ(ApplicationErrorReporter().CurrentErrorCode(), 8);
  // A null pointer is not handled like a reference: it throws, where the reference gave a null
  // result and an error code.
  EXPECT_THROW(operations.FromVariable(nullptr), std::bad_alloc);
}

}  // namespace
}  // namespace orbenta::test
