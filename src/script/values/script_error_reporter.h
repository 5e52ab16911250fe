#pragma once

// The application's collector of script errors and calculation warnings. It
// lives as long as the process; the script layers reach it through
// ApplicationErrorReporter(), the number core through its sink interface
// (extnum/calculation_errors.h), which the engine start-up installs. Parse and call errors go to the report pane at
// once; warnings are kept as records until the main window writes them out
// after the run. Every text comes from the language section
// "messages"/"errmsg". On a thread with a failure capture in place
// (platform/failure_capture.h) error lines and calculation errors fail the
// captured computation instead, and warnings are dropped.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extnum/calculation_errors.h"
#include "settings/lang_window.h"

namespace orbenta {

// Positions of the "errmsg" texts.
enum ErrorMessageIndex : unsigned {
  kErrorMessageLineBefore = 0,   // before the line number of a parse or call error
  kErrorMessageLineAfter = 1,    // after it
  kErrorMessageDuplicateFunction = 6,  // a function header names a function defined before
  kErrorMessageMissingSemicolon = 7,   // a statement that does not end with ";" on its line
  kErrorMessageIncludeUnreadable = 17,  // an included file that cannot be read
  kErrorMessageFileClosed = 18,         // a file handle used after closefile
  kErrorMessageCountRefused = 19,       // a byte count below 0 or beyond the text
  kErrorMessageReadBounded = 49,        // a read cut at the bound of a file without a known end
  kErrorMessageFileNotWritten = 50,     // the system refused bytes of writefile; its reason follows
  kErrorMessageFileNotClosed = 51,      // the system's close of a file failed; its reason follows
  kErrorMessageReadOnlyFile = 52,       // writefile on a file opened for reading only
  kErrorMessageNoOpenFile = 53,         // writefile on a handle without a file (openfile failed)
  // Why a call that needs a formula or a table got none: "%1" a name, a count, a size.
  kErrorMessageNameHoldsNoFormula = 54,     // "%1" the variable's name
  kErrorMessageArgumentNoFormula = 55,      // the first argument is no formula and names no variable
  kErrorMessageFormulaTargetNoName = 56,    // setformula's first argument names no variable
  kErrorMessageGraphVariableNoText = 57,    // drawgraph's second argument is no text
  kErrorMessageGraphColourNoNumber = 58,    // drawgraph's third argument is no number
  kErrorMessageTableRowCount = 59,          // "%1" from, "%2" to, "%3" the step
  kErrorMessageTableBeyondMemory = 60,      // "%1" the rows, "%2" the bytes
  kErrorMessageWarningRepeated = 61,        // "%1" how often a warning was given on its line
  kErrorMessageBeyondInt = 62,  // "%1" what a built-in's number is ("the length"), "%2" the number
  kErrorMessageIncludeZeroByte = 64,        // "%1" the included file, "%2" the line of its zero byte
  kErrorMessageNameHasNoValue = 65,         // "%1" a name that no variable has
  kErrorMessageNothingToPrint = 66,         // print's arguments give no text
  kErrorMessageFormulaVariableNoText = 67,  // calcfunc's third argument is no text
  kErrorMessageFormulaHasNoVariable = 68,   // "%1" the formula, "%2" the name calcfunc was given
  kErrorMessageListValueNoNumber = 69,      // "%1" the name whose value in calcfunc's list is no number
  kErrorMessageWarningDetail = 9,   // detail of a precision warning, "%" = the record's value
  kErrorMessageWarningLineBefore = 10,  // before the line number of a warning
  kErrorMessageWarningLineAfter = 11,   // after it
  kErrorMessageWarningNumber = 13,      // before the record's number
  kErrorMessageFunctionBefore = 20,     // before the function's name in a call error
  kErrorMessageFunctionAfter = 21,      // after it, before the line number
};

// Positions of the "scripterr" texts: faults in the structure of a script.
enum StructureMessageIndex : unsigned {
  kStructureNestedTooDeeply = 0,   // an expression's brackets nested beyond the limit
  kStructureIncludeCycle = 1,      // an include that leads back to a file being read
  kStructureStrayCloseBrace = 2,   // a "}" that closes nothing
  kStructureElseWithoutIf = 3,
  kStructureCaseOutsideSwitch = 4,  // also `default`
  kStructureBreakOutsideLoop = 5,
  kStructureContinueOutsideLoop = 6,
  kStructureUnclosedBlock = 7,     // a "{" that the text never closes
  kStructureUnclosedQuote = 8,
  kStructureReadingStopped = 9,    // the run was stopped while the script was read
};

class ScriptErrorReporter : public LangWindow, public CalculationErrorSink {
 public:
  // Error and call lines are built in a buffer of this many bytes, its
  // terminator included; longer lines are cut.
  static constexpr std::size_t kLineBufferSize = 1000;
  // Significant digits a record's number shows in its report line.
  static constexpr int32_t kWarningValueDigits = 40;

  ScriptErrorReporter();
  ~ScriptErrorReporter();
  ScriptErrorReporter(const ScriptErrorReporter&) = delete;
  ScriptErrorReporter& operator=(const ScriptErrorReporter&) = delete;

  // Registers the "errmsg" and "scripterr" sections of the loaded language
  // files; true. The first text asked for registers them when no call did:
  // a run without errors never reads them.
  bool LoadMessages();

  // Writes the call's one error line "In function NAME exist errors, Line: N"
  // (N from 1; the words are texts 20 and 21), followed for types 1 to 10 by
  // ": " and the type's text. A null name raises std::bad_alloc. True.
  bool ReportFunctionError(const char* name, int32_t line, int32_t type);
  // The same line followed by ": " and `cause`, what is wrong with the call;
  // the line alone for an empty cause. A null name raises std::bad_alloc. True.
  bool ReportFunctionCause(const char* name, int32_t line, std::string_view cause);
  // Writes text 0, the line number from 1, text 1 and, for types 1 to 10,
  // the type's text, separated by blanks. True.
  bool ReportErrorType(int32_t type, int32_t line);
  // The error line of an expression's error code: ReportErrorType for the
  // codes that are error types, the text of its own for brackets nested too
  // deeply. True.
  bool ReportExpressionError(int32_t code, int32_t line);
  // A script error of the parser that has no error type: text 0, the line
  // number from 1, text 1 and text `message`, separated by blanks, then the
  // subject after a blank when there is one. True.
  bool ReportScriptError(unsigned message, int32_t line, std::string_view subject);
  // The same with "%1", "%2", ... of text `message` replaced by the subjects in order.
  bool ReportFilledError(unsigned message, int32_t line, std::initializer_list<std::string_view> subjects);
  // The same with text `message` of the "scripterr" section.
  bool ReportStructureError(StructureMessageIndex message, int32_t line, std::string_view subject);
  // The number of script-error lines written since the process started (call
  // and type errors, parse errors); warnings are not counted. A headless run
  // compares it before and after the run.
  uint64_t ScriptErrorLines() const noexcept { return errorLines_.load(std::memory_order_relaxed); }
  // The script errors reported by the calling thread since it started: its
  // error lines and calculation errors. A call compares it before and after
  // its arguments are evaluated, so that an error an argument reported is
  // not reported again as the call's.
  static uint64_t ErrorsOfThisThread() noexcept;
  // The text of an error type (1 to 10); empty for other types.
  std::string ErrorTypeText(int32_t type) const;
  // Text `index` of the "errmsg" entry in the ANSI code page.
  std::string MessageText(unsigned index) const { return Message(index); }
  // The same with "%1", "%2", ... replaced by the subjects in order.
  std::string FilledMessage(unsigned index, std::initializer_list<std::string_view> subjects) const;

  // Stores the code as the current error code; returns 0.
  int SetErrorCode(int32_t code) noexcept override;
  int32_t CurrentErrorCode() const noexcept { return errorCode.load(std::memory_order_relaxed); }

  // Appends a record with a copy of `text` (none for a null text), taking the
  // number over. While a run is under way (the installed run control's
  // running flag) it also writes the record's report line (WarningLine) at
  // once, so the report keeps the order in which things happened. A precision
  // warning given before with the same text on the same line only counts
  // the repeat on the first record: a loop tells it once. Called by the
  // calculating threads.
  void AddErrorRecord(int32_t type, const char* text, int32_t line, std::unique_ptr<ExtNumber> number,
                      int32_t value) override;
  std::size_t ErrorRecordCount() const;
  // Calls `visit` for every record in the order they were added.
  void VisitErrorRecords(const std::function<void(const ErrorRecord&)>& visit) const;
  // Deletes every record.
  void ClearErrorRecords();
  // Writes, for each warning that was given more than once, its line again
  // with how often it was given (text 61). The run thread calls it when the
  // statements of a run are over.
  void ReportRepeatedWarnings();
  // The report line of one record, worded as what it is. A calculation error
  // reads as the parse errors do: "Error in line N of the script: TEXT (value:
  // NUMBER)."; a precision warning "Warning in line N of the script: TEXT
  // (value: NUMBER). DETAIL" with the detail's "%" replaced by the record's
  // value. The parts in brackets only when the record has a number.
  std::string WarningLine(const ErrorRecord& record) const;

  // The last code given to SetErrorCode; written by any calculating thread.
  std::atomic<int32_t> errorCode{0};

 private:
  // Text 0, the line number from 1, text 1 and `text`, separated by blanks,
  // cut to the line buffer and written.
  void WriteErrorLine(int32_t line, std::string_view text);
  // A finished error line cut to the line buffer and written, counted once.
  void WriteCountedLine(std::string text);
  // Text `index` of the "errmsg" entry in the ANSI code page.
  std::string Message(unsigned index) const;
  // Text `index` of the "scripterr" entry in the ANSI code page.
  std::string StructureMessage(unsigned index) const;

  // Registers the sections; the caller holds messagesMutex_.
  void RegisterSections() const;

  mutable std::mutex messagesMutex_;  // guards the language entries: their registration against lookups
  mutable int structureEntry_ = 0;      // the entry of the "scripterr" section; guarded by messagesMutex_
  mutable bool sectionsRegistered_ = false;  // guarded by messagesMutex_
  mutable std::mutex recordsMutex_;  // guards records_: workers add while the script thread adds
  std::vector<ErrorRecord> records_;
  std::atomic<uint64_t> errorLines_{0};  // written by any thread that reports
};

ScriptErrorReporter& ApplicationErrorReporter();

}  // namespace orbenta
