// The real-function kernels against the cut values of Python's mpmath and
// decimal modules and its exact integer and fraction arithmetic
// (tools/gen_real_goldens.py): every function at 50, 500 and 5 000 digits in
// bases 10 and 16, over tiny and huge arguments, 1 ± 10^-40, perfect powers,
// powers of the base, negative arguments and the arguments without a value.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/real_functions.h"
#include "kernel/real_text.h"

namespace orbenta::kernel {
namespace {

using test::CutText;
using test::ScaledFromText;

struct GoldenCase {
  std::string line;
  std::string name;
  uint64_t base = 10;
  int64_t digits = 0;
  std::string x;
  std::string second;
  std::string expected;
};

std::vector<GoldenCase> CasesWithDigits(int64_t digits) {
  std::vector<GoldenCase> cases;
  std::ifstream in(ORBENTA_KERNEL_GOLDEN_DIR "/real_functions.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    GoldenCase c;
    c.line = line.substr(0, 160);
    c.name = parts[0];
    c.base = std::stoull(parts[1]);
    c.digits = std::stoll(parts[2]);
    c.x = parts[3];
    c.expected = parts.back();
    if (parts.size() == 6) c.second = parts[4];
    if (c.digits == digits) cases.push_back(c);
  }
  return cases;
}

RealRequest RequestOf(const GoldenCase& c) {
  RealRequest request;
  request.fractionDigits = c.digits;
  request.base = c.base;
  if (c.x != "-") request.x = ScaledFromText(c.x, c.base);
  if (c.name == "root") {
    request.kind = RealKind::kRoot;
    request.degree = std::stoull(c.second);
  } else if (c.name == "log" || c.name == "power") {
    request.kind = c.name == "log" ? RealKind::kLog : RealKind::kPower;
    request.y = ScaledFromText(c.second, c.base);
  } else if (c.name == "ln") {
    request.kind = RealKind::kLn;
  } else if (c.name == "exp") {
    request.kind = RealKind::kExp;
  } else if (c.name == "pi" || c.name == "e") {
    request.kind = c.name == "pi" ? RealKind::kPi : RealKind::kE;
  } else {
    request.kind = RealKind::kTrig;
    bool found = false;
    for (int f = 0; f <= static_cast<int>(TrigFunction::kArcCosech); ++f) {
      if (TrigFunctionName(static_cast<TrigFunction>(f)) == c.name) {
        request.trig = static_cast<TrigFunction>(f);
        found = true;
      }
    }
    if (!found) throw std::invalid_argument("unknown function " + c.name);
  }
  return request;
}

std::string Fnv1a(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ULL;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

// The golden's form of a text: itself, or the hash form of a long one.
std::string Stored(const std::string& text) {
  if (text.size() <= 600) return text;
  return "hash:" + std::to_string(text.size()) + ":" + text.substr(0, 40) + ":" + text.substr(text.size() - 20) + ":" +
         Fnv1a(text);
}

std::string Outcome(const GoldenCase& c) {
  try {
    return Stored(CutText(Evaluate(RequestOf(c)), c.base, c.digits));
  } catch (const KernelDomainError&) {
    return "domain";
  } catch (const KernelSizeError&) {
    return "size";
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

void CheckAll(int64_t digits) {
  const std::vector<GoldenCase> cases = CasesWithDigits(digits);
  ASSERT_GT(cases.size(), 800u) << "the golden table is missing or short";
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Outcome(c), c.expected);
  }
}

TEST(RealGolden, FiftyDigits) { CheckAll(50); }
TEST(RealGolden, FiveHundredDigits) { CheckAll(500); }
TEST(RealGolden, FiveThousandDigits) { CheckAll(5000); }

}  // namespace
}  // namespace orbenta::kernel
