// Reading and writing the options file: one <option id="..." text="..."/> element per option.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <pugixml.hpp>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/processor.h"
#include "platform/thread.h"
#include "runtime/hex_text.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "settings/library_constants.h"
#include "settings/option_ranges.h"
#include "settings/option_text.h"
#include "settings/program_options.h"

namespace orbenta {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;
constexpr const char* kOptionsCaption = "Orbenta: options";

// What an option's text must be for the program to use it.
enum class Rule {
  kAny,       // derived or not read: anything
  kInt,       // a whole number from `lowest` to `highest`
  kFlag,      // a whole number (any other than 0 reads as 1)
  kPositive,  // a number above 0
  kFont,      // a font record in hexadecimal digits
  kFileName,  // the name of a file in the prime-table folder
};

// One option of the file: its id, the attribute that holds its value, how the value is read into
// the record and written from it, what text the program can use and the value it takes instead
// (the shipped options file's). An option without a reader is written only.
struct OptionEntry {
  const char* id;
  const char* attribute;
  void (*read)(ProgramOptions&, std::string_view text);
  std::string (*write)(const ProgramOptions&);
  const char* builtIn = nullptr;
  Rule rule = Rule::kAny;
  option_ranges::Range range{0, 0};
};

using Range = option_ranges::Range;

template <auto Field>
constexpr OptionEntry IntOption(const char* id, const char* builtIn, Range range) {
  return {id, "text", [](ProgramOptions& o, std::string_view t) { o.*Field = option_text::ParseInt(t); },
          [](const ProgramOptions& o) { return option_text::FormatInt((o.*Field).get()); }, builtIn, Rule::kInt,
          range};
}

// Any non-zero number reads as 1.
template <auto Field>
constexpr OptionEntry BoolOption(const char* id, const char* builtIn) {
  return {id,
          "text",
          [](ProgramOptions& o, std::string_view t) { o.*Field = option_text::ParseInt(t) != 0; },
          [](const ProgramOptions& o) { return std::string((o.*Field).get() ? "1" : "0"); },
          builtIn,
          Rule::kFlag};
}

std::string ConstantText(LibraryConstants::Constant which) {
  const auto constants = InstalledLibraryConstants();
  if (!constants) return {};
  return constants->ConstantText(which).value_or(std::string());
}

std::string FontToHex(const LogFont& font) {
  const auto bytes = font.ToBytes();
  return BytesToHex(bytes.data(), bytes.size());
}

// Bytes missing from a short text count as 0.
LogFont FontFromHex(std::string_view hex) {
  const std::vector<uint8_t> bytes = HexToBytes(hex);
  return LogFont::FromBytes(bytes.data(), bytes.size());
}

using O = ProgramOptions;

constexpr Range kPrecision = option_ranges::kPrecisionDigits;
constexpr Range kSizeIndex = option_ranges::kMemorySizeIndex;
constexpr Range kMethod{0, 1};
// The shipped file has no workers and no root iterations: 0 means none there.
constexpr Range kAllThreadsOrNone{0, option_ranges::kAllThreads.highest};
constexpr Range kIterationsOrNone{0, option_ranges::kIterations.highest};
// The memory limit: -1 when even the smallest size is too much (the load derives it so).
constexpr Range kMemoryLimitIndex{-1, option_ranges::kMemorySizeIndex.highest};
constexpr Range kAnyInt{INT32_MIN, INT32_MAX};

constexpr const char* kBuiltInFont =
    "F0FFFFFF000000000000000000000000000000000000000100000000540069006D006500730020004E0065007700200052006F006D"
    "0061006E0000000000000000000000000000000000000000000000000000000000000000000000";

// The options in the order the file holds them.
const OptionEntry kOptionTable[] = {
    {"simplenum", "file", [](O& o, std::string_view t) { o.simplenum = Utf8ToAnsi(t); },
     [](const O& o) { return AnsiToUtf8(o.simplenum); }, "primes.txt", Rule::kFileName},
    IntOption<&O::DivExact>("DivExact", "50", kPrecision),
    IntOption<&O::RadExact>("RadExact", "50", kPrecision),
    IntOption<&O::LogExact>("LogExact", "50", kPrecision),
    IntOption<&O::PiCount>("PiCount", "1000", option_ranges::kPiDigits),
    IntOption<&O::ExpCount>("ExpCount", "1000", option_ranges::kEDigits),
    {"PiValue", "text", nullptr, [](const O&) { return ConstantText(LibraryConstants::kPi); }},
    {"ExpValue", "text", nullptr, [](const O&) { return ConstantText(LibraryConstants::kE); }},
    // Nothing reads it.
    IntOption<&O::DegreezType>("DegreezType", "1", kAnyInt),
    // Only the low 16 bits count, as a signed 16-bit number.
    {"DelMoreExist", "text",
     [](O& o, std::string_view t) {
       o.DelMoreExist = static_cast<int16_t>(static_cast<uint16_t>(option_text::ParseInt(t)));
     },
     [](const O& o) { return option_text::FormatInt(o.DelMoreExist.get()); }, "0", Rule::kFlag},
    IntOption<&O::DelMoreMuch>("DelMoreMuch", "100", kPrecision),
    IntOption<&O::DelMoreStep>("DelMoreStep", "100", kPrecision),
    IntOption<&O::GraphicDrawMode>("GraphicDrawMode", "1", Range{0, 1}),
    BoolOption<&O::QuickRadical>("QuickRadical", "0"),
    BoolOption<&O::ExtremeTrigonometric>("ExtremeTrigonometric", "0"),
    IntOption<&O::TrigonometricExact>("TrigonometricExact", "1000", option_ranges::kIterations),
    IntOption<&O::GraphicDrawBufferIndex>("GraphicDrawBufferIndex", "0", kSizeIndex),
    BoolOption<&O::ViewConstAsExtnum>("ViewConstAsExtnum", "0"),
    IntOption<&O::overflowIntIndex>("overflowIntIndex", "0", Range{0, 2}),
    IntOption<&O::overflowDoubleIndex>("overflowDoubleIndex", "0", Range{0, 1}),
    // The file holds the exponent kind minus 1.
    {"mantissaType", "text",
     [](O& o, std::string_view t) {
       o.mantissaType = static_cast<int32_t>(static_cast<uint32_t>(option_text::ParseInt(t)) + 1u);
     },
     [](const O& o) { return option_text::FormatInt(int64_t{o.mantissaType.get()} - 1); }, "0", Rule::kInt,
     Range{0, 2}},
    BoolOption<&O::EnableExtNumber>("EnableExtNumber", "1"),
    IntOption<&O::ScriptMemoryIndex>("ScriptMemoryIndex", "0", kSizeIndex),
    BoolOption<&O::SaveGraphicalCoordinates>("SaveGraphicalCoordinates", "0"),
    {"DencityGraph", "text", [](O& o, std::string_view t) { o.DencityGraph = option_text::ParseDouble(t); },
     [](const O& o) { return option_text::FormatSingle(o.DencityGraph); }, "0.01", Rule::kPositive},
    BoolOption<&O::PrintSyntaxHighlighting>("PrintSyntaxHighlighting", "0"),
    BoolOption<&O::UseCustomPrintFont>("UseCustomPrintFont", "0"),
    {"CustomPrintFont", "text", [](O& o, std::string_view t) { o.CustomPrintFont = FontFromHex(t); },
     [](const O& o) { return FontToHex(o.CustomPrintFont); }, kBuiltInFont, Rule::kFont},
    BoolOption<&O::printTransferLongString>("printTransferLongString", "0"),
    BoolOption<&O::printLineNumber>("printLineNumber", "0"),
    BoolOption<&O::ShowvarQuote>("ShowvarQuote", "0"),
    // Code 4 has no digit base: every base-dependent operation would divide by zero.
    IntOption<&O::TypeNumber>("TypeNumber", "0", Range{0, 3}),
    IntOption<&O::DigitRightTransform>("DigitRightTransform", "50", kPrecision),
    // The stack byte counts are written for information; the load derives them from the index.
    {"StackSizeExecution", "text",
     [](O& o, std::string_view t) {
       o.StackSizeExecution = static_cast<uint64_t>(int64_t{option_text::ParseInt(t)});
     },
     [](const O& o) { return option_text::FormatUnsigned(o.StackSizeExecution); }, "67108864"},
    IntOption<&O::StackSizeExecutionIndex>("StackSizeExecutionIndex", "8", kSizeIndex),
    BoolOption<&O::OutputErrors>("OutputErrors", "0"),
    BoolOption<&O::DrawGraphicAsExtNumber>("DrawGraphicAsExtNumber", "0"),
    IntOption<&O::OutputErrorSizeIndex>("OutputErrorSizeIndex", "2", Range{0, 3}),
    IntOption<&O::OutputErrorBufferSize>("OutputErrorBufferSize", "10", Range{0, INT32_MAX}),
    IntOption<&O::SummExact>("SummExact", "100", kPrecision),
    IntOption<&O::SubtractExact>("SubtractExact", "100", kPrecision),
    IntOption<&O::StackSizeExecutionIndex>("StackSizeExecutionIndex64", "8", kSizeIndex),
    {"StackSizeExecution64", "text",
     [](O& o, std::string_view t) {
       o.StackSizeExecution = static_cast<uint64_t>(int64_t{option_text::ParseInt(t)});
     },
     [](const O& o) {
       return option_text::FormatInt(static_cast<int32_t>(static_cast<uint32_t>(o.StackSizeExecution)));
     },
     "67108864"},
    BoolOption<&O::IsStepThreads>("IsStepThreads", "0"),
    IntOption<&O::StepThreads>("StepThreads", "4", option_ranges::kGroupThreads),
    IntOption<&O::StepThreadsMemoryIndex>("StepThreadsMemoryIndex", "4", kSizeIndex),
    IntOption<&O::ProgramMemorySizeIndex64>("ProgramMemorySizeIndex64", "0", kMemoryLimitIndex),
    IntOption<&O::OutputDigitExact>("OutputDigitExact", "50", option_ranges::kOutputDigits),
    BoolOption<&O::QuickDegree>("QuickDegree", "0"),
    IntOption<&O::AlternateRootIndex>("AlternateRootIndex", "0", kMethod),
    IntOption<&O::FastRootIndex>("FastRootIndex", "0", kIterationsOrNone),
    IntOption<&O::ExponentThreadMethodType>("ExponentThreadMethodType", "0", kMethod),
    BoolOption<&O::TransformAsOptionExact>("TransformAsOptionExact", "0"),
    BoolOption<&O::NoShowWarningMessage>("NoShowWarningMessage", "0"),
    BoolOption<&O::QuickCalc>("QuickCalc", "0"),
    BoolOption<&O::QuickCalcRadical>("QuickCalcRadical", "0"),
    BoolOption<&O::QuickCalcDegree>("QuickCalcDegree", "0"),
    IntOption<&O::AllThreadsCount>("AllThreadsCount", "0", kAllThreadsOrNone),
    BoolOption<&O::IsRadicalThreads>("IsRadicalThreads", "0"),
    BoolOption<&O::IsLogarifmThreads>("IsLogarifmThreads", "0"),
    BoolOption<&O::UsingThreads>("UsingThreads", "0"),
    IntOption<&O::RadicalThreadsMemoryIndex>("RadicalThreadsMemoryIndex", "4", kSizeIndex),
    IntOption<&O::LogarifmThreadsMemoryIndex>("LogarifmThreadsMemoryIndex", "4", kSizeIndex),
    IntOption<&O::RadicalThreadMethodType>("RadicalThreadMethodType", "0", kMethod),
    IntOption<&O::LogarifmThreadMethodType>("LogarifmThreadMethodType", "0", kMethod),
    // A flag kept as an int: any non-zero number reads as 1.
    {"IsFuncThreads", "text", [](O& o, std::string_view t) { o.IsFuncThreads = option_text::ParseInt(t) != 0 ? 1 : 0; },
     [](const O& o) { return option_text::FormatInt(o.IsFuncThreads.get()); }, "0", Rule::kFlag},
    IntOption<&O::FuncThreadsMemoryIndex>("FuncThreadsMemoryIndex", "4", kSizeIndex),
    IntOption<&O::RadicalThreads>("RadicalThreads", "4", option_ranges::kGroupThreads),
    IntOption<&O::LogarifmThreads>("LogarifmThreads", "4", option_ranges::kGroupThreads),
    IntOption<&O::FuncThreads>("FuncThreads", "4", option_ranges::kGroupThreads),
    BoolOption<&O::UseMoreMemory>("UseMoreMemory", "0"),
    BoolOption<&O::UseMoreVirtualMemory>("UseMoreVirtualMemory", "0"),
};

static_assert(std::size(kOptionTable) == 72, "the options file holds 72 options");

bool IsFontRecord(std::string_view text) {
  if (text.size() % 2 != 0 || text.size() > 2 * LogFont::kByteSize) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

// Whether the program can use the text as the option's value.
bool Usable(const OptionEntry& option, std::string_view text) {
  switch (option.rule) {
    case Rule::kAny: return true;
    case Rule::kFlag: return option_text::WholeInt(text).has_value();
    case Rule::kInt: {
      const std::optional<int32_t> value = option_text::WholeInt(text);
      return value && *value >= option.range.lowest && *value <= option.range.highest;
    }
    case Rule::kPositive: {
      const std::optional<double> value = option_text::WholeDouble(text);
      return value && *value > 0;
    }
    case Rule::kFont: return IsFontRecord(text);
    case Rule::kFileName:
      return !text.empty() && text != "." && text != ".." &&
             text.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  }
  return false;
}

// A refused option as the message names it, in both languages.
struct Refusal {
  std::string english;
  std::string russian;
};

// The file's text as a message shows it: long texts are cut, an empty one is shown as "".
std::string ShownText(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.empty()) return "\"\"";
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

// `why` (and its Russian) says what is needed when the option's rule does not.
Refusal RefusalOf(const OptionEntry& option, std::string_view text, const std::string& why = {},
                  const std::string& whyRussian = {}) {
  const std::string shown = ShownText(text);
  if (std::string_view(option.id) == "TypeNumber") {
    return {"The numeral system " + shown + " of the options file cannot be used; numbers are kept in base 10.",
            "Система счисления " + shown +
                " из файла настроек не поддерживается; числа хранятся в десятичной системе."};
  }
  std::string need;
  std::string needRussian;
  switch (option.rule) {
    case Rule::kInt:
      if (option.range.highest == INT32_MAX) {
        need = "a whole number from " + option_text::FormatInt(option.range.lowest);
        needRussian = "целое число не меньше " + option_text::FormatInt(option.range.lowest);
      } else {
        need = "a whole number from " + option_text::FormatInt(option.range.lowest) + " to " +
               option_text::FormatInt(option.range.highest);
        needRussian = "целое число от " + option_text::FormatInt(option.range.lowest) + " до " +
                      option_text::FormatInt(option.range.highest);
      }
      break;
    case Rule::kFlag:
      need = "a whole number";
      needRussian = "целое число";
      break;
    case Rule::kPositive:
      need = "a number above 0";
      needRussian = "число больше 0";
      break;
    case Rule::kFont:
      need = "a font record in hexadecimal digits";
      needRussian = "запись шрифта шестнадцатеричными цифрами";
      break;
    case Rule::kFileName:
      need = "the name of a file in Data/simplenums";
      needRussian = "имя файла в папке Data/simplenums";
      break;
    case Rule::kAny:
      break;
  }
  if (!why.empty()) {
    need = why;
    needRussian = whyRussian;
  }
  const bool font = option.rule == Rule::kFont;
  const std::string instead = font ? "the default print font" : option.builtIn;
  const std::string insteadRussian = font ? "шрифт печати по умолчанию" : option.builtIn;
  return {"The " + std::string(option.id) + " value " + shown + " of the options file cannot be used (" + need +
              " is needed); " + instead + " is used instead.",
          "Значение " + std::string(option.id) + " " + shown + " из файла настроек не подходит (нужно " +
              needRussian + "); используется " + insteadRussian + "."};
}

// Text forms in both languages, as the start-up messages are.
void Warn(const std::string& english, const std::string& russian) {
  platform::ShowMessageBox(english + "\r\n" + russian, kOptionsCaption, platform::MessageButtons::Ok,
                           platform::MessageIcon::Warning);
}

// The shipped file has some 3.5 KB; one larger than this is no options file.
constexpr uint64_t kOptionsFileLimit = 1 << 20;

// Parses the text of an options file; fails for a text that does not parse and for one whose root
// (the node after the declaration) is missing.
bool ParseOptionsText(const std::string& bytes, pugi::xml_document& document, std::string& reason) {
  const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!result) {
    reason = result.description();
    return false;
  }
  if (document.first_child().next_sibling().type() != pugi::node_element) {
    reason = "no options element follows the XML declaration";
    return false;
  }
  return true;
}

// Parses an options file. Fails for a file that cannot be read or parsed and for one whose root
// (the node after the declaration) is missing: a file without its declaration yields no options.
bool ParseOptionsFile(const std::filesystem::path& path, pugi::xml_document& document,
                      std::string& reason) {
  const platform::BoundedRead file = platform::ReadFileWithin(path, kOptionsFileLimit);
  if (!file) {
    reason = file.Reason();
    return false;
  }
  return ParseOptionsText(file.bytes, document, reason);
}

// How a file stands as an options file, without reading its options.
enum class OptionsFileState {
  kRead,        // it parses and names options
  kMissing,     // nothing has its name
  kUnreadable,  // the system refuses it, or it is no file
  kDamaged,     // it does not parse, is too large, or names no option
};

// The table's place of the option an entry names. A file lists the options in the table's order,
// so the search starts after the option found last and goes round the table once.
class OptionLookup {
 public:
  std::optional<size_t> Find(std::string_view id) {
    constexpr size_t kCount = std::size(kOptionTable);
    for (size_t step = 0; step < kCount; ++step) {
      const size_t i = (next_ + step) % kCount;
      if (id == kOptionTable[i].id) {
        next_ = i + 1;
        return i;
      }
    }
    return std::nullopt;
  }

 private:
  size_t next_ = 0;
};

// The text of an element's attribute, as GetAttributeText finds it, where the document holds it: the
// first attribute whose name, after its first colon if it has one, is `name`.
// Whether an attribute's name, after its prefix up to the first colon (if any), is `name`: a few
// characters compared in place, for every attribute of every entry of the file.
bool IsLocalName(const char* attributeName, std::string_view name) {
  const char* local = attributeName;
  for (const char* c = attributeName; *c != '\0'; ++c) {
    if (*c == ':') {
      local = c + 1;
      break;
    }
  }
  for (const char wanted : name) {
    if (*local != wanted) return false;
    ++local;
  }
  return *local == '\0';
}

std::optional<std::string_view> AttributeText(const pugi::xml_node& element, std::string_view name) {
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    if (IsLocalName(attribute.name(), name)) return std::string_view(attribute.value());
  }
  return std::nullopt;
}

// Calls `each` with every entry of a parsed options file that has an id, and the id, until `each`
// answers false.
template <typename Each>
void ForEachEntryId(const pugi::xml_document& document, Each each) {
  const pugi::xml_node root = document.first_child().next_sibling();
  for (const pugi::xml_node& entry : root.children()) {
    if (entry.type() != pugi::node_element) continue;
    if (const std::optional<std::string_view> id = AttributeText(entry, "id"); id && !each(entry, *id)) return;
  }
}

// Whether an entry of a parsed options file names an option.
bool NamesAnOption(const pugi::xml_document& document) {
  bool named = false;
  OptionLookup lookup;
  ForEachEntryId(document, [&](const pugi::xml_node&, std::string_view id) {
    named = lookup.Find(id).has_value();
    return !named;
  });
  return named;
}

// `parsed`, when given, keeps the document of a file found kRead.
OptionsFileState CheckOptionsFile(const std::filesystem::path& path, std::string& reason,
                                  pugi::xml_document* parsed = nullptr) {
  const platform::BoundedRead file = platform::ReadFileWithin(path, kOptionsFileLimit);
  switch (file.problem) {
    case platform::ReadProblem::kNone: break;
    case platform::ReadProblem::kMissing: return OptionsFileState::kMissing;
    case platform::ReadProblem::kTooLarge: reason = file.Reason(); return OptionsFileState::kDamaged;
    default: reason = file.Reason(); return OptionsFileState::kUnreadable;
  }
  pugi::xml_document own;
  pugi::xml_document& document = parsed != nullptr ? *parsed : own;
  if (!ParseOptionsText(file.bytes, document, reason)) return OptionsFileState::kDamaged;
  if (!NamesAnOption(document)) {
    reason = "it holds no options";
    return OptionsFileState::kDamaged;
  }
  return OptionsFileState::kRead;
}

// Reads the options a document gives; an option's text the program cannot use is refused and its
// built-in value taken instead. Answers how many of the entries name an option: a well-formed file
// with none (some other XML file) is no options file.
size_t ReadOptions(ProgramOptions& options, const pugi::xml_document& document, std::vector<bool>& given,
                   std::vector<Refusal>& refusals) {
  size_t known = 0;
  OptionLookup lookup;
  ForEachEntryId(document, [&](const pugi::xml_node& entry, std::string_view id) {
    const std::optional<size_t> i = lookup.Find(id);
    if (!i) return true;
    ++known;
    const OptionEntry& option = kOptionTable[*i];
    if (option.read == nullptr) return true;
    if (const std::optional<std::string_view> value = AttributeText(entry, option.attribute)) {
      if (Usable(option, *value)) {
        option.read(options, *value);
      } else {
        refusals.push_back(RefusalOf(option, *value));
        option.read(options, option.builtIn);
      }
      given[*i] = true;
    }
    return true;
  });
  return known;
}

// Every option the program reads takes its built-in value.
void UseBuiltInOptions(ProgramOptions& options) {
  for (const OptionEntry& option : kOptionTable) {
    if (option.read != nullptr) option.read(options, option.builtIn);
  }
}

// An option the file did not give keeps its value when the program can use it, else takes its
// built-in value (a record never loaded before has no prime-table file and no digits of pi).
void MendOptionsNotGiven(ProgramOptions& options, const std::vector<bool>& given) {
  for (size_t i = 0; i < std::size(kOptionTable); ++i) {
    const OptionEntry& option = kOptionTable[i];
    if (given[i] || option.read == nullptr) continue;
    if (!Usable(option, option.write(options))) option.read(options, option.builtIn);
  }
}

// More workers than the machine starts would slow every start and stop of the program, or fail
// them: the count becomes the most it starts.
void ClampWorkersToTheMachine(ProgramOptions& options, std::vector<Refusal>& refusals) {
  const int32_t given = options.AllThreadsCount;
  // Every machine starts the fewest workers the option takes: a count within them asks the system nothing.
  if (given <= option_ranges::kAllThreads.lowest) return;
  const int32_t limit = StartableWorkerCount();
  if (given <= limit) return;
  const std::string shown = option_text::FormatInt(given);
  const std::string most = option_text::FormatInt(limit);
  refusals.push_back(
      {"The AllThreadsCount value " + shown + " of the options file is more workers than this machine starts (at most " +
           most + ", " + option_text::FormatInt(kWorkersPerProcessor) + " for each processor); " + most +
           " is used instead.",
       "Значение AllThreadsCount " + shown + " из файла настроек больше, чем этот компьютер запускает потоков (не больше " +
           most + ", по " + option_text::FormatInt(kWorkersPerProcessor) + " на процессор); используется " + most +
           "."});
  options.AllThreadsCount = limit;
}

}  // namespace

int32_t StartableWorkerCount() {
  int64_t limit = int64_t{kWorkersPerProcessor} * std::max(platform::OnlineProcessorCount(), 1);
  limit = std::min(limit, platform::SystemThreadLimit());
  return static_cast<int32_t>(
      std::clamp<int64_t>(limit, option_ranges::kAllThreads.lowest, option_ranges::kAllThreads.highest));
}

namespace {

std::string DocumentText(const ProgramOptions& options) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = document.append_child("options");
  root.append_attribute("version") = "1.0";
  for (const OptionEntry& option : kOptionTable) {
    pugi::xml_node element = root.append_child("option");
    element.append_attribute("id") = option.id;
    element.append_attribute(option.attribute) = option.write(options).c_str();
  }
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace

// The loader makes the data folder when it finds no user copy in it: one that holds the copy is there.
OptionsLocations OptionsLocations::FromPlatform() {
  return {platform::ProgramFolder(), platform::DataFolderNamed()};
}

std::filesystem::path OptionsLocations::DefaultCopy() const {
  return platform::PathBelow(programFolder, {"Data", ProgramOptions::kOptionsFileName});
}

std::filesystem::path OptionsLocations::UserCopy() const {
  return platform::PathBelow(dataFolder, {ProgramOptions::kOptionsFileName});
}

std::optional<std::string> ProgramOptions::GetAttributeText(const pugi::xml_node& element,
                                                             std::string_view name) {
  if (const std::optional<std::string_view> text = AttributeText(element, name)) return std::string(*text);
  return std::nullopt;
}

void ProgramOptions::Load(bool reset) { Load(reset, OptionsLocations::FromPlatform()); }

void ProgramOptions::Load(bool reset, const OptionsLocations& where) {
  DataFolder = where.dataFolder.string();
  if (DataFolder.empty() || DataFolder.back() != '/') DataFolder.push_back('/');
  QuickRadical = false;
  TrigonometricExact = 1000;
  simplenum.clear();
  DefaultOptionsPath = where.DefaultCopy();
  const std::filesystem::path userCopy = where.UserCopy();

  std::error_code error;
  if (reset) std::filesystem::remove(userCopy, error);
  // A user copy that reads as no options file is moved aside, kept for the user, and seeded anew;
  // one the system refuses to read is left as it is.
  std::optional<std::filesystem::path> setAside;
  std::string damage;
  // A user copy that reads as options is parsed once, here.
  pugi::xml_document document;
  const OptionsFileState userState = CheckOptionsFile(userCopy, damage, &document);
  if (userState == OptionsFileState::kDamaged) {
    // One that cannot be moved is read below as one that cannot be read, and left as it is.
    setAside = platform::SetFileAside(userCopy, nullptr);
  }
  // A user copy just read as options is there: only another one is looked for.
  if (userState != OptionsFileState::kRead && !std::filesystem::exists(userCopy, error)) {
    std::filesystem::create_directories(where.dataFolder, error);
    if (error) {
      platform::ShowMessageBox("Error of creating folder!", "Error", platform::MessageButtons::Ok,
                               platform::MessageIcon::Error);
    }
    // Only a default file that reads as options is copied. A failed copy shows up below as a user
    // copy that cannot be read; a partial one is never left.
    std::string defaultDamage;
    if (CheckOptionsFile(DefaultOptionsPath, defaultDamage) == OptionsFileState::kRead) {
      if (const platform::BoundedRead defaults = platform::ReadFileWithin(DefaultOptionsPath, kOptionsFileLimit)) {
        platform::WriteFileAtomically(userCopy, defaults.bytes);
      }
    }
  }
  if (setAside) {
    const std::string path = userCopy.string();
    const std::string aside = setAside->string();
    Warn("The options file " + path + " is damaged (" + damage + "). It is kept as " + aside +
             "; the options start again from the defaults.",
         "Файл настроек " + path + " повреждён (" + damage + "). Он сохранён как " + aside +
             "; настройки заново берутся из настроек по умолчанию.");
  }

  std::string userReason;
  std::string defaultReason;
  std::vector<bool> given(std::size(kOptionTable), false);
  std::vector<Refusal> refusals;
  // A file whose entries name no option is the wrong file, read as one that cannot be read.
  auto readFile = [&](const std::filesystem::path& path, std::string& reason, bool parsed) {
    if (!parsed && !ParseOptionsFile(path, document, reason)) return false;
    // Without an entry that names an option nothing was read.
    if (ReadOptions(*this, document, given, refusals) == 0) {
      reason = "it holds no options";
      return false;
    }
    return true;
  };
  if (readFile(userCopy, userReason, userState == OptionsFileState::kRead)) {
    // The user's options are read.
  } else if (readFile(DefaultOptionsPath, defaultReason, false)) {
    // The user's file stays as it is: only a save of the options rewrites it.
    const std::string path = userCopy.string();
    Warn("The options file " + path + " cannot be read (" + userReason + "). The default options are used.",
         "Файл настроек " + path + " не удаётся прочитать (" + userReason +
             "). Используются настройки по умолчанию.");
  } else {
    const std::string path = userCopy.string();
    const std::string defaultPath = DefaultOptionsPath.string();
    Warn("Neither the options file " + path + " (" + userReason + ") nor the default options " + defaultPath +
             " (" + defaultReason + ") can be read. The built-in options are used.",
         "Не удаётся прочитать ни файл настроек " + path + " (" + userReason + "), ни настройки по умолчанию " +
             defaultPath + " (" + defaultReason + "). Используются встроенные настройки.");
    UseBuiltInOptions(*this);
    std::fill(given.begin(), given.end(), true);
  }
  MendOptionsNotGiven(*this, given);
  ClampWorkersToTheMachine(*this, refusals);
  if (!refusals.empty()) {
    std::string english;
    std::string russian;
    for (const Refusal& refusal : refusals) {
      english += (english.empty() ? "" : "\r\n") + refusal.english;
      russian += (russian.empty() ? "" : "\r\n") + refusal.russian;
    }
    Warn(english, russian);
  }

  // The machine's memory is asked for only where the file leaves the size to it, and only when the
  // size is first read.
  if (ProgramMemorySizeIndex64 == 0) ProgramMemorySizeIndex64.DeriveWhenRead();
  DeriveStackSize();
  DeriveLogLimit();
  ConfigureTraceLog(true);
}

void ProgramOptions::ConfigureTraceLog(bool chooseNewFile) const {
  TraceLog& log = GlobalTraceLog();
  log.SetEnabled(OutputErrors);
  log.SetFolder(DataFolder);
  log.SetSizeLimit(OutputErrorSizeBytes);
  if (chooseNewFile) {
    if (const std::optional<std::string> fileName = log.NextFileName()) log.SetCurrentFileName(*fileName);
  }
}

bool ProgramOptions::Save() { return Save(OptionsLocations::FromPlatform()); }

bool ProgramOptions::Save(const OptionsLocations& where) {
  const std::filesystem::path userCopy = where.UserCopy();
  std::error_code error;
  std::filesystem::create_directories(where.dataFolder, error);
  const std::optional<platform::WriteFailure> failure = platform::WriteFileAtomically(userCopy, DocumentText(*this));
  const bool saved = !failure;
  if (failure) {
    const std::string reason = failure->Reason();
    const std::string path = userCopy.string();
    platform::ShowMessageBox("The options cannot be saved to " + path + " (" + reason + ").\r\n" +
                                 "Не удаётся сохранить настройки в " + path + " (" + reason + ").",
                             kOptionsCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
  }
  DeriveStackSize();
  DeriveLogLimit();
  ConfigureTraceLog(false);
  return saved;
}

}  // namespace orbenta
