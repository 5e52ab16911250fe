#pragma once

// The golden table of the real functions (tools/gen_real_goldens.py): one
// case per line, "name base digits x [second] expected", where expected is
// the cut value with exactly `digits` fraction digits, "domain", "size", or,
// for a text over 600 characters, its hash form.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orbenta::kernel::test {

struct GoldenCase {
  std::string line;
  std::string name;
  uint64_t base = 10;
  int64_t digits = 0;
  std::string x;
  std::string second;
  std::string expected;
};

inline std::vector<GoldenCase> GoldenCasesWithDigits(const std::string& file, int64_t digits) {
  std::vector<GoldenCase> cases;
  std::ifstream in(file);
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

inline std::string Fnv1a(const std::string& text) {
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
inline std::string StoredGolden(const std::string& text) {
  if (text.size() <= 600) return text;
  return "hash:" + std::to_string(text.size()) + ":" + text.substr(0, 40) + ":" + text.substr(text.size() - 20) + ":" +
         Fnv1a(text);
}

}  // namespace orbenta::kernel::test
