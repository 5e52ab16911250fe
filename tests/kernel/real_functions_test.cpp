// The real-function kernels beyond the golden tables: the values the number
// core used to get wrong or refuse, exact results, values just below 1,
// results beyond any memory, other bases, and the cut's own forms. Expected
// digits from Python's mpmath.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/constants.h"
#include "kernel/real_functions.h"
#include "kernel/real_text.h"
#include "kernel/roots.h"
#include "kernel/transcendental.h"
#include "kernel/trigonometric.h"

namespace orbenta::kernel {
namespace {

using test::CutText;
using test::ScaledFromText;

// Evaluates real functions to a given number of fraction digits and compares the cut digits with
// known text, with MPFR or with the same value in another base. The small builders fill a
// RealRequest, Evaluate computes it, and CutText writes the resulting Cut; other tests call the
// kernels such as ExpCut or RootCut directly. A Cut holds the magnitude times base^digits,
// truncated toward zero, with separate flags for the sign and for exactness. Because results are
// truncated and not rounded, values just below a whole number are the hard cases.
ScaledNumber Dec(const std::string& text) { return ScaledFromText(text, 10); }

RealRequest Root(const std::string& x, uint64_t degree, int64_t digits) {
  RealRequest r;
  r.kind = RealKind::kRoot;
  r.x = Dec(x);
  r.degree = degree;
  r.fractionDigits = digits;
  return r;
}

RealRequest One(RealKind kind, const std::string& x, int64_t digits) {
  RealRequest r;
  r.kind = kind;
  r.x = Dec(x);
  r.fractionDigits = digits;
  return r;
}

// The second operand is the exponent for a power and the base for a logarithm: kLog with 1000 and
// 10 is 3.
RealRequest Two(RealKind kind, const std::string& x, const std::string& y, int64_t digits) {
  RealRequest r = One(kind, x, digits);
  r.y = Dec(y);
  return r;
}

RealRequest Trig(TrigFunction f, const std::string& x, int64_t digits) {
  RealRequest r = One(RealKind::kTrig, x, digits);
  r.trig = f;
  return r;
}

struct TextCase {
  const char* what;
  RealRequest request;
  std::string expected;
  // True only if the cut dropped nothing. The root of 0.00002116 is exactly 0.0046, but the
  // logarithm of 4 to the base 8 is 2/3, so 0.66666 is not exact although the value is rational.
  bool exact;
};

// Each of these printed wrong digits, was refused, or took minutes before.
TEST(RealFunctions, ValuesTheDigitLoopsGotWrongOrRefused) {
  // Two rows show the extremes. 0.001 ^ 1e-60 is about 1 - 6.9·10^-60, so fifty nines are right
  // where rounding would give 1. The logarithm of 10^(10^15) is 10^15 × ln 10, found without
  // writing out the argument.
  const std::vector<TextCase> cases = {
      {"square root of 2000 at 99 digits", Root("2000", 2, 99),
       "44.721359549995793928183473374625524708812367192230514485417944908210418512756097988288288167575645499",
       false},
      {"square root of 2000 at 20 digits", Root("2000", 2, 20), "44.72135954999579392818", false},
      {"cube root of 2e40 at 85 digits", Root("2@40", 3, 85),
       "27144176165949.0657151808946967948920480510776948909695728436544280330855632876584948719737685150104",
       false},
      {"square root of 0.00002116", Root("0.00002116", 2, 10), "0.0046000000", true},
      {"4 ^ 0.5", Two(RealKind::kPower, "4", "0.5", 10), "2.0000000000", true},
      {"ln 1.2345678", One(RealKind::kLn, "1.2345678", 50), "0.21072094931564924045481817233398921853742767556543",
       false},
      {"0.003 ^ 0.1234", Two(RealKind::kPower, "0.003", "0.1234", 50),
       "0.48828879994729022495891693573830291391626828557856", false},
      {"0.001 ^ 1e-60", Two(RealKind::kPower, "0.001", "1@-60", 50),
       "0.99999999999999999999999999999999999999999999999999", false},
      {"sinh 1", Trig(TrigFunction::kSinh, "1", 50), "1.17520119364380145688238185059560081515571798133409", false},
      {"cosh 1", Trig(TrigFunction::kCosh, "1", 50), "1.54308063481524377847790562075706168260152911236586", false},
      {"tanh 1", Trig(TrigFunction::kTanh, "1", 50), "0.76159415595576488811945828260479359041276859725793", false},
      {"sin 0.5", Trig(TrigFunction::kSin, "0.5", 50), "0.47942553860420300027328793521557138808180336794060", false},
      {"exp 0.5 at 300 digits", One(RealKind::kExp, "0.5", 300),
       "1.648721270700128146848650787814163571653776100710148011575079311640661021194215608632776520056366643002866"
       "637756307797004671166975219609159840971452490059796929422659098403914719948464659489244896868905336418465"
       "720841066656859800088924981211712287375214972195511971609034091115619799869839960642655091",
       false},
      {"lg 1000", Two(RealKind::kLog, "1000", "10", 5), "3.00000", true},
      {"log to the base 8 of 4", Two(RealKind::kLog, "4", "8", 5), "0.66666", false},
      {"ln of 10^(10^15)", One(RealKind::kLn, "1@1000000000000000", 50),
       "2302585092994045.68401799145468436420760110148862877297603332790096", false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Cut cut = Evaluate(c.request);
    // The digits are one integer without a point, so the count used for the request must be passed
    // again: 3.00000 at 5 digits is held as 300000.
    EXPECT_EQ(CutText(cut, 10, c.request.fractionDigits), c.expected);
    EXPECT_EQ(cut.exact, c.exact);
  }
}

// The cut of an MPFR value computed with 64 bits to spare: |v| × base^digits
// toward zero.
Natural MpfrCut(mpfr_srcptr value, uint64_t base, int64_t digits) {
  // The scale is an exact integer power. The digit count is cast to unsigned, so it must not be
  // negative here.
  Natural scale;
  mpz_ui_pow_ui(scale.get(), base, static_cast<unsigned long>(digits));
  mpfr_t scaled;
  mpfr_init2(scaled, mpfr_get_prec(value) + 64);
  mpfr_mul_z(scaled, value, scale.get(), MPFR_RNDN);
  // The cut is compared as a magnitude, and the caller checks the sign separately.
  mpfr_abs(scaled, scaled, MPFR_RNDN);
  Natural cut;
  // Rounding toward zero does the cut; rounding to nearest could give a last digit one too high.
  mpfr_get_z(cut.get(), scaled, MPFR_RNDZ);
  mpfr_clear(scaled);
  return cut;
}

// Logarithms of powers of two (and of numbers next to them), in base 10 and
// base 16, at several digit counts, against MPFR's own logarithm, power and
// quotient of the same arguments.
TEST(RealFunctions, LogarithmsOfPowersOfTwoAreMpfrsLogarithms) {
  struct Case {
    RealKind kind;
    const char* x;  // in base 10 and, where given, as `x16` in base 16
    const char* x16;
    const char* y;  // the base of a logarithm, the exponent of a power
  };
  const std::vector<Case> cases = {
      {RealKind::kLn, "2", "2", nullptr},
      {RealKind::kLn, "1024", "400", nullptr},
      {RealKind::kLn, "0.125", "0.2", nullptr},
      {RealKind::kLn, "0.5", "0.8", nullptr},
      {RealKind::kLn, "4294967296", "100000000", nullptr},
      {RealKind::kLn, "0.0000000000009094947017729282379150390625", nullptr, nullptr},  // 2^-40
      {RealKind::kLn, "2.0000000000000000000000000000001", nullptr, nullptr},
      {RealKind::kLn, "1023.9999999999999999999999", nullptr, nullptr},
      {RealKind::kLog, "1024", nullptr, "3"},
      {RealKind::kLog, "3", nullptr, "0.125"},
      {RealKind::kPower, "2", nullptr, "0.1234"},
      {RealKind::kPower, "0.125", nullptr, "1.5"},
  };
  for (const Case& c : cases) {
    for (const uint64_t base : {uint64_t{10}, uint64_t{16}}) {
      const char* x = base == 10 ? c.x : c.x16;
      // A case without base-16 text runs in base 10 only. This holds for every case with a second
      // operand, which is why that operand can be parsed in base 10 below.
      if (x == nullptr) continue;
      for (const int64_t digits : {int64_t{0}, int64_t{20}, int64_t{1000}, int64_t{20000}}) {
        SCOPED_TRACE(std::string(x) + (c.y != nullptr ? std::string(" with ") + c.y : std::string()) + " in base " +
                     std::to_string(base) + " at " + std::to_string(digits) + " digits");
        RealRequest request;
        request.kind = c.kind;
        request.x = ScaledFromText(x, base);
        if (c.y != nullptr) request.y = ScaledFromText(c.y, base);
        request.fractionDigits = digits;
        const Cut cut = Evaluate(request);

        // Enough bits for the wanted fraction digits and 128 more for the integer part and
        // rounding errors. 1000 decimal digits take 3321 bits, so the precision is 3449; 0 digits
        // still leave 128.
        const auto bits = static_cast<mpfr_prec_t>(static_cast<double>(digits) * std::log2(base)) + 128;
        mpfr_t a, b, v;
        // The variable argument list ends at a null pointer, which must have the type mpfr_ptr to
        // be read back correctly.
        mpfr_inits2(bits, a, b, v, static_cast<mpfr_ptr>(nullptr));
        // mpfr_set_str returns 0 only if the whole string is a valid number in the base, so a
        // mistyped case is noticed.
        EXPECT_EQ(mpfr_set_str(a, x, static_cast<int>(base), MPFR_RNDN), 0);
        if (c.y != nullptr) {
          EXPECT_EQ(mpfr_set_str(b, c.y, 10, MPFR_RNDN), 0);
        }
        if (c.kind == RealKind::kLn) {
          mpfr_log(v, a, MPFR_RNDN);
        } else if (c.kind == RealKind::kLog) {
          // The operands are overwritten by their natural logarithms, and the quotient of the two
          // is the logarithm of x to the base y.
          mpfr_log(a, a, MPFR_RNDN);
          mpfr_log(b, b, MPFR_RNDN);
          mpfr_div(v, a, b, MPFR_RNDN);
        } else {
          mpfr_pow(v, a, b, MPFR_RNDN);
        }
        EXPECT_EQ(cut.digits, MpfrCut(v, base, digits));
        // A negative value cut to nothing has no sign: ln 0.5 is -0.69…, which at 0 digits is a
        // plain 0.
        EXPECT_EQ(cut.negative, mpfr_sgn(v) < 0 && !cut.digits.IsZero());
        EXPECT_FALSE(cut.exact);
        // MPFR variables have no destructor. The checks above are EXPECT and not ASSERT, since an
        // early return would skip this release.
        mpfr_clears(a, b, v, static_cast<mpfr_ptr>(nullptr));
      }
    }
  }
  // ln 1 is 0, exactly.
  const Cut one = Evaluate(One(RealKind::kLn, "1", 30));
  EXPECT_TRUE(one.digits.IsZero());
  EXPECT_TRUE(one.exact);
}

TEST(RealFunctions, ExpOfTwoHasTwoThousandRightDigits) {
  const std::string text = CutText(ExpCut(Dec("2"), 2000), 10, 2000);
  // One integer digit, the point and 2000 fraction digits. The assertion stops the test before
  // substr is used on a text of another length.
  ASSERT_EQ(text.size(), 2002u);
  EXPECT_EQ(text.substr(0, 40), "7.38905609893065022723042746057500781318");
  EXPECT_EQ(text.substr(text.size() - 20), "38225080076598603654");
}

TEST(RealFunctions, ExpOfALargeArgumentIsComputedNotRefused) {
  const std::string text = CutText(ExpCut(Dec("12345.678"), 10), 10, 10);
  // 12345.678 × log10(e) is about 5361.66, so the integer part has 5362 digits; the point and ten
  // fraction digits make the other 11.
  EXPECT_EQ(text.size(), 5362u + 11u);
  EXPECT_EQ(text.substr(0, 20), "45691009592926589942");
  // The literal has 21 characters, so its first is dropped to match the last 20 of the text.
  EXPECT_EQ(text.substr(text.size() - 20), std::string("1783902784.9029362304").substr(1));
}

// Values a hair below 1 cut to all nines, however far the hair is; values a
// hair above cut to 1 and zeros.
TEST(RealFunctions, ValuesJustBelowOrAboveOneCutRight) {
  const std::string nines = "0." + std::string(50, '9');
  const std::string one = "1." + std::string(50, '0');
  // The distances from 1 are far below any practical working precision: cos(10^-100000) is about 1
  // - 10^-200000 / 2, and tanh(10^15) is about 1 - 2e^(-2·10^15). The side of 1 therefore has to
  // come from the argument, not from more digits.
  const std::vector<std::pair<RealRequest, std::string>> cases = {
      {One(RealKind::kExp, "-1@-100000", 50), nines},
      {One(RealKind::kExp, "1@-100000", 50), one},
      {Trig(TrigFunction::kCos, "1@-100000", 50), nines},
      {Trig(TrigFunction::kSech, "-1@-100000", 50), nines},
      {Trig(TrigFunction::kCosh, "1@-100000", 50), one},
      {Trig(TrigFunction::kTanh, "1@15", 50), nines},
      {Trig(TrigFunction::kTanh, "-1@15", 50), "-" + nines},
      {Trig(TrigFunction::kCoth, "1@15", 50), one},
      {Two(RealKind::kPower, "0.999", "1@-100000", 50), nines},
      {Two(RealKind::kPower, "1.001", "-1@-100000", 50), nines},
      {Two(RealKind::kPower, "1.001", "1@-100000", 50), one},
  };
  for (const auto& [request, expected] : cases) {
    SCOPED_TRACE(expected + " " + CutText(CutOf(request.x, 6), 10, 6));
    EXPECT_EQ(CutText(Evaluate(request), 10, 50), expected);
  }
}

TEST(RealFunctions, ResultsBeyondAnyMemoryAreRefusedAndTinyOnesAreZero) {
  // e^(10^20) has about 4.3·10^19 integer digits. The cosh case below is refused for a negative
  // argument too, since cosh is even.
  EXPECT_THROW(ExpCut(Dec("1@20"), 10), KernelSizeError);
  EXPECT_THROW(PowerCut(Dec("2"), Dec("1@30"), 10), KernelSizeError);
  EXPECT_THROW(TrigCut(TrigFunction::kCosh, Dec("-1@15"), 10), KernelSizeError);
  // The square root of 10^-1000000 is exactly 10^-500000, but fifty digits cut it to 0, so it must
  // not be called exact. The others are positive as well, hence no sign.
  for (const RealRequest& tiny : {One(RealKind::kExp, "-1@20", 10), Two(RealKind::kPower, "0.5", "1@30", 10),
                                  Trig(TrigFunction::kSech, "1@15", 10), Root("1@-1000000", 2, 50)}) {
    const Cut cut = Evaluate(tiny);
    EXPECT_TRUE(cut.digits.IsZero());
    EXPECT_FALSE(cut.exact);
    EXPECT_FALSE(cut.negative);
  }
}

TEST(RealFunctions, ArgumentsOfDifferentBasesAreRefused) {
  // 2 is the same number in both bases, yet it is refused: the rule concerns the bases of the
  // operands, not their values.
  EXPECT_THROW(LogCut(Dec("2"), ScaledFromText("2", 16), 5), std::invalid_argument);
  EXPECT_THROW(PowerCut(Dec("2"), ScaledFromText("2", 16), 5), std::invalid_argument);
}

// floor(v × 256^n) is floor(v × 16^(2n)) and floor(v × 65536^n) is floor(v ×
// 16^(4n)): the wide bases must give the same integers as base 16.
TEST(RealFunctions, WideBasesAgreeWithBaseSixteen) {
  for (uint64_t base : {256u, 65536u}) {
    const int64_t per = base == 256 ? 2 : 4;
    // The fields are magnitude, exponent, sign and base, so this is 2 × base^0.
    const ScaledNumber two{Natural(2), 0, false, base};
    const ScaledNumber twoHex{Natural(2), 0, false, 16};
    SCOPED_TRACE(base);
    EXPECT_EQ(RootCut(two, 2, 300).digits, RootCut(twoHex, 2, 300 * per).digits);
    EXPECT_EQ(LnCut(two, 300).digits, LnCut(twoHex, 300 * per).digits);
    EXPECT_EQ(TrigCut(TrigFunction::kSin, two, 300).digits, TrigCut(TrigFunction::kSin, twoHex, 300 * per).digits);
    EXPECT_EQ(PiCut(base, 300).digits, PiCut(16, 300 * per).digits);
    // One half is 128 / 256, 32768 / 65536 or 8 / 16, so each base holds it exactly as a single
    // fraction digit and both powers have the same exponent.
    const ScaledNumber half{Natural(base / 2), -1, false, base};
    const ScaledNumber halfHex{Natural(8), -1, false, 16};
    EXPECT_EQ(PowerCut(two, half, 300).digits, PowerCut(twoHex, halfHex, 300 * per).digits);
  }
}

TEST(RealFunctions, NegativeDigitCountsCutInsideTheIntegerPart) {
  const Cut cut = RootCut(Dec("2@10"), 2, -2);  // √(2·10^10) = 141421.356…
  // With -2 digits the value is counted in whole hundreds: 141421 becomes 1414, and the text fills
  // the two dropped places with zeros.
  EXPECT_EQ(CutText(cut, 10, -2), "141400");
  // π is less than ten, so nothing remains at -1 digits, and the text is a single 0 without
  // filling.
  EXPECT_EQ(CutText(PiCut(10, -1), 10, -1), "0");
  // e^10 is 22026.46…, which is 22 whole thousands.
  EXPECT_EQ(CutText(ExpCut(Dec("10"), -3), 10, -3), "22000");
}

TEST(RealFunctions, DomainErrors) {
  EXPECT_THROW(RootCut(Dec("-2"), 2, 5), KernelDomainError);
  EXPECT_THROW(RootCut(Dec("2"), 0, 5), KernelDomainError);
  EXPECT_THROW(LnCut(Dec("0"), 5), KernelDomainError);
  // The logarithm of the base is the divisor, and ln 1 is 0.
  EXPECT_THROW(LogCut(Dec("5"), Dec("1"), 5), KernelDomainError);
  // 0 to the power -1 would be 1 / 0; the next case, the square root of -2, is not real.
  EXPECT_THROW(PowerCut(Dec("0"), Dec("-1"), 5), KernelDomainError);
  EXPECT_THROW(PowerCut(Dec("-2"), Dec("0.5"), 5), KernelDomainError);
  // The area tangent grows without bound toward 1, and cot 0 would divide by sin 0.
  EXPECT_THROW(TrigCut(TrigFunction::kArcTanh, Dec("1"), 5), KernelDomainError);
  EXPECT_THROW(TrigCut(TrigFunction::kCot, Dec("0"), 5), KernelDomainError);
}

}  // namespace
}  // namespace orbenta::kernel
