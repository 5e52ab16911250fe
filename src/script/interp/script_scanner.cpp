// Stage 1 of ScriptLibrary::Open: the scanner.

#include "script/interp/script_scanner.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/trace_log.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The character classes below are asked of nearly every character of a
// script: they are read from tables.

// Letters, digits, "_" and the bytes of non-ASCII characters continue a word.
constexpr std::array<bool, 256> kWordCharacters = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                  byte == '_' || byte >= 0x80;
  }
  return table;
}();

bool IsWordCharacter(char c) { return kWordCharacters[static_cast<unsigned char>(c)]; }

// A character of a name, a number or a text in a statement: none of the
// expression's operator and bracket characters, nor the ";" and ":" that the
// scanner takes out.
constexpr std::array<bool, 256> kOperandCharacters = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (const char c : std::string_view(" \t\r(),[]{}+-*/%^<>=!&|;:")) table[static_cast<unsigned char>(c)] = false;
  return table;
}();

bool IsOperandCharacter(char c) { return kOperandCharacters[static_cast<unsigned char>(c)]; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Copies a string starting at the opening quote, with its closing quote, a
// backslash pair at a time; stops at the source's end when it is not closed.
void CopyQuoted(std::string_view source, std::string& destination, std::size_t& position) {
  destination += source[position++];
  while (position < source.size()) {
    const char c = source[position];
    if (c == '\\' && position + 1 < source.size()) {
      destination += c;
      destination += source[position + 1];
      position += 2;
      continue;
    }
    destination += c;
    ++position;
    if (c == '"') return;
  }
}

int32_t ParameterType(std::string_view word) {
  if (word == "number") return kParameterNumber;
  if (word == "string") return kParameterString;
  if (word == "object") return kParameterObject;
  return 0;
}

// The header error of a function: a parameter without a known type.
constexpr int32_t kErrorParameterType = 3;

}  // namespace

std::vector<std::string> SplitScriptLines(std::string_view text, const std::function<bool()>& stopRequested) {
  const std::vector<std::string_view> views = SplitScriptLineViews(text, stopRequested);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string_view> SplitScriptLineViews(std::string_view text,
                                                   const std::function<bool()>& stopRequested) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // A script of a million lines takes a while to split: a stop is looked for
  // every kStopCheckLines lines.
  constexpr std::size_t kStopCheckLines = 4096;
  std::size_t start = 0;
  while (true) {
    if (lines.size() % kStopCheckLines == 0 && stopRequested && stopRequested()) break;
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

void ScanToken(std::string_view source, std::string& destination, std::size_t& position, std::string_view stops,
               bool trimTrailing, bool nestBrackets) {
  while (position < source.size()) {
    const char c = source[position];
    if (stops.find(c) != std::string_view::npos) break;
    if (c == '"') {
      CopyQuoted(source, destination, position);
      continue;
    }
    if (c == '(' && nestBrackets) {
      int32_t depth = 0;
      while (position < source.size()) {
        const char inner = source[position];
        if (inner == '"') {
          CopyQuoted(source, destination, position);
          continue;
        }
        destination += inner;
        ++position;
        if (inner == '(') ++depth;
        if (inner == ')' && --depth == 0) break;
      }
      continue;
    }
    destination += c;
    ++position;
  }
  if (trimTrailing) {
    while (!destination.empty() && IsBlank(destination.back())) destination.pop_back();
  }
}

// ---- Scanner ------------------------------------------------------------------------------------

ScriptScanner::ScriptScanner(ScriptLibrary& library, ScriptInclude* include)
    : library_(library), include_(include) {}

void ScriptScanner::EnterLine(std::size_t start) {
  const std::size_t end = text_.find('\n', start);
  current_ = text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  while (!current_.empty() && current_.back() == '\r') current_.remove_suffix(1);
  nextLineStart_ = end == std::string_view::npos ? std::string_view::npos : end + 1;
}

bool ScriptScanner::Scan(std::string_view text) {
  const auto stopped = [this] { return library_.stop.load(std::memory_order_relaxed) != 0; };
  text_ = text;
  line_ = 0;
  // An included file's reading stopped is told at the line of its `include`.
  const auto stoppedLine = [this] { return include_ != nullptr ? include_->line : static_cast<int32_t>(line_); };
  if (text.empty()) {
    if (!stopped()) return true;
    ApplicationErrorReporter().ReportStructureError(kStructureReadingStopped, stoppedLine(), {});
    return false;
  }
  EnterLine(0);
  while (true) {
    // A stop asked for while a long script is read ends the reading at once.
    if (stopped()) {
      ApplicationErrorReporter().ReportStructureError(kStructureReadingStopped, stoppedLine(), {});
      return false;
    }
    if (!ScanLine() || linkFailed_) return false;
    if (!HasNextLine()) return true;
    NextLine();
  }
}

bool ScriptScanner::ScanLine() {
  // A statement ends on its own line: the buffer starts empty on every line.
  buffer_.clear();
  position_ = 0;
  while (!linkFailed_) {
    const std::size_t blankStart = position_;
    while (position_ < Line().size() && (IsBlank(Line()[position_]) || Line()[position_] == '\r')) ++position_;
    if (position_ >= Line().size()) break;
    const char c = Line()[position_];
    const char next = position_ + 1 < Line().size() ? Line()[position_ + 1] : '\0';
    // Blanks go, except one between two operands ("e steps"), which the
    // expression must see to refuse them: they are never one name; and one
    // between two signs that side by side would be a step: "5 - -3" is 5
    // minus -3, never "5--3". Other operators close up as written ("+ =").
    if (position_ > blankStart && !buffer_.empty() &&
        ((IsOperandCharacter(buffer_.back()) && IsOperandCharacter(c)) ||
         (c == buffer_.back() && (c == '+' || c == '-')))) {
      buffer_ += ' ';
    }
    if (c == '"') {
      if (!CopyString()) return false;
      continue;
    }
    if (c == ':') {
      AddDelimiter(kDelimiterColon);
      ++position_;
      continue;
    }
    if (c == ';') {
      if (!CompleteStatement()) return false;
      ++position_;
      AddDelimiter(kDelimiterSemicolon);
      continue;
    }
    if ((c == '{' || c == '}') && parenthesisDepth_ == 0 && squareDepth_ == 0) {
      ++position_;
      AddDelimiter(c == '{' ? kDelimiterOpenBrace : kDelimiterCloseBrace);
      continue;
    }
    if (c == '/' && next == '/') break;
    if (c == '/' && next == '*') {
      SkipBlockComment();
      continue;
    }
    if (c == '(') ++parenthesisDepth_;
    if (c == ')') --parenthesisDepth_;
    if (c == '[') ++squareDepth_;
    if (c == ']') --squareDepth_;
    if (buffer_.empty()) bufferLine_ = line_;
    // A run of word characters goes in whole: none of them ends or opens
    // anything, and a keyword is looked for only after a word's last one.
    std::size_t end = position_ + 1;
    const bool word = IsWordCharacter(c);
    if (word) {
      while (end < Line().size() && IsWordCharacter(Line()[end])) ++end;
    }
    buffer_.append(Line().substr(position_, end - position_));
    position_ = end;
    const int32_t keyword = word ? RecognisedKeyword() : kKeywordNone;
    if (keyword != kKeywordNone) {
      buffer_.clear();
      if (!ScanKeyword(keyword)) return false;
    }
  }
  if (linkFailed_) return false;
  if (!buffer_.empty()) {
    ApplicationErrorReporter().ReportScriptError(kErrorMessageMissingSemicolon, static_cast<int32_t>(bufferLine_),
                                                 std::string_view());
    return false;
  }
  return true;
}

bool ScriptScanner::CopyString() {
  if (buffer_.empty()) bufferLine_ = line_;
  const std::size_t startLine = line_;
  buffer_ += '"';
  ++position_;
  while (true) {
    while (position_ < Line().size()) {
      // The characters up to the next quote or backslash go in at once.
      std::size_t end = position_;
      while (end < Line().size() && Line()[end] != '"' && Line()[end] != '\\') ++end;
      buffer_.append(Line().substr(position_, end - position_));
      position_ = end;
      if (position_ >= Line().size()) break;
      const char c = Line()[position_];
      if (c == '\\' && position_ + 1 < Line().size()) {
        buffer_ += c;
        buffer_ += Line()[position_ + 1];
        position_ += 2;
        continue;
      }
      buffer_ += c;
      ++position_;
      if (c == '"') return true;
    }
    // An open string goes on at the start of the next line; the text must
    // close it.
    if (!HasNextLine()) {
      ApplicationErrorReporter().ReportStructureError(kStructureUnclosedQuote, static_cast<int32_t>(startLine), {});
      return false;
    }
    buffer_ += "\n\r";
    NextLine();
    position_ = 0;
  }
}

void ScriptScanner::SkipBlockComment() {
  position_ += 2;
  while (true) {
    const std::size_t end = Line().find("*/", position_);
    if (end != std::string::npos) {
      position_ = end + 2;
      return;
    }
    if (!HasNextLine()) {
      position_ = Line().size();
      return;
    }
    NextLine();
    position_ = 0;
  }
}

bool ScriptScanner::CompleteStatement() {
  if (buffer_.empty()) return true;
  ParsedItem item;
  item.kind = kItemStatement;
  item.line = static_cast<int32_t>(bufferLine_);
  item.expression = std::make_unique<EquationItem>();
  item.expression->line = item.line;
  item.expression->SetStatement(std::string_view(buffer_));
  if (item.expression->error != 0) {
    ApplicationErrorReporter().ReportExpressionError(item.expression->error, item.line);
    return false;
  }
  buffer_.clear();
  Append(item);
  return true;
}

void ScriptScanner::AddDelimiter(int32_t delimiter) {
  const auto line = static_cast<int32_t>(line_);
  if (linker_ != nullptr) {
    // The linker takes a delimiter's kind and line alone: no item is made for it.
    CountItem(line);
    if (!linkFailed_ && !linker_->AddDelimiter(delimiter, line)) linkFailed_ = true;
    return;
  }
  ParsedItem item;
  item.kind = kItemDelimiter;
  item.delimiter = delimiter;
  item.line = line;
  if (GlobalTraceLog().Enabled()) item.text = Line().substr(0, position_);
  Append(item);
}

ScriptScanner::ItemPlace ScriptScanner::CountItem(int32_t line) {
  if (sequenceLine_ != static_cast<std::size_t>(line)) {
    sequenceLine_ = static_cast<std::size_t>(line);
    sequence_ = 0;
  }
  return ItemPlace{sequence_++, itemCount_++};
}

void ScriptScanner::Append(ParsedItem& item) {
  const ItemPlace place = CountItem(item.line);
  item.sequence = place.sequence;
  item.position = place.position;
  if (linker_ == nullptr) {
    items_.push_back(std::make_unique<ParsedItem>(std::move(item)));
  } else if (!linkFailed_ && !linker_->Add(item)) {
    linkFailed_ = true;
  }
}

int32_t ScriptScanner::RecognisedKeyword() const {
  // A keyword counts only as a whole word: "formula = 2;" is no `for`.
  if (position_ < Line().size() && IsWordCharacter(Line()[position_])) return kKeywordNone;
  // Asked after every word: the keywords are words of 2 to 8 small letters,
  // at most two of each length, so a buffer is held against those of its length.
  constexpr std::size_t kLongest = 8;
  const std::size_t size = buffer_.size();
  if (size < 2 || size > kLongest || buffer_.back() < 'a' || buffer_.back() > 'z') return kKeywordNone;
  struct Spelling {
    int32_t keyword = kKeywordNone;
    std::string_view text;
  };
  using SameLength = std::array<Spelling, 2>;
  static const std::array<SameLength, kLongest + 1> byLength = [] {
    std::array<SameLength, kLongest + 1> table{};
    for (int32_t keyword = kKeywordBreak; keyword <= kKeywordInclude; ++keyword) {
      const std::string_view text = KeywordText(keyword);
      SameLength& spellings = table[text.size()];
      spellings[spellings[0].keyword == kKeywordNone ? 0 : 1] = Spelling{keyword, text};
    }
    return table;
  }();
  for (const Spelling& spelling : byLength[size]) {
    if (std::string_view(buffer_) == spelling.text) return spelling.keyword;
  }
  return kKeywordNone;
}

bool ScriptScanner::ExpectOpening(const ParsedItem& item) {
  SkipBlanks();
  if (position_ < Line().size() && Line()[position_] == '(') {
    ++position_;
    return true;
  }
  // A condition or loop header without its bracket.
  ApplicationErrorReporter().ReportErrorType(kEquationSyntaxError, item.line);
  return false;
}

bool ScriptScanner::Expect(const ParsedItem& item, char character) {
  if (position_ < Line().size() && Line()[position_] == character) {
    ++position_;
    return true;
  }
  // The part ran to the end of its line: its bracket, or its ";", is missing.
  ApplicationErrorReporter().ReportErrorType(kEquationUnbalancedBrackets, item.line);
  return false;
}

void ScriptScanner::SkipBlanks() {
  while (position_ < Line().size() && IsBlank(Line()[position_])) ++position_;
}

void ScriptScanner::SkipTo(char character) {
  const std::size_t found = Line().find(character, position_);
  position_ = found == std::string::npos ? Line().size() : found;
}

void ScriptScanner::SkipPast(char character) {
  SkipTo(character);
  if (position_ < Line().size()) ++position_;
}

bool ScriptScanner::ScanPart(ParsedItem& item, std::string_view stops) {
  std::string part;
  ScanToken(Line(), part, position_, stops, true, true);
  auto expression = std::make_unique<EquationItem>();
  expression->line = item.line;
  // An empty part (for (;;), return;) is no expression to check.
  if (!Trimmed(part).empty()) {
    expression->SetEquation(std::string_view(part));
    if (expression->error != 0) {
      ApplicationErrorReporter().ReportExpressionError(expression->error, item.line);
      return false;
    }
  }
  item.expressions.push_back(std::move(expression));
  return true;
}

bool ScriptScanner::ScanKeyword(int32_t keyword) {
  ParsedItem item;
  item.kind = kItemKeyword;
  item.keywords.push_back(keyword);
  item.line = static_cast<int32_t>(line_);
  bool accepted = true;
  switch (keyword) {
    case kKeywordBreak:
    case kKeywordContinue:
      // The ";" is left for the scan: it ends an `if` that holds the statement.
      SkipTo(';');
      break;
    case kKeywordCase:
      SkipBlanks();
      accepted = ScanPart(item, ":");
      if (position_ < Line().size()) ++position_;
      break;
    case kKeywordDefault:
      SkipPast(':');
      break;
    case kKeywordDo:
      break;
    case kKeywordFor:
      accepted = ExpectOpening(item) && ScanPart(item, ";") && Expect(item, ';') && ScanPart(item, ";") &&
                 Expect(item, ';') && ScanPart(item, ")") && Expect(item, ')');
      break;
    case kKeywordWhile:
    case kKeywordIf:
    case kKeywordSwitch:
      accepted = ExpectOpening(item) && ScanPart(item, ")") && Expect(item, ')');
      break;
    case kKeywordElse: {
      std::size_t look = position_;
      while (look < Line().size() && IsBlank(Line()[look])) ++look;
      const bool followedByIf = Line().compare(look, 2, "if") == 0 &&
                                (look + 2 >= Line().size() || !IsWordCharacter(Line()[look + 2]));
      if (followedByIf) {
        item.keywords.push_back(kKeywordIf);
        position_ = look + 2;
        accepted = ExpectOpening(item) && ScanPart(item, ")") && Expect(item, ')');
      }
      break;
    }
    case kKeywordReturn:
      SkipBlanks();
      accepted = ScanPart(item, ";");  // the ";" is left for the scan, as after `break`
      break;
    case kKeywordFunction:
      accepted = ScanFunctionHeader(item);
      break;
    case kKeywordInclude:
      accepted = ScanInclude(item);
      break;
    default:
      break;
  }
  if (!accepted) return false;
  if (GlobalTraceLog().Enabled()) item.text = Line().substr(0, position_);
  Append(item);
  return true;
}

bool ScriptScanner::ScanFunctionHeader(ParsedItem& item) {
  SkipBlanks();
  ScanToken(Line(), item.functionName, position_, " (\t", false, false);
  SkipBlanks();
  // A header is a name and its parameter list, both on the header's line.
  if (item.functionName.empty() || position_ >= Line().size() || Line()[position_] != '(') {
    ApplicationErrorReporter().ReportErrorType(kEquationSyntaxError, item.line);
    return false;
  }
  ++position_;
  std::string list;
  while (position_ < Line().size() && Line()[position_] != ')') list += Line()[position_++];
  if (!Expect(item, ')')) return false;

  if (!Trimmed(list).empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = list.find(',', start);
      const std::string_view piece =
          Trimmed(std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      std::size_t split = 0;
      while (split < piece.size() && !IsBlank(piece[split])) ++split;
      const int32_t type = ParameterType(piece.substr(0, split));
      const std::string_view name = Trimmed(piece.substr(split));
      if (type == 0 || name.empty()) {
        ApplicationErrorReporter().ReportErrorType(kErrorParameterType, item.line);
        return false;
      }
      item.paramTypes.push_back(type);
      item.paramNames.emplace_back(name);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  // A name is defined once: a second definition would hide behind the first.
  if (library_.FindFunction(item.functionName) != nullptr) {
    ApplicationErrorReporter().ReportScriptError(kErrorMessageDuplicateFunction, item.line, item.functionName);
    return false;
  }
  auto function = std::make_unique<ScriptFunction>();
  function->name = item.functionName;
  for (std::size_t i = 0; i < item.paramNames.size(); ++i) {
    function->params.AddItem(item.paramNames[i].c_str(), nullptr);
    function->paramNames.push_back(item.paramNames[i]);
    function->paramTypes.push_back(item.paramTypes[i]);
  }
  library_.AddFunction(std::move(function), include_);
  return true;
}

bool ScriptScanner::ScanInclude(ParsedItem& item) {
  SkipPast('"');
  std::string fileName;
  while (position_ < Line().size() && Line()[position_] != '"') fileName += Line()[position_++];
  if (position_ < Line().size()) ++position_;

  ScriptInclude* record = library_.FindInclude(fileName);
  if (record != nullptr && record->loaded == 0) {
    // Named while it is being read: the file includes itself.
    ApplicationErrorReporter().ReportStructureError(kStructureIncludeCycle, item.line, library_.IncludeChain(fileName));
    return false;
  }
  if (record == nullptr) {
    auto created = std::make_unique<ScriptInclude>();
    created->fileName = fileName;
    record = library_.AddInclude(std::move(created));
    const std::filesystem::path& folder = include_ != nullptr ? include_->folder : library_.scriptFolder;
    if (!library_.LoadInclude(fileName, folder, item.line)) return false;
  }
  item.include = record;
  return true;
}

}  // namespace orbenta
