/*
 * Words script errors and calculation warnings and sends them to the report. The Report methods
 * build a line that ends in WriteCountedLine, which cuts it, offers it to the thread's failure
 * capture, then counts and writes it. Calculation records come in through AddErrorRecord, which
 * keeps them in a list and writes a line at once during a run. Texts are fetched from language
 * sections registered on first use, with built-in English behind them. Where both locks are
 * needed, recordsMutex_ is taken before messagesMutex_, and new code must keep that order.
 */
#include "script/values/script_error_reporter.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "funclib/xfunclib.h"
#include "platform/code_page.h"
#include "platform/failure_capture.h"
#include "runtime/memory_pointer.h"
#include "runtime/number_text.h"
#include "runtime/report_output.h"
#include "runtime/run_control.h"
#include "runtime/text_conversion.h"
#include "settings/builtin_english.h"

namespace orbenta {
namespace {

// The "errmsg" position of the text of each error type 1 to 10.
constexpr unsigned kErrorTypeMessages[] = {2, 3, 4, 5, 8, 9, 10, 14, 15, 16};

// The expression error codes that have no error type of their own: brackets
// nested too deeply, and a parse that a stop ended.
constexpr int32_t kExpressionNestedTooDeeply = 11;
// Codes 11 and 12 lie just past the ten error types, where ErrorTypeText gives an empty text, so
// ReportExpressionError must catch them before it falls back to ReportErrorType.
constexpr int32_t kExpressionReadingStopped = 12;

// Text `index` of a "messages" section of the built-in English: what a line reads before the
// language files are registered, or without them.
std::u16string EnglishMessage(std::u16string_view section, unsigned index) {
  const std::shared_ptr<const LanguageSection> english = BuiltInEnglishSection(section, u"messages");
  // A missing section, an index past its end and a text marked absent all give the same
  // kMissingText.
  if (!english || index >= english->strings.size() || english->strings[index] == kAbsentLanguageText) {
    return std::u16string(LangWindow::kMissingText);
  }
  return LangWindow::ConvertEscapes(english->strings[index]);
}

// Cuts the text to at most `limit` bytes, never inside a UTF-8 character.
void CutText(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  // text[end] is the first byte to be dropped. If it continues a character, the cut moves back to
  // that character's lead byte, which is dropped too: the bytes 61 C3 A9 with a limit of 2 keep
  // only 61. Other code pages are cut at the plain byte limit.
  if (GetAnsiCodePage() == platform::kCodePageUtf8) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  text.resize(end);
}

// The result is built in one pass over the old text, so a mark inside the replacement is not
// replaced again.
void ReplaceEvery(std::string& text, char mark, std::string_view replacement) {
  std::string result;
  for (const char c : text) {
    if (c == mark) {
      result += replacement;
    } else {
      result += c;
    }
  }
  text = std::move(result);
}

// Hands the line to the calling thread's failure capture when one is in
// place: a captured computation's errors are not the script's.
bool CapturedLine(std::string_view text) {
  platform::FailureCapture* capture = platform::ThreadFailureCapture();
  // False means that the caller still has to count and write the line itself.
  if (capture == nullptr) return false;
  capture->Fail(text);
  return true;
}

// The number in at most `digits` significant digits: a longer one shows its
// first digits, cut, then "..." and its exponent, so that a warning's line
// stays a line whatever the size of the value it names.
std::string ShortNumberText(const ExtNumberOperation& ops, const ExtNumber& number, int32_t digits) {
  const uint64_t limit = static_cast<uint64_t>(digits);
  // Zeros that open a number without an integer part are not significant: with LeftL 0, rightL 50
  // and 2 such zeros, 48 digits count, which is over a limit of 40.
  const int32_t zeros = number.LeftL() == 0 ? CountLeadingZeros(&number) : 0;
  const uint64_t significant = number.LeftL() + number.rightL - static_cast<uint64_t>(zeros);
  if (significant <= limit) return ops.ToText(&number, false);
  // The shifts and the truncation below change the number, so they work on a copy and leave the
  // caller's value whole.
  const std::unique_ptr<ExtNumber> shown = ops.Copy(&number);
  // Brings the point behind the first digit before cutting: a LeftL of 45 is shifted by -44. The
  // distance is capped because the shift is passed as an int32_t.
  if (shown->LeftL() > 1) {
    const uint64_t places = std::min<uint64_t>(shown->LeftL() - 1, std::numeric_limits<int32_t>::max());
    ops.SetNormalMantissa(shown.get(), -static_cast<int32_t>(places));
  } else if (zeros > 0) {
    ops.SetNormalMantissa(shown.get(), zeros);
  }
  // One digit left of the point uses up one of the limit, so 40 leaves 39 places after it; without
  // an integer part all 40 go there. The inner min keeps the unsigned subtraction from wrapping.
  ops.TruncateFraction(shown.get(), shown->LeftL() == 0 ? limit : limit - std::min<uint64_t>(limit, shown->LeftL()));
  std::string text = ops.ToText(shown.get(), false);
  // The dots go before the exponent, as in 1.2345...E44, or to the end when the text has none.
  const std::size_t exponent = text.find('E');
  text.insert(exponent == std::string::npos ? text.size() : exponent, "...");
  return text;
}

// Falls back to a temporary operations object, so a warning can be worded even when no function
// library is in place.
std::string WarningNumberText(const ExtNumber& number) {
  const XFuncLib* library = FuncLibInstance();
  if (library != nullptr && library->numberOps) {
    return ShortNumberText(*library->numberOps, number, ScriptErrorReporter::kWarningValueDigits);
  }
  const ExtNumberOperation operations;
  return ShortNumberText(operations, number, ScriptErrorReporter::kWarningValueDigits);
}

// The number and the value are not compared, so the same text on the same line is a repeat even
// when the value involved differs. A null text matches only a record without text.
bool SameWarning(const ErrorRecord& record, int32_t type, const char* text, int32_t line) {
  if (record.type != type || record.line != line) return false;
  if (!IsValidPointer(text)) return !record.text.has_value();
  return record.text.has_value() && *record.text == text;
}

// The script errors the thread reported.
thread_local uint64_t errorsOfThisThread = 0;

}  // namespace

uint64_t ScriptErrorReporter::ErrorsOfThisThread() noexcept { return errorsOfThisThread; }

ScriptErrorReporter::ScriptErrorReporter() = default;
ScriptErrorReporter::~ScriptErrorReporter() = default;

// Registers both sections again even when a text already did so, replacing the stored entries.
bool ScriptErrorReporter::LoadMessages() {
  const std::lock_guard lock(messagesMutex_);
  RegisterSections();
  return true;
}

void ScriptErrorReporter::RegisterSections() const {
  // The entries are the reporter's cache of the language files' sections: a lookup may fill it.
  auto& self = const_cast<ScriptErrorReporter&>(*this);
  std::u16string caption;
  // The "errmsg" entry becomes the window's own ID, which Message reads back with GetID;
  // "scripterr" needs a field of its own beside it.
  self.SetID(self.LoadWindow(u"errmsg", u"messages", caption));
  structureEntry_ = self.LoadWindow(u"scripterr", u"messages", caption);
  // Set after both loads, so if one of them throws, the next text asked for tries again.
  sectionsRegistered_ = true;
}

std::string ScriptErrorReporter::Message(unsigned index) const {
  std::u16string text;
  {
    // The lock ends before the fallback and the conversion. The mutex is not recursive, so Message
    // must not be called by code that already holds it.
    const std::lock_guard lock(messagesMutex_);
    if (!sectionsRegistered_) RegisterSections();
    text = GetString(index, GetID());
  }
  if (text == kMissingText) text = EnglishMessage(u"errmsg", index);
  return WideToAnsi(text);
}

std::string ScriptErrorReporter::StructureMessage(unsigned index) const {
  std::u16string text;
  {
    const std::lock_guard lock(messagesMutex_);
    if (!sectionsRegistered_) RegisterSections();
    // Differs from Message in the entry it reads and in the English section behind it; an index
    // means different texts in the two.
    text = GetString(index, structureEntry_);
  }
  if (text == kMissingText) text = EnglishMessage(u"scripterr", index);
  return WideToAnsi(text);
}

std::string ScriptErrorReporter::ErrorTypeText(int32_t type) const {
  // Types count from 1 and the array from 0: type 8 reads element 7, which is text 14.
  if (type < 1 || type > static_cast<int32_t>(std::size(kErrorTypeMessages))) return std::string();
  return Message(kErrorTypeMessages[type - 1]);
}

std::string ScriptErrorReporter::FilledMessage(unsigned index, std::initializer_list<std::string_view> subjects) const {
  const std::string pattern = Message(index);
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char digit = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // A placeholder is "%" and a single digit, so "%10" reads as "%1" followed by "0". The pattern
    // "%2 of %1" with subjects a and b gives "b of a". A placeholder without a subject stays as it
    // is, and inserted subjects are not searched for placeholders.
    if (pattern[i] == '%' && digit >= '1' && digit <= '9' &&
        static_cast<std::size_t>(digit - '1') < subjects.size()) {
      text += *(subjects.begin() + (digit - '1'));
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

bool ScriptErrorReporter::ReportFunctionError(const char* name, int32_t line, int32_t type) {
  // A type outside 1 to 10 gives an empty cause, and the line then ends at its number without a
  // colon.
  return ReportFunctionCause(name, line, ErrorTypeText(type));
}

bool ScriptErrorReporter::ReportFunctionCause(const char* name, int32_t line, std::string_view cause) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::string text = Message(kErrorMessageFunctionBefore);
  text += ' ';
  text += name;
  text += ' ';
  text += Message(kErrorMessageFunctionAfter);
  text += ' ';
  // Lines are counted from 0 inside and from 1 in the report: 41 prints as 42. Adding in 64 bits
  // keeps 2147483647 + 1 from being a signed overflow.
  text += IntToAnsiText(static_cast<int32_t>(int64_t{line} + 1));
  if (!cause.empty()) {
    text += ": ";
    text += cause;
  }
  WriteCountedLine(std::move(text));
  return true;
}

bool ScriptErrorReporter::ReportErrorType(int32_t type, int32_t line) {
  WriteErrorLine(line, ErrorTypeText(type));
  return true;
}

bool ScriptErrorReporter::ReportExpressionError(int32_t code, int32_t line) {
  if (code == kExpressionNestedTooDeeply) return ReportStructureError(kStructureNestedTooDeeply, line, {});
  if (code == kExpressionReadingStopped) return ReportStructureError(kStructureReadingStopped, line, {});
  return ReportErrorType(code, line);
}

bool ScriptErrorReporter::ReportStructureError(StructureMessageIndex message, int32_t line,
                                               std::string_view subject) {
  std::string text = StructureMessage(message);
  if (!subject.empty()) {
    text += ' ';
    text += subject;
  }
  WriteErrorLine(line, text);
  return true;
}

// Here the text itself decides where its subjects stand, so a translation can reorder them;
// ReportScriptError can only append one at the end.
bool ScriptErrorReporter::ReportFilledError(unsigned message, int32_t line,
                                            std::initializer_list<std::string_view> subjects) {
  WriteErrorLine(line, FilledMessage(message, subjects));
  return true;
}

bool ScriptErrorReporter::ReportScriptError(unsigned message, int32_t line, std::string_view subject) {
  std::string text = Message(message);
  if (!subject.empty()) {
    text += ' ';
    text += subject;
  }
  WriteErrorLine(line, text);
  return true;
}

void ScriptErrorReporter::WriteErrorLine(int32_t line, std::string_view message) {
  std::string text = Message(kErrorMessageLineBefore);
  text += ' ';
  text += IntToAnsiText(static_cast<int32_t>(int64_t{line} + 1));
  text += ' ';
  text += Message(kErrorMessageLineAfter);
  text += ' ';
  text += message;
  WriteCountedLine(std::move(text));
}

void ScriptErrorReporter::WriteCountedLine(std::string text) {
  // One byte of the buffer size is for the terminator, so a line keeps at most 999 bytes.
  CutText(text, kLineBufferSize - 1);
  // A captured line leaves before both counters, so code that compares counts before and after
  // sees no new error.
  if (CapturedLine(text)) return;
  errorLines_.fetch_add(1, std::memory_order_relaxed);
  ++errorsOfThisThread;
  AppendOutputLine(text);
}

int ScriptErrorReporter::SetErrorCode(int32_t code) noexcept {
  errorCode.store(code, std::memory_order_relaxed);
  return 0;
}

void ScriptErrorReporter::AddErrorRecord(int32_t type, const char* text, int32_t line,
                                         std::unique_ptr<ExtNumber> number, int32_t value) {
  // Under a capture nothing is stored. A calculation error fails the capture, with an empty text
  // for a null one, other types are dropped, and `number` is released on return.
  if (platform::FailureCapture* capture = platform::ThreadFailureCapture()) {
    if (type == kErrorRecordCalculationError) capture->Fail(IsValidPointer(text) ? text : "");
    return;
  }
  // Raises the thread's count but not errorLines_, which counts the lines of WriteCountedLine.
  if (type == kErrorRecordCalculationError) ++errorsOfThisThread;
  if (type == kErrorRecordPrecisionWarning) {
    // The search starts at the newest record, where a loop's repeat is likely to be near. On a
    // match the new number and value are dropped and the first record keeps its own.
    const std::lock_guard lock(recordsMutex_);
    // The same warning again on its line (a loop): counted, not told again.
    const auto given = std::find_if(records_.rbegin(), records_.rend(), [&](const ErrorRecord& record) {
      return SameWarning(record, type, text, line);
    });
    if (given != records_.rend()) {
      ++given->count;
      return;
    }
  }
  ErrorRecord record;
  record.type = type;
  if (IsValidPointer(text)) record.text = std::string(text);
  record.line = line;
  record.number = std::move(number);
  record.value = value;
  // A record made outside a run (the calculator's) belongs to no script's report; whoever computed
  // reads it from the list.
  const RunControl* control = InstalledRunControl();
  // The line must be worded before the record is moved into the list, which takes its text and
  // number away. Doing it here also keeps the number's conversion outside recordsMutex_.
  std::optional<std::string> reportLine;
  if (control != nullptr && control->running.load(std::memory_order_relaxed) != 0) reportLine = WarningLine(record);
  {
    const std::lock_guard lock(recordsMutex_);
    records_.push_back(std::move(record));
  }
  if (reportLine) AppendOutputLine(*reportLine);
}

std::size_t ScriptErrorReporter::ErrorRecordCount() const {
  const std::lock_guard lock(recordsMutex_);
  return records_.size();
}

// The visitor runs with recordsMutex_ held, so it must not call back into methods that lock it,
// such as AddErrorRecord or ErrorRecordCount.
void ScriptErrorReporter::VisitErrorRecords(const std::function<void(const ErrorRecord&)>& visit) const {
  const std::lock_guard lock(recordsMutex_);
  for (const ErrorRecord& record : records_) visit(record);
}

void ScriptErrorReporter::ReportRepeatedWarnings() {
  std::vector<std::string> lines;
  {
    // Message takes messagesMutex_ while this lock is held, which fixes the order of the two. The
    // lines are only gathered here and are written once the lock is free.
    const std::lock_guard lock(recordsMutex_);
    for (const ErrorRecord& record : records_) {
      if (record.type != kErrorRecordPrecisionWarning || record.count < 2) continue;
      std::string line = Message(kErrorMessageWarningLineBefore);
      line += ' ';
      line += IntToAnsiText(static_cast<int32_t>(int64_t{record.line} + 1));
      line += ' ';
      line += Message(kErrorMessageWarningLineAfter);
      if (record.text) {
        line += ' ';
        line += *record.text;
      }
      line += ' ';
      // The view passed here points into a temporary string, which lives until the end of this
      // statement; keeping the list for later use would leave it dangling.
      line += FilledMessage(kErrorMessageWarningRepeated, {std::to_string(record.count)});
      CutText(line, kLineBufferSize - 1);
      lines.push_back(std::move(line));
    }
  }
  for (const std::string& line : lines) AppendOutputLine(line);
}

void ScriptErrorReporter::ClearErrorRecords() {
  // The records are swapped out under the lock and destroyed after it, so freeing many numbers
  // does not hold up threads that add records.
  std::vector<ErrorRecord> released;
  {
    const std::lock_guard lock(recordsMutex_);
    released.swap(records_);
  }
}

std::string ScriptErrorReporter::WarningLine(const ErrorRecord& record) const {
  const bool warning = record.type == kErrorRecordPrecisionWarning;
  std::string line = Message(warning ? kErrorMessageWarningLineBefore : kErrorMessageLineBefore);
  line += ' ';
  line += IntToAnsiText(static_cast<int32_t>(int64_t{record.line} + 1));
  line += ' ';
  line += Message(warning ? kErrorMessageWarningLineAfter : kErrorMessageLineAfter);
  if (record.text) {
    line += ' ';
    line += *record.text;
  }
  // The buffer grows by room for the number, so the number is never cut.
  std::size_t limit = kLineBufferSize - 1;
  if (record.number) {
    const std::string number = WarningNumberText(*record.number);
    // The 4 covers " (", the blank before the number and ")". A number of 43 bytes raises the
    // limit from 999 to 1046.
    limit += number.size() + 4;
    line += " (";
    line += Message(kErrorMessageWarningNumber);
    line += ' ';
    line += number;
    line += ')';
  }
  // The line ends as a sentence unless its text ends with a mark of its own.
  if (std::string_view(".:!?").find(line.back()) == std::string_view::npos) line += '.';
  if (warning) {
    std::string detail = Message(kErrorMessageWarningDetail);
    // Each "%" in the detail becomes the value; unlike in FilledMessage, no digit follows the
    // mark.
    ReplaceEvery(detail, '%', IntToAnsiText(record.value));
    line += ' ';
    line += detail;
  }
  CutText(line, limit);
  return line;
}

// The reporter is built on the first call, and the language lets one thread build it while others
// wait.
ScriptErrorReporter& ApplicationErrorReporter() {
  static ScriptErrorReporter reporter;
  return reporter;
}

}  // namespace orbenta
