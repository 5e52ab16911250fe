// A generated differential test of digits (tools/gen_expression_forms.py):
// random expressions written inline, fully bracketed, with the operands of +
// and * swapped, through variables, inside a loop (its later runs) and
// inside a user function must print the same kind and text, on both
// evaluations; where the result is an extreme number, every digit it
// prints must be a digit of its exact value, cut toward zero. Small programs
// (series, products and quotients in loops, recurrences, functions that
// accumulate) must print only digits of their exact values, and at least as
// many as they ask less a few.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "platform/folders.h"
#include "settings/app_context.h"
#include "settings/library_constants.h"
#include "support/reference_evaluation.h"
#include "support/scoped_option.h"

namespace orbenta {
namespace {

struct GeneratedCase {
  bool program;
  const char* text;  // the expression inline, or the program
  const char* bracketed;
  const char* swapped;
  const char* chained;
  char kind;           // 'I' integer, 'D' double, 'E' extreme number, 'X' not valued
  const char* exact;   // the exact value, cut after its last digit written
  bool ends;           // the exact value has no digit beyond those written
  int fewestDigits;    // a program's fewest fraction digits printed
};

#define EXPRESSION(text, bracketed, swapped, chained, kind, exact, ends) \
  GeneratedCase{false, text, bracketed, swapped, chained, kind, exact, ends, 0}
#define PROGRAM(text, exact, ends, fewest) GeneratedCase{true, text, nullptr, nullptr, nullptr, 'E', exact, ends, fewest}

const GeneratedCase kCases[] = {
#include "expression_form_cases.inc"
};

#undef EXPRESSION
#undef PROGRAM

// The digits of a value by their place: the digit at place p is the one of
// base^p.
struct PlacedDigits {
  bool negative = false;
  std::string digits;  // the most significant first
  long top = 0;        // the place of the first digit

  // The digit at a place; none beyond the digits.
  std::optional<char> At(long place) const {
    const long index = top - place;
    if (index < 0) return '0';
    if (index >= static_cast<long>(digits.size())) return std::nullopt;
    return digits[static_cast<size_t>(index)];
  }
  long Bottom() const { return top - static_cast<long>(digits.size()) + 1; }
};

// A printed number ("-12.5", "0.123E-45", "1.5E+7"), or none.
std::optional<PlacedDigits> ReadPrinted(std::string_view text) {
  PlacedDigits value;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    value.negative = true;
    ++i;
  }
  long integerDigits = 0;
  bool point = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.' && !point) {
      point = true;
    } else if (text[i] >= '0' && text[i] <= '9') {
      value.digits += text[i];
      if (!point) ++integerDigits;
    } else {
      return std::nullopt;
    }
  }
  long exponent = 0;
  if (i < text.size()) {
    const std::string rest(text.substr(i + 1));
    if (rest.empty()) return std::nullopt;
    exponent = std::stol(rest);
  }
  if (value.digits.empty()) return std::nullopt;
  value.top = integerDigits - 1 + exponent;
  return value;
}

// Every printed digit is the exact value's digit at its place; the count of
// fraction digits printed.
testing::AssertionResult DigitsOfExactValue(const std::string& printed, const GeneratedCase& c,
                                            long& fractionDigits) {
  const std::optional<PlacedDigits> shown = ReadPrinted(printed);
  const std::optional<PlacedDigits> exact = ReadPrinted(c.exact);
  if (!shown || !exact) return testing::AssertionFailure() << "unreadable: " << printed;
  fractionDigits = -shown->Bottom();
  bool zero = true;
  for (long place = shown->top; place >= shown->Bottom(); --place) {
    const char digit = *shown->At(place);
    if (digit != '0') zero = false;
    const std::optional<char> wanted = exact->At(place);
    if (!wanted && !c.ends) return testing::AssertionFailure() << "the exact value is written too short for " << printed;
    if (digit != wanted.value_or('0')) {
      return testing::AssertionFailure() << printed << " differs at place " << place << " from the exact value "
                                         << std::string(c.exact).substr(0, 120);
    }
  }
  if (!zero && shown->negative != exact->negative) return testing::AssertionFailure() << "the sign of " << printed;
  return testing::AssertionSuccess();
}

const char* KindCode(char kind) { return kind == 'I' ? "0" : kind == 'D' ? "1" : "3"; }

class ExpressionForms : public test::InterpreterTest {
 protected:
  ExpressionForms() : previousCaller_(FunctionCallerInstance()) {
    InstallFunctionDispatcher();
  }
  ~ExpressionForms() override {
    SetFunctionCaller(previousCaller_);
  }

  // The report lines of a run in one evaluation, without the warnings.
  std::vector<std::string> Run(const std::string& script, test::Evaluation mode) {
    test::UseEvaluation(mode);
    script_.EndRun();
    ApplicationErrorReporter().ClearErrorRecords();
    const size_t before = Report().size();
    EXPECT_TRUE(script_.Open(script));
    EXPECT_TRUE(script_.Start(nullptr));
    std::vector<std::string> lines;
    const std::vector<std::string> report = Report();
    for (size_t i = before; i < report.size(); ++i) {
      if (report[i].rfind("Warning in line", 0) != 0) lines.push_back(report[i]);
    }
    return lines;
  }

 private:
  FunctionCaller* previousCaller_;
  // The evaluation in use before the test comes back at its end.
  const test::ScopedEvaluation evaluation_{test::CurrentEvaluation()};
  test::ScopedOption<bool> extreme_{App().options.EnableExtNumber, true};
  test::ScopedOption<int32_t> division_{App().options.DivExact, 50};
  test::ScopedOption<int32_t> shown_{App().options.OutputDigitExact, 50};
  test::ScopedOption<int32_t> exponents_{App().options.mantissaType, 1};
  test::ScopedOption<int32_t> cuts_{App().options.DelMoreExist, 0};
};

constexpr size_t kCasesPerScript = 100;
const char* const kForms[] = {"inline", "bracketed", "swapped", "chained", "loop", "function"};

// The generated expressions (the cases that are no programs), in order.
const std::vector<const GeneratedCase*>& GeneratedExpressions() {
  static const std::vector<const GeneratedCase*> expressions = [] {
    std::vector<const GeneratedCase*> found;
    for (const GeneratedCase& c : kCases) {
      if (!c.program) found.push_back(&c);
    }
    return found;
  }();
  return expressions;
}

// One script of kCasesPerScript expressions a test, so the test shards share them out.
class ExpressionFormScripts : public ExpressionForms, public ::testing::WithParamInterface<size_t> {};

TEST_P(ExpressionFormScripts, EveryFormPrintsTheSameDigitsOfTheExactValueInEveryEvaluation) {
  const std::vector<const GeneratedCase*>& expressions = GeneratedExpressions();
  const size_t first = GetParam() * kCasesPerScript;
  const size_t end = std::min(expressions.size(), first + kCasesPerScript);
  ASSERT_LT(first, end);
  std::string script;
  for (size_t i = first; i < end; ++i) {
    script += "function f" + std::to_string(i) + "() { return " + expressions[i]->text + "; }\n";
  }
  for (size_t i = first; i < end; ++i) {
    const GeneratedCase& c = *expressions[i];
    const std::string statements[] = {
        std::string("r = ") + c.text + ";",
        std::string("r = ") + c.bracketed + ";",
        std::string("r = ") + c.swapped + ";",
        std::string(c.chained),
        std::string("for (i = 0; i < 3; i++) { r = ") + c.text + "; }",
        "r = f" + std::to_string(i) + "();",
    };
    for (size_t form = 0; form < std::size(kForms); ++form) {
      script += statements[form] + "\nprint(\"#" + std::to_string(i) + "\", gettype(r), r);\n";
    }
  }
  const std::vector<std::string> compiled = Run(script, test::Evaluation::kCompiled);
  const std::vector<std::string> reference = Run(script, test::Evaluation::kReference);
  EXPECT_EQ(compiled, reference) << "the evaluations differ in cases " << first << " to " << end - 1;
  ASSERT_EQ(compiled.size(), (end - first) * std::size(kForms));
  for (size_t i = first; i < end; ++i) {
    const GeneratedCase& c = *expressions[i];
    const size_t at = (i - first) * std::size(kForms);
    const std::string& line = compiled[at];
    for (size_t form = 1; form < std::size(kForms); ++form) {
      EXPECT_EQ(compiled[at + form], line) << kForms[form] << " form of " << c.text;
    }
    if (c.kind == 'X') continue;
    // "#i kind value "
    const std::string head = "#" + std::to_string(i) + " " + KindCode(c.kind) + " ";
    ASSERT_EQ(line.rfind(head, 0), 0u) << line << " for " << c.text;
    if (c.kind == 'D') continue;
    const std::string value = line.substr(head.size(), line.find(' ', head.size()) - head.size());
    long fractionDigits = 0;
    EXPECT_TRUE(DigitsOfExactValue(value, c, fractionDigits)) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ExpressionFormScripts,
                         ::testing::Range<size_t>(0, (GeneratedExpressions().size() + kCasesPerScript - 1) /
                                                         kCasesPerScript));

// The digits checked above are mostly extreme numbers', not machine numbers' or errors'.
TEST(GeneratedExpressionCases, MostAreExtremeNumbers) {
  const std::vector<const GeneratedCase*>& expressions = GeneratedExpressions();
  const size_t extreme = static_cast<size_t>(std::count_if(
      expressions.begin(), expressions.end(), [](const GeneratedCase* c) { return c->kind != 'X' && c->kind != 'D'; }));
  EXPECT_GT(extreme, expressions.size() / 2);
}

TEST_F(ExpressionForms, ProgramsPrintOnlyDigitsOfTheirExactValuesAndEnoughOfThem) {
  for (const GeneratedCase& c : kCases) {
    if (!c.program) continue;
    const std::vector<std::string> compiled = Run(c.text, test::Evaluation::kCompiled);
    const std::vector<std::string> reference = Run(c.text, test::Evaluation::kReference);
    EXPECT_EQ(compiled, reference) << c.text;
    ASSERT_EQ(compiled.size(), 1u) << c.text;
    const std::string value = compiled[0].substr(0, compiled[0].find(' '));
    long fractionDigits = 0;
    EXPECT_TRUE(DigitsOfExactValue(value, c, fractionDigits)) << c.text;
    EXPECT_GE(fractionDigits, c.fewestDigits) << c.text;
  }
}

// A product or difference of a cut quotient shows only the digits its bound
// leaves certain; a double converted into digits shows only its own.
TEST_F(ExpressionForms, ResultsOfCutQuotientsShowOnlyTheirCertainDigits) {
  const std::vector<std::string> lines = Run(
      "x = setexact(2, 30, 30, 30);\n"
      "print(x * toextnumber(3) / 7);\n"
      "y = x * toextnumber(3); print(y / 7);\n"
      "print(toextnumber(3) * x / 7);\n"
      "print(setexact(toextnumber(\"123\"), 10, 0, 0) * toextnumber(\"45\") / toextnumber(\"7\"));\n"
      "print(toextnumber(\"45\") * setexact(toextnumber(\"123\"), 10, 0, 0) / toextnumber(\"7\"));\n"
      "print(71 - 26 / toextnumber(\"8.41\"));\n"
      "print(toextnumber(0.1));\n",
      test::Evaluation::kCompiled);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0.8571428571428571428571428571428571428571428571428 ",
                       "0.857142857142857142857142857142 ",
                       "0.85714285714285714285714285714 ",
                       "790.71428571428571428571428571428571428571428571428 ",
                       "790.71428571 ",
                       "67.9084423305588585017835909631391200951248513674197 ",
                       "0.100000000000000005551115123125782702118 ",
                   }));
}

// A root cut to its digits carries its cut: what is computed from it shows
// only digits of the exact value (the exact values from mpmath at 120 digits,
// cut after 70), and the root itself all its digits.
TEST_F(ExpressionForms, CutRootsShowOnlyCertainDigitsInWhatIsComputedFromThem) {
  const test::ScopedOption<int32_t> roots{App().options.RadExact, 50};
  const std::vector<std::string> lines = Run(
      "r = rad(toextnumber(2), 2);\n"
      "print(r);\n"
      "print(r * 7);\n"
      "print(r / -3 * 1000);\n",
      test::Evaluation::kCompiled);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1.41421356237309504880168872420969807856967187537694 ");
  const char* const exact[] = {
      "9.8994949366116653416118210694678865499877031276386365122367581659351273",
      "-471.4045207910316829338962414032326928565572917923160243922265793302441594",
  };
  for (size_t i = 0; i < std::size(exact); ++i) {
    const std::string value = lines[i + 1].substr(0, lines[i + 1].find(' '));
    const GeneratedCase c{true, "", nullptr, nullptr, nullptr, 'E', exact[i], false, 0};
    long fractionDigits = 0;
    EXPECT_TRUE(DigitsOfExactValue(value, c, fractionDigits));
    EXPECT_GE(fractionDigits, 45) << value;
  }
}

// Powers, roots, logarithms and functions of a number with a bound show only
// digits of their exact values: the operands' bounds travel through them.
// x's true value is 1/3; the exact values were computed with Python's mpmath
// at 320 digits (those decimal has, ln, exp, sqrt and powers, agreed with
// it) and cut toward zero after 70 fraction digits.
TEST_F(ExpressionForms, PowersAndFunctionsOfBoundedNumbersShowOnlyDigitsOfTheirExactValues) {
  struct BoundedCase {
    const char* expression;
    const char* exact;
  };
  const BoundedCase plain[] = {
      {"x ^ 2", "0.1111111111111111111111111111111111111111111111111111111111111111111111"},
      {"x ^ 3", "0.0370370370370370370370370370370370370370370370370370370370370370370370"},
      {"(x * 7) ^ -2", "0.1836734693877551020408163265306122448979591836734693877551020408163265"},
      {"(-x) ^ 3", "-0.0370370370370370370370370370370370370370370370370370370370370370370370"},
      {"x ^ 0.5", "0.5773502691896257645091487805019574556476017512701268760186023264839776"},
      {"x ^ toextnumber(\"2.5\")", "0.0641500299099584182787943089446619395164001945855696528909558140537752"},
      {"toextnumber(2) ^ x", "1.2599210498948731647672106072782283505702514647015079800819751121552996"},
      {"toextnumber(\"1.5\") ^ (x * 7)", "2.5756070457449967025680949768642732700607905717728449122228673916477671"},
      {"x ^ x", "0.6933612743506347048433522747859617954459351134577540365658636934000354"},
      {"exp(x)", "1.3956124250860895286281253196025868375979065151994069826175167060317390"},
      {"exp(-x * 30)", "0.0000453999297624848515355915155605506102379180888665649692590713056509"},
      {"ln(x)", "-1.0986122886681096913952452369225257046474905578227494517346943336374942"},
      {"lg(x * 7)", "0.3679767852945943934171883553375208842834435321332695416737693134130242"},
      {"log(toextnumber(7), x * 5)", "3.8093432641639275319282539804270171612508607343787132707239066277517217"},
      {"rad(x, 3)", "0.6933612743506347048433522747859617954459351134577540365658636934000354"},
      {"rad(toextnumber(2), x * 6)", "1.4142135623730950488016887242096980785696718753769480731766797379907324"},
      {"sinh(x)", "0.3395405572561501391012606113386035850723972276889639127383232494522174"},
      {"cosh(x * 9)", "10.0676619957777658419539360351158898368098037153712866799732809786524532"},
      {"tanh(x)", "0.3215127375316343447194062224252064660052920025020835116798049956594596"},
      {"arctanh(x)", "0.3465735902799726547086160607290882840377500671801276270603400047466968"},
      {"cotanh(x)", "3.1102966796194437013783752314176247945665435817870110860573431528940914"},
      {"arccosh(x * 6)", "1.3169578969248167086250463473079684440269819714675164797684722569204601"},
  };
  const BoundedCase trigonometric[] = {
      {"sin(x)", "0.3271946967961522441733440852676206060643014068937597915900562770705763"},
      {"cos(x)", "0.9449569463147376643882840076758806078458526995651407376776457337500995"},
      {"tan(x * 4)", "4.1317289908931466650817043877402070228349703991382723636529171948481217"},
      {"cotan(x)", "2.8880570362772768592053002743544131286203963556621545750206037181249104"},
      {"sec(x)", "1.0582492714614419014595217776406316365698927520907684601694505190302581"},
      {"arctan(x)", "0.3217505543966421934014046143586613190207552955576561914328030593567562"},
      {"arcsin(x)", "0.3398369094541219370963925133917640663882446903324580714319239624899158"},
      {"arccos(x)", "1.2309594173407746821349291782479873757103400093550948390555483336639923"},
  };
  // Each shows at least this many fraction digits: x carries 50.
  static constexpr long kFewestDigits = 40;
  const test::ScopedOption<int32_t> roots{App().options.RadExact, 50};
  const test::ScopedOption<int32_t> logarithms{App().options.LogExact, 50};
  // exp and ln are powers and logarithms of the library's e.
  std::ifstream file(platform::ProgramFolder() / "Data" / "eln.txt");
  std::string e;
  std::getline(file, e);
  ASSERT_GT(e.size(), 1002u);
  library_.SetConstantFromText(LibraryConstants::kE, e.substr(0, 1002));
  const auto check = [this](const BoundedCase* cases, size_t count) {
    std::string script = "x = setexact(1, 50, 0, 0) / 3;\n";
    for (size_t i = 0; i < count; ++i) script += std::string("print(") + cases[i].expression + ");\n";
    const std::vector<std::string> compiled = Run(script, test::Evaluation::kCompiled);
    EXPECT_EQ(compiled, Run(script, test::Evaluation::kReference));
    ASSERT_EQ(compiled.size(), count) << script;
    for (size_t i = 0; i < count; ++i) {
      const std::string value = compiled[i].substr(0, compiled[i].find(' '));
      const GeneratedCase exact{true, cases[i].expression, nullptr, nullptr, nullptr, 'E', cases[i].exact, false, 0};
      long fractionDigits = 0;
      EXPECT_TRUE(DigitsOfExactValue(value, exact, fractionDigits)) << cases[i].expression;
      EXPECT_GE(fractionDigits, kFewestDigits) << cases[i].expression << " prints " << value;
    }
  };
  // The bounds are counted in digits of the numbers' base; the text is decimal.
  const test::ScopedOption<int32_t> transformed{App().options.DigitRightTransform, 50};
  for (const int32_t baseCode : {kDigitCapacity10, kDigitCapacity16, kDigitCapacity256, kDigitCapacity65536}) {
    SCOPED_TRACE(baseCode);
    const test::ScopedOption<int32_t> digitBase{App().options.TypeNumber, baseCode};
    library_.BuildDigitProductTable();  // as the start of a run does
    check(plain, std::size(plain));
    const test::ScopedOption<bool> onKernels{App().options.ExtremeTrigonometric, true};
    check(trigonometric, std::size(trigonometric));
  }
}

// With the trigonometric functions in doubles, a tangent made an extreme
// number of two doubles shows only the digits the doubles keep (the exact
// values from mpmath at 100 digits, cut after 45).
TEST_F(ExpressionForms, FunctionsComputedInDoublesShowOnlyTheDigitsTheDoublesKeep) {
  const test::ScopedOption<bool> inDoubles{App().options.ExtremeTrigonometric, false};
  struct DoublesCase {
    const char* expression;
    const char* exact;
    long fewestDigits;
  };
  const DoublesCase cases[] = {
      {"tan(toextnumber(\"1.5707\"))", "10381.327417571394695851178978154212942708507865", 4},
      {"tan(toextnumber(\"0.00001\"))", "0.000010000000000333333333346666666667206349206", 15},
  };
  for (const DoublesCase& c : cases) {
    const std::vector<std::string> lines =
        Run(std::string("r = ") + c.expression + "; print(gettype(r), r);", test::Evaluation::kCompiled);
    ASSERT_EQ(lines.size(), 1u) << c.expression;
    ASSERT_EQ(lines[0].rfind("3 ", 0), 0u) << lines[0];
    const std::string value = lines[0].substr(2, lines[0].find(' ', 2) - 2);
    const GeneratedCase exact{true, c.expression, nullptr, nullptr, nullptr, 'E', c.exact, false, 0};
    long fractionDigits = 0;
    EXPECT_TRUE(DigitsOfExactValue(value, exact, fractionDigits)) << c.expression;
    EXPECT_GE(fractionDigits, c.fewestDigits) << value;
  }
}

}  // namespace
}  // namespace orbenta
