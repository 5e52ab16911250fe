// Reading and writing the options file: one <option id="..." text="..."/> element per option.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <pugixml.hpp>

#include "platform/folders.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "runtime/hex_text.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "settings/library_constants.h"
#include "settings/option_text.h"
#include "settings/program_options.h"

namespace orbenta {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;
constexpr const char* kOptionsCaption = "Orbenta: options";

// One option of the file: its id, the attribute that holds its value, and how the value is read
// into the record and written from it. An option without a reader is written only.
struct OptionEntry {
  const char* id;
  const char* attribute;
  void (*read)(ProgramOptions&, std::string_view text);
  std::string (*write)(const ProgramOptions&);
};

template <auto Field>
constexpr OptionEntry IntOption(const char* id) {
  return {id, "text", [](ProgramOptions& o, std::string_view t) { o.*Field = option_text::ParseInt(t); },
          [](const ProgramOptions& o) { return option_text::FormatInt((o.*Field).get()); }};
}

// Any non-zero number reads as 1.
template <auto Field>
constexpr OptionEntry BoolOption(const char* id) {
  return {id, "text",
          [](ProgramOptions& o, std::string_view t) { o.*Field = option_text::ParseInt(t) != 0; },
          [](const ProgramOptions& o) { return std::string((o.*Field).get() ? "1" : "0"); }};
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

// The options in the order the file holds them.
const OptionEntry kOptionTable[] = {
    {"simplenum", "file", [](O& o, std::string_view t) { o.simplenum = Utf8ToAnsi(t); },
     [](const O& o) { return AnsiToUtf8(o.simplenum); }},
    IntOption<&O::DivExact>("DivExact"),
    IntOption<&O::RadExact>("RadExact"),
    IntOption<&O::LogExact>("LogExact"),
    IntOption<&O::PiCount>("PiCount"),
    IntOption<&O::ExpCount>("ExpCount"),
    {"PiValue", "text", nullptr, [](const O&) { return ConstantText(LibraryConstants::kPi); }},
    {"ExpValue", "text", nullptr, [](const O&) { return ConstantText(LibraryConstants::kE); }},
    IntOption<&O::DegreezType>("DegreezType"),
    // Only the low 16 bits count, as a signed 16-bit number.
    {"DelMoreExist", "text",
     [](O& o, std::string_view t) {
       o.DelMoreExist = static_cast<int16_t>(static_cast<uint16_t>(option_text::ParseInt(t)));
     },
     [](const O& o) { return option_text::FormatInt(o.DelMoreExist.get()); }},
    IntOption<&O::DelMoreMuch>("DelMoreMuch"),
    IntOption<&O::DelMoreStep>("DelMoreStep"),
    IntOption<&O::GraphicDrawMode>("GraphicDrawMode"),
    BoolOption<&O::QuickRadical>("QuickRadical"),
    BoolOption<&O::ExtremeTrigonometric>("ExtremeTrigonometric"),
    IntOption<&O::TrigonometricExact>("TrigonometricExact"),
    IntOption<&O::GraphicDrawBufferIndex>("GraphicDrawBufferIndex"),
    BoolOption<&O::ViewConstAsExtnum>("ViewConstAsExtnum"),
    IntOption<&O::overflowIntIndex>("overflowIntIndex"),
    IntOption<&O::overflowDoubleIndex>("overflowDoubleIndex"),
    // The file holds the exponent kind minus 1.
    {"mantissaType", "text",
     [](O& o, std::string_view t) {
       o.mantissaType = static_cast<int32_t>(static_cast<uint32_t>(option_text::ParseInt(t)) + 1u);
     },
     [](const O& o) {
       return option_text::FormatInt(int64_t{o.mantissaType.get()} - 1);
     }},
    BoolOption<&O::EnableExtNumber>("EnableExtNumber"),
    IntOption<&O::ScriptMemoryIndex>("ScriptMemoryIndex"),
    BoolOption<&O::SaveGraphicalCoordinates>("SaveGraphicalCoordinates"),
    {"DencityGraph", "text", [](O& o, std::string_view t) { o.DencityGraph = option_text::ParseDouble(t); },
     [](const O& o) { return option_text::FormatSingle(o.DencityGraph); }},
    BoolOption<&O::PrintSyntaxHighlighting>("PrintSyntaxHighlighting"),
    BoolOption<&O::UseCustomPrintFont>("UseCustomPrintFont"),
    {"CustomPrintFont", "text", [](O& o, std::string_view t) { o.CustomPrintFont = FontFromHex(t); },
     [](const O& o) { return FontToHex(o.CustomPrintFont); }},
    BoolOption<&O::printTransferLongString>("printTransferLongString"),
    BoolOption<&O::printLineNumber>("printLineNumber"),
    BoolOption<&O::ShowvarQuote>("ShowvarQuote"),
    IntOption<&O::TypeNumber>("TypeNumber"),
    IntOption<&O::DigitRightTransform>("DigitRightTransform"),
    // The stack byte counts are written for information; the load derives them from the index.
    {"StackSizeExecution", "text",
     [](O& o, std::string_view t) {
       o.StackSizeExecution = static_cast<uint64_t>(int64_t{option_text::ParseInt(t)});
     },
     [](const O& o) { return option_text::FormatUnsigned(o.StackSizeExecution); }},
    IntOption<&O::StackSizeExecutionIndex>("StackSizeExecutionIndex"),
    BoolOption<&O::OutputErrors>("OutputErrors"),
    BoolOption<&O::DrawGraphicAsExtNumber>("DrawGraphicAsExtNumber"),
    IntOption<&O::OutputErrorSizeIndex>("OutputErrorSizeIndex"),
    IntOption<&O::OutputErrorBufferSize>("OutputErrorBufferSize"),
    IntOption<&O::SummExact>("SummExact"),
    IntOption<&O::SubtractExact>("SubtractExact"),
    IntOption<&O::StackSizeExecutionIndex>("StackSizeExecutionIndex64"),
    {"StackSizeExecution64", "text",
     [](O& o, std::string_view t) {
       o.StackSizeExecution = static_cast<uint64_t>(int64_t{option_text::ParseInt(t)});
     },
     [](const O& o) {
       return option_text::FormatInt(static_cast<int32_t>(static_cast<uint32_t>(o.StackSizeExecution)));
     }},
    BoolOption<&O::IsStepThreads>("IsStepThreads"),
    IntOption<&O::StepThreads>("StepThreads"),
    IntOption<&O::StepThreadsMemoryIndex>("StepThreadsMemoryIndex"),
    IntOption<&O::ProgramMemorySizeIndex64>("ProgramMemorySizeIndex64"),
    IntOption<&O::OutputDigitExact>("OutputDigitExact"),
    BoolOption<&O::QuickDegree>("QuickDegree"),
    IntOption<&O::AlternateRootIndex>("AlternateRootIndex"),
    IntOption<&O::FastRootIndex>("FastRootIndex"),
    IntOption<&O::ExponentThreadMethodType>("ExponentThreadMethodType"),
    BoolOption<&O::TransformAsOptionExact>("TransformAsOptionExact"),
    BoolOption<&O::NoShowWarningMessage>("NoShowWarningMessage"),
    BoolOption<&O::QuickCalc>("QuickCalc"),
    BoolOption<&O::QuickCalcRadical>("QuickCalcRadical"),
    BoolOption<&O::QuickCalcDegree>("QuickCalcDegree"),
    IntOption<&O::AllThreadsCount>("AllThreadsCount"),
    BoolOption<&O::IsRadicalThreads>("IsRadicalThreads"),
    BoolOption<&O::IsLogarifmThreads>("IsLogarifmThreads"),
    BoolOption<&O::UsingThreads>("UsingThreads"),
    IntOption<&O::RadicalThreadsMemoryIndex>("RadicalThreadsMemoryIndex"),
    IntOption<&O::LogarifmThreadsMemoryIndex>("LogarifmThreadsMemoryIndex"),
    IntOption<&O::RadicalThreadMethodType>("RadicalThreadMethodType"),
    IntOption<&O::LogarifmThreadMethodType>("LogarifmThreadMethodType"),
    // A flag kept as an int: any non-zero number reads as 1.
    {"IsFuncThreads", "text", [](O& o, std::string_view t) { o.IsFuncThreads = option_text::ParseInt(t) != 0 ? 1 : 0; },
     [](const O& o) { return option_text::FormatInt(o.IsFuncThreads.get()); }},
    IntOption<&O::FuncThreadsMemoryIndex>("FuncThreadsMemoryIndex"),
    IntOption<&O::RadicalThreads>("RadicalThreads"),
    IntOption<&O::LogarifmThreads>("LogarifmThreads"),
    IntOption<&O::FuncThreads>("FuncThreads"),
    BoolOption<&O::UseMoreMemory>("UseMoreMemory"),
    BoolOption<&O::UseMoreVirtualMemory>("UseMoreVirtualMemory"),
};

static_assert(std::size(kOptionTable) == 72, "the options file holds 72 options");

// Text forms in both languages, as the start-up messages are.
void Warn(const std::string& english, const std::string& russian) {
  platform::ShowMessageBox(english + "\r\n" + russian, kOptionsCaption, platform::MessageButtons::Ok,
                           platform::MessageIcon::Warning);
}

// Parses an options file. Fails for a file that cannot be read or parsed and for one whose root
// (the node after the declaration) is missing: a file without its declaration yields no options.
bool ParseOptionsFile(const std::filesystem::path& path, pugi::xml_document& document,
                      std::string& reason) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::error_code error;
    reason = std::filesystem::exists(path, error) ? "the file cannot be opened" : "the file does not exist";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!result) {
    reason = result.description();
    return false;
  }
  const pugi::xml_node root = document.first_child().next_sibling();
  if (root.type() != pugi::node_element) {
    reason = "no options element follows the XML declaration";
    return false;
  }
  return true;
}

void ReadOptions(ProgramOptions& options, const pugi::xml_document& document) {
  const pugi::xml_node root = document.first_child().next_sibling();
  for (const pugi::xml_node& entry : root.children()) {
    if (entry.type() != pugi::node_element) continue;
    const std::optional<std::string> id = ProgramOptions::GetAttributeText(entry, "id");
    if (!id) continue;
    for (const OptionEntry& option : kOptionTable) {
      if (*id != option.id) continue;
      if (option.read != nullptr) {
        if (const auto value = ProgramOptions::GetAttributeText(entry, option.attribute)) {
          option.read(options, *value);
        }
      }
      break;
    }
  }
}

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

// Writes the file under a temporary name beside it and renames it into place, so a failure
// leaves the old file whole.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string& reason) {
  std::random_device random;
  const std::filesystem::path temporary =
      path.parent_path() / (path.filename().string() + ".tmp" + std::to_string(random()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      reason = "the file cannot be written";
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    reason = error.message();
    return false;
  }
  return true;
}

}  // namespace

OptionsLocations OptionsLocations::FromPlatform() {
  return {platform::ProgramFolder(), platform::DataFolder()};
}

std::filesystem::path OptionsLocations::DefaultCopy() const {
  return programFolder / "Data" / ProgramOptions::kOptionsFileName;
}

std::filesystem::path OptionsLocations::UserCopy() const {
  return dataFolder / ProgramOptions::kOptionsFileName;
}

std::optional<std::string> ProgramOptions::GetAttributeText(const pugi::xml_node& element,
                                                             std::string_view name) {
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    std::string_view attributeName = attribute.name();
    if (const std::size_t colon = attributeName.find(':'); colon != std::string_view::npos) {
      attributeName.remove_prefix(colon + 1);
    }
    if (attributeName == name) return std::string(attribute.value());
  }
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
  if (!std::filesystem::exists(userCopy, error)) {
    std::filesystem::create_directories(where.dataFolder, error);
    if (error) {
      platform::ShowMessageBox("Error of creating folder!", "Error", platform::MessageButtons::Ok,
                               platform::MessageIcon::Error);
    }
    // A failed copy shows up below as a user copy that cannot be read.
    std::filesystem::copy_file(DefaultOptionsPath, userCopy,
                               std::filesystem::copy_options::overwrite_existing, error);
  }

  pugi::xml_document document;
  std::string userReason;
  std::string defaultReason;
  if (ParseOptionsFile(userCopy, document, userReason)) {
    ReadOptions(*this, document);
  } else if (ParseOptionsFile(DefaultOptionsPath, document, defaultReason)) {
    // The user's file stays as it is: only a save of the options rewrites it.
    const std::string path = userCopy.string();
    Warn("The options file " + path + " cannot be read (" + userReason + "). The default options are used.",
         "Файл настроек " + path + " не удаётся прочитать (" + userReason +
             "). Используются настройки по умолчанию.");
    ReadOptions(*this, document);
  } else {
    const std::string path = userCopy.string();
    const std::string defaultPath = DefaultOptionsPath.string();
    Warn("Neither the options file " + path + " (" + userReason + ") nor the default options " + defaultPath +
             " (" + defaultReason + ") can be read. The built-in options are used.",
         "Не удаётся прочитать ни файл настроек " + path + " (" + userReason + "), ни настройки по умолчанию " +
             defaultPath + " (" + defaultReason + "). Используются встроенные настройки.");
  }

  // Code 4 has no digit base: every base-dependent operation would divide by zero.
  if (TypeNumber < 0 || TypeNumber > 3) {
    Warn("The numeral system " + option_text::FormatInt(TypeNumber.get()) +
             " of the options file cannot be used; numbers are kept in base 10.",
         "Система счисления " + option_text::FormatInt(TypeNumber.get()) +
             " из файла настроек не поддерживается; числа хранятся в десятичной системе.");
    TypeNumber = 0;
  }

  DeriveProgramMemorySize(platform::QueryMemoryStatus().availablePhysical);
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
  std::string reason;
  std::error_code error;
  std::filesystem::create_directories(where.dataFolder, error);
  const bool saved = WriteFileAtomically(userCopy, DocumentText(*this), reason);
  if (!saved) {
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
