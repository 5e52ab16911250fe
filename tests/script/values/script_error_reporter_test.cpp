/*
 * Compares the exact text, order and number of the lines a script error reporter writes with
 * literal strings, reading them from a recorded report pane. The fixture swaps process-wide state
 * (function library, run control, current and default language) around each test and puts it back.
 * An error enters by a direct call or through the installed calculation sink, and becomes an
 * output line, a stored record with its line or, under a failure capture, text held by the capture
 * alone. Line numbers go in counted from zero and come out counted from one. Several tests use
 * more threads, because counters, records and lazily loaded texts must hold up under them.
 */
#include "script/values/script_error_reporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "platform/failure_capture.h"
#include "platform/folders.h"
#include "runtime/run_control.h"
#include "settings/app_context.h"
#include "support/recording_report_output.h"
#include "support/scoped_languages.h"

namespace orbenta {
namespace {

// The English language file as current and default language, a reporter that
// took its texts from it, the report pane recorded and a run under way.
class ErrorReporterTest : public ::testing::Test {
 protected:
  // The old library and run control are read in the initializer list, before the body replaces
  // them.
  ErrorReporterTest() : previousLibrary_(FuncLibInstance()), previousControl_(InstalledRunControl()) {
    SetFuncLibInstance(&library_);
    // Records write their lines only while this flag is set; at 0 they are stored silently, which
    // RecordLinesKeepTheirPlaceAmongTheOtherLines relies on.
    run_.running.store(1);
    InstallRunControl(&run_);
    AppContext& app = App();
    // Moving the languages out keeps the previous objects alive in the fixture, so the destructor
    // can hand the same ones back.
    previousLanguage_ = std::move(app.language);
    previousDefault_ = std::move(app.defaultLanguage);
    const auto file = platform::ProgramFolder() / "Data" / "Languages" / "english.xml";
    app.language = std::make_unique<CLanguageItem>();
    app.defaultLanguage = std::make_unique<CLanguageItem>();
    // The ASSERT macros cannot be used in a constructor, so a failed load is noted and the set-up
    // carries on.
    EXPECT_EQ(app.language->Load(file), 1);
    EXPECT_EQ(app.defaultLanguage->Load(file), 1);
    // reporter_ is constructed before this body runs, so its texts are loaded here, once the
    // English files are in place.
    EXPECT_TRUE(reporter_.LoadMessages());
  }
  // The destructor body runs before the members are destroyed, so the global pointers leave
  // library_ and run_ while both still exist.
  ~ErrorReporterTest() override {
    App().language = std::move(previousLanguage_);
    App().defaultLanguage = std::move(previousDefault_);
    SetFuncLibInstance(previousLibrary_);
    InstallRunControl(previousControl_);
  }

  XFuncLib library_;
  RunControl run_;
  ScriptErrorReporter reporter_;
  test::ScopedRecordingReportOutput output_;

 private:
  // Borrowed pointers, held only to be put back; the two languages below are owned for the length
  // of the test.
  XFuncLib* previousLibrary_;
  RunControl* previousControl_;
  std::unique_ptr<CLanguageItem> previousLanguage_;
  std::unique_ptr<CLanguageItem> previousDefault_;
};

// Makes the reporter the number core's sink for one test.
class InstalledSink {
 public:
  // previous_ is taken before the new sink goes in. The sink is not owned and must outlive this
  // object.
  explicit InstalledSink(CalculationErrorSink& sink) : previous_(CalculationErrorSinkInstance()) {
    InstallCalculationErrorSink(&sink);
  }
  ~InstalledSink() { InstallCalculationErrorSink(previous_); }
  // A copy would put the previous sink back a second time, at the end of its own life.
  InstalledSink(const InstalledSink&) = delete;
  InstalledSink& operator=(const InstalledSink&) = delete;

 private:
  CalculationErrorSink* previous_;
};

TEST_F(ErrorReporterTest, ErrorLinesNameTheLineFromOneAndTheTypesText) {
  struct Case {
    int32_t type;
    int32_t line;
    const char* expected;
  };
  const Case cases[] = {
      {2, 0, "Error in line 1 of the script: the brackets do not match."},
      {1, 9, "Error in line 10 of the script: the function called is neither built in nor defined in the script."},
      {3, 4, "Error in line 5 of the script: a parameter in the function header has no known type."},
      {5, 1, "Error in line 2 of the script: an item of the expression is empty."},
      {9, 1, "Error in line 2 of the script: formulas are indexed more than three levels deep, or a list of names "
             "is missing."},
      {8, 0, "Error in line 1 of the script: the operation cannot be applied to this value."},
      {0, 0, "Error in line 1 of the script: "},   // no such type: the frame only
      {11, 6, "Error in line 7 of the script: "},
      {-1, 2, "Error in line 3 of the script: "},
  };
  for (const Case& c : cases) {
    // Without this, lines of earlier cases would pile up and the comparison with a single line
    // would fail.
    output_.Clear();
    EXPECT_TRUE(reporter_.ReportErrorType(c.type, c.line));
    EXPECT_EQ(output_.Lines(), std::vector<std::string>{c.expected}) << "type " << c.type;
  }
}

TEST_F(ErrorReporterTest, ACallErrorIsOneLineCountedOnceThatSaysWhatIsWrongWhereThatIsKnown) {
  // Differences are checked instead of totals, since the thread's counter is static and may
  // already hold errors of earlier tests.
  const uint64_t linesBefore = reporter_.ScriptErrorLines();
  const uint64_t threadBefore = ScriptErrorReporter::ErrorsOfThisThread();
  EXPECT_TRUE(reporter_.ReportFunctionError("log", 0, 0));
  EXPECT_TRUE(reporter_.ReportFunctionError("f", 41, 2));
  EXPECT_TRUE(reporter_.ReportFunctionError("g", 1, 99));
  // Here the reason arrives as ready text instead of a type. An empty reason ends the line after
  // its number, as an unknown type does.
  EXPECT_TRUE(reporter_.ReportFunctionCause("calcfunc", 2, "the formula x^2+1 has no variable y"));
  EXPECT_TRUE(reporter_.ReportFunctionCause("calcfunc", 3, ""));
  EXPECT_EQ(output_.Lines(), (std::vector<std::string>{
                                 "In function log exist errors, Line: 1",
                                 "In function f exist errors, Line: 42: the brackets do not match.",
                                 "In function g exist errors, Line: 2",
                                 "In function calcfunc exist errors, Line: 3: the formula x^2+1 has no variable y",
                                 "In function calcfunc exist errors, Line: 4",
                             }));
  EXPECT_EQ(reporter_.ScriptErrorLines() - linesBefore, 5u);
  EXPECT_EQ(ScriptErrorReporter::ErrorsOfThisThread() - threadBefore, 5u);
  // Another thread's errors are its own.
  std::thread([&] {
    // The new thread takes its own baseline. The error type and the calculation record add one
    // each, the precision warning nothing, which gives 2.
    const uint64_t before = ScriptErrorReporter::ErrorsOfThisThread();
    reporter_.ReportErrorType(2, 0);
    reporter_.AddErrorRecord(kErrorRecordCalculationError, "Division", 0, nullptr, 0);
    reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, "Division", 0, nullptr, 3);
    EXPECT_EQ(ScriptErrorReporter::ErrorsOfThisThread() - before, 2u) << "a warning is no error";
  }).join();
  EXPECT_EQ(ScriptErrorReporter::ErrorsOfThisThread() - threadBefore, 5u);
  // A null name is answered with an exception, not with a line that lacks the name.
  EXPECT_THROW(reporter_.ReportFunctionError(nullptr, 0, 0), std::bad_alloc);
  EXPECT_THROW(reporter_.ReportFunctionCause(nullptr, 0, "x"), std::bad_alloc);
}

TEST_F(ErrorReporterTest, LinesAreCutToTheirBuffer) {
  // Long enough to overflow the line buffer, so the result is cut one character short of the
  // buffer size. The check on the first 14 characters ("In function " is 12, plus two of the name)
  // shows that the start survives and the tail is lost.
  const std::string name(2000, 'n');
  reporter_.ReportFunctionError(name.c_str(), 0, 0);
  const std::vector<std::string> lines = output_.Lines();
  // Stops the test here when the line is absent, because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), ScriptErrorReporter::kLineBufferSize - 1);
  EXPECT_EQ(lines[0].substr(0, 14), "In function nn");
}

TEST_F(ErrorReporterTest, EachRecordReadsAsWhatItIs) {
  reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, "Division", 3, library_.numberOps->FromText("0.125", 0), 12);
  reporter_.AddErrorRecord(kErrorRecordCalculationError, "Division by zero", 0, library_.numberOps->FromText("1.5", 0),
                           0);
  reporter_.AddErrorRecord(kErrorRecordCalculationError, "operator * does not apply to a text and a number", 4,
                           nullptr, 0);
  // A null text is allowed. The warning still has its precision sentence, while the error below
  // shrinks to its frame, here without a space after the colon.
  reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, nullptr, 7, nullptr, 5);
  reporter_.AddErrorRecord(kErrorRecordCalculationError, nullptr, 1, nullptr, 0);
  // Each record's line is written when it is added. A calculation error reads as the other
  // errors do, a warning as a warning; no line dangles.
  EXPECT_EQ(output_.Lines(),
            (std::vector<std::string>{
                "Warning in line 4 of the script: Division (value: 0.125). A precision of 12 fraction digits keeps "
                "its significant digits.",
                "Error in line 1 of the script: Division by zero (value: 1.5).",
                "Error in line 5 of the script: operator * does not apply to a text and a number.",
                "Warning in line 8 of the script: A precision of 5 fraction digits keeps its significant digits.",
                "Error in line 2 of the script:",
            }));
  // The records stay, for the count at the end of the run, until they are cleared.
  EXPECT_EQ(reporter_.ErrorRecordCount(), 5u);
  reporter_.ClearErrorRecords();
  EXPECT_EQ(reporter_.ErrorRecordCount(), 0u);
}

// A record's line takes its place among the lines written before and after it.
// A record made outside a run (the calculator's) is kept for its reader and
// written nowhere.
TEST_F(ErrorReporterTest, RecordLinesKeepTheirPlaceAmongTheOtherLines) {
  // Script output and record lines go through the same recorded pane, which is what makes their
  // order comparable.
  AppendOutputLine("1 squared is 1");
  reporter_.AddErrorRecord(kErrorRecordCalculationError, "operator * does not apply to a text and a number", 4,
                           nullptr, 0);
  AppendOutputLine("done");
  EXPECT_EQ(output_.Lines(), (std::vector<std::string>{
                                 "1 squared is 1",
                                 "Error in line 5 of the script: operator * does not apply to a text and a number.",
                                 "done",
                             }));
  // With the run ended, the next record raises the count from 1 to 2 while the pane stays at three
  // lines.
  run_.running.store(0);
  reporter_.AddErrorRecord(kErrorRecordCalculationError, "Division by zero", 0, nullptr, 0);
  EXPECT_EQ(output_.Lines().size(), 3u);
  EXPECT_EQ(reporter_.ErrorRecordCount(), 2u);
}

TEST_F(ErrorReporterTest, InRussianEveryLineIsRussianWhole) {
  const test::ScopedLanguages russian(test::ShippedLanguage("russian.xml"), test::ShippedLanguage("english.xml"));
  // reporter_ already holds the English texts from the fixture, so a fresh reporter is needed to
  // pick up the Russian ones.
  ScriptErrorReporter reporter;
  reporter.LoadMessages();
  reporter.ReportFunctionError("drawgraph", 2, 0);
  // The subjects put into text 22 are messages themselves, 26 for the text and 24 for the number,
  // so the whole sentence is in one language. The temporary string behind c_str() lives until the
  // call has returned.
  reporter.AddErrorRecord(kErrorRecordCalculationError,
                          reporter.FilledMessage(22, {"*", reporter.MessageText(26), reporter.MessageText(24)}).c_str(),
                          4, nullptr, 0);
  reporter.AddErrorRecord(kErrorRecordPrecisionWarning, "Деление", 0, library_.numberOps->FromText("0.5", 0), 60);
  EXPECT_EQ(output_.Lines(),
            (std::vector<std::string>{
                "В функции drawgraph есть ошибки, строка: 3",
                "Ошибка в строке 5 сценария: оператор * нельзя применить к тексту и числу.",
                "Предупреждение в строке 1 сценария: Деление (значение: 0.5). Точность в 60 знаков после запятой "
                "сохраняет его значащие цифры.",
            }));
}

// A reporter nobody registered the sections of takes them from the language files when its first
// text is asked for, on whichever threads ask at once, and writes every line as a registered one.
TEST_F(ErrorReporterTest, TheFirstTextAskedForTakesTheLanguageFilesSections) {
  const test::ScopedLanguages russian(test::ShippedLanguage("russian.xml"), test::ShippedLanguage("english.xml"));
  ScriptErrorReporter registered;
  registered.LoadMessages();
  // LoadMessages is left out on purpose: the threads below make the first request for a text.
  ScriptErrorReporter lazy;
  constexpr int kThreads = 6;
  // Sized before the threads start, so each thread writes to its own element and the vector never
  // reallocates under them.
  std::vector<std::string> firstTexts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&lazy, &firstTexts, t] { firstTexts[t] = lazy.MessageText(kErrorMessageFunctionBefore); });
  }
  // The joins must come before firstTexts is read.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& text : firstTexts) EXPECT_EQ(text, "В функции");
  for (unsigned index = 0; index <= 69; ++index) {
    EXPECT_EQ(lazy.MessageText(index), registered.MessageText(index)) << index;
  }
  // Its first text is needed inside ReportStructureError, a different way into the lazy loading
  // from MessageText.
  ScriptErrorReporter structure;  // a structure error first
  for (ScriptErrorReporter* reporter : {&registered, &structure}) {
    reporter->ReportStructureError(kStructureStrayCloseBrace, 3, {});
    reporter->ReportStructureError(kStructureUnclosedQuote, 4, "\"a");
  }
  const std::vector<std::string> lines = output_.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(lines[3], lines[1]);
  // rfind with position 0 tests for a prefix. It rules out that both reporters agree merely
  // because both fell back to English.
  EXPECT_EQ(lines[0].rfind("Ошибка", 0), 0u) << lines[0];
}

TEST_F(ErrorReporterTest, WithoutTheLaterTextsInItsLanguageTheReporterWritesTheEnglishOnes) {
  // A language file made before texts 20 to 48 existed (here: none at all) gives the same lines
  // as the shipped English file.
  std::vector<std::string> english;
  // Taken from the fixture's reporter while its language files are still installed; text 20 lands
  // at index 0, hence the "index - 20" below.
  for (unsigned index = 20; index <= 48; ++index) english.push_back(reporter_.MessageText(index));
  // Moving both out leaves the application with no current and no default language while the bare
  // reporter loads and writes.
  std::unique_ptr<CLanguageItem> current = std::move(App().language);
  std::unique_ptr<CLanguageItem> defaults = std::move(App().defaultLanguage);
  ScriptErrorReporter bare;
  bare.LoadMessages();
  for (unsigned index = 20; index <= 48; ++index) EXPECT_EQ(bare.MessageText(index), english[index - 20]) << index;
  bare.ReportFunctionError("f", 0, 0);
  EXPECT_EQ(output_.Lines(), std::vector<std::string>{"In function f exist errors, Line: 1"});
  App().language = std::move(current);
  App().defaultLanguage = std::move(defaults);
}

TEST_F(ErrorReporterTest, MessagesFillTheirSubjectsInOrder) {
  // The marks %1, %2 and %3 are replaced by the first, second and third subject.
  EXPECT_EQ(reporter_.FilledMessage(22, {"*", "a text", "a number"}), "operator * does not apply to a text and a number");
  EXPECT_EQ(reporter_.FilledMessage(45, {"v", "2", "3"}), "v has 2 dimensions, not 3");
  // Missing subjects leave their marks; a "%" without a digit stays.
  EXPECT_EQ(reporter_.FilledMessage(45, {"v"}), "v has %2 dimensions, not %3");
  // Text 9 has a plain "%", so FilledMessage ignores the subject 7. A warning record's line shows
  // its precision in that place instead.
  EXPECT_EQ(reporter_.FilledMessage(9, {"7"}), "A precision of % fraction digits keeps its significant digits.");
}

TEST_F(ErrorReporterTest, RecordsFromManyThreadsAreAllKeptInEachThreadsOrderWhileTheListIsRead) {
  constexpr int kThreads = 8;
  constexpr int kRecordsEach = 400;
  // Holds the threads back until all are created, so that their additions overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &go] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kRecordsEach; ++i) {
        // Text and value both carry the thread's number and the line carries the step. No two
        // records share text and line, so none is folded into a repeated warning and 8 x 400 =
        // 3200 stay separate.
        reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, std::to_string(t).c_str(), i, nullptr, t);
      }
    });
  }
  go.store(true);
  // The reader (the main window at the end of a run) counts and walks the list meanwhile.
  std::size_t seen = 0;
  while (seen < static_cast<std::size_t>(kThreads * kRecordsEach)) {
    seen = reporter_.ErrorRecordCount();
    std::size_t visited = 0;
    reporter_.VisitErrorRecords([&visited](const ErrorRecord&) { ++visited; });
    // The count is taken before the walk and the list only grows meanwhile, so the walk may meet
    // more records than were counted, but not fewer.
    EXPECT_GE(visited, seen);
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<int32_t> next(kThreads, 0);
  reporter_.VisitErrorRecords([&next](const ErrorRecord& record) {
    ASSERT_TRUE(record.text.has_value());
    EXPECT_EQ(*record.text, std::to_string(record.value));
    // Lines must run 0, 1, 2 and so on within a thread, while records of different threads may
    // interleave freely.
    EXPECT_EQ(record.line, next[static_cast<size_t>(record.value)]++);
  });
  EXPECT_EQ(next, std::vector<int32_t>(kThreads, kRecordsEach));
}

// A warning names its value in a line's worth of digits: the first ones,
// cut, then "..." and the exponent, whatever the size of the value.
TEST_F(ErrorReporterTest, AWarningsNumberShowsItsFirstDigitsOnly) {
  // The cases are built from the constant, so they follow it when the limit changes.
  const int32_t shown = ScriptErrorReporter::kWarningValueDigits;
  struct ValueCase {
    std::string number;
    std::string text;
  };
  const std::vector<ValueCase> cases = {
      {std::string(3000, '7'), "7." + std::string(shown - 1, '7') + "...E+2999"},
      {"0." + std::string(500, '0') + std::string(3000, '4'), "0." + std::string(shown, '4') + "...E-500"},
      {"12.5", "12.5"},
      {"0." + std::string(shown, '3'), "0." + std::string(shown, '3')},
  };
  for (const ValueCase& c : cases) {
    output_.Clear();
    reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, "Division", 0, library_.numberOps->FromText(c.number, 0), 1);
    const std::vector<std::string> lines = output_.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(value: " + c.text + ")"), std::string::npos) << lines[0];
    // All cases use the same text and line, so clearing keeps an earlier case from making the next
    // one count as a repeat.
    reporter_.ClearErrorRecords();
  }
}

// The same warning from the same line (a loop) is told once; when the run's
// statements are over its line is told again with how often it was given.
TEST_F(ErrorReporterTest, AWarningRepeatedOnItsLineIsToldOnceWithItsCount) {
  // Nine warnings are given, but only three differ in text or line, so three lines and three
  // records result, each with a count of 3.
  for (int i = 0; i < 3; ++i) {
    reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, "Division", 4, library_.numberOps->FromText("0.5", 0), 2);
    reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, "Summation", 4, nullptr, 2);
    reporter_.AddErrorRecord(kErrorRecordPrecisionWarning, "Division", 9, nullptr, 2);
  }
  // Calculation errors are not folded: the same error twice gives two lines and two records. That
  // makes 3 + 2 = 5 of each, and the counts add up to 3 x 3 + 2 = 11.
  reporter_.AddErrorRecord(kErrorRecordCalculationError, "Division by zero", 4, nullptr, 0);
  reporter_.AddErrorRecord(kErrorRecordCalculationError, "Division by zero", 4, nullptr, 0);
  EXPECT_EQ(output_.Lines().size(), 5u);
  EXPECT_EQ(reporter_.ErrorRecordCount(), 5u);
  uint64_t given = 0;
  reporter_.VisitErrorRecords([&given](const ErrorRecord& record) { given += record.count; });
  EXPECT_EQ(given, 11u);
  output_.Clear();
  // Only the warnings come back, in the order first given and without value or precision; the
  // repeated error is not told again.
  reporter_.ReportRepeatedWarnings();
  const std::string again = " (the same warning was given 3 times on this line in the run)";
  EXPECT_EQ(output_.Lines(), (std::vector<std::string>{
                                 "Warning in line 5 of the script: Division" + again,
                                 "Warning in line 5 of the script: Summation" + again,
                                 "Warning in line 10 of the script: Division" + again,
                             }));
}

TEST_F(ErrorReporterTest, ACapturedComputationsErrorsStayOutOfTheScriptsReport) {
  // A graph's sample on the plotting thread: its errors fail the sample and
  // reach neither the report pane, the error count nor the run's records.
  const uint64_t linesBefore = reporter_.ScriptErrorLines();
  const uint64_t threadBefore = ScriptErrorReporter::ErrorsOfThisThread();
  // ReportCalculationRecord goes through the installed sink, so without this its records would not
  // reach reporter_.
  const InstalledSink sink(reporter_);
  // Declared outside the scopes, so its result can be read once capturing has ended, and it can be
  // used twice.
  platform::FailureCapture capture;
  {
    const platform::ScopedFailureCapture scope(capture);
    reporter_.ReportFunctionError("ln", 4, 8);
    reporter_.ReportErrorType(2, 0);
    ReportCalculationRecord(kErrorRecordCalculationError, "Division by zero", 0, nullptr, 0);
    ReportCalculationRecord(kErrorRecordPrecisionWarning, "Division", 0, nullptr, 3);
    reporter_.AddErrorRecord(kErrorRecordCalculationError, "Logarithm", 0, nullptr, 0);
  }
  EXPECT_TRUE(capture.Failed());
  // The captured text is the full line that the pane would have shown.
  EXPECT_EQ(capture.Text(), "In function ln exist errors, Line: 5: the operation cannot be applied to this value.");
  EXPECT_TRUE(output_.Lines().empty());
  EXPECT_EQ(reporter_.ScriptErrorLines(), linesBefore);
  EXPECT_EQ(ScriptErrorReporter::ErrorsOfThisThread(), threadBefore);
  EXPECT_EQ(reporter_.ErrorRecordCount(), 0u);

  // A capture that saw only a calculation error keeps its text.
  capture.Clear();
  {
    const platform::ScopedFailureCapture scope(capture);
    ReportCalculationRecord(kErrorRecordPrecisionWarning, "Division", 0, nullptr, 3);
    EXPECT_FALSE(capture.Failed()) << "a warning fails nothing";
    ReportCalculationRecord(kErrorRecordCalculationError, "Division by zero", 0, nullptr, 0);
  }
  // For a calculation error the capture holds the bare text, without the "Error in line" frame.
  EXPECT_EQ(capture.Text(), "Division by zero");

  // Without a capture the same reports reach the script as before: the error
  // line, and the record with its line.
  reporter_.ReportErrorType(2, 0);
  ReportCalculationRecord(kErrorRecordCalculationError, "Division by zero", 0, nullptr, 0);
  // Both reports write a line, but ReportErrorType stores no record, hence two lines and one
  // record.
  EXPECT_EQ(output_.Lines().size(), 2u);
  EXPECT_EQ(reporter_.ErrorRecordCount(), 1u);
}

// A plain TEST without the fixture, so nothing here loads a language file or starts a run; the
// error line must appear all the same.
TEST(ScriptErrorReporterTexts, WithoutLanguageTextsTheLinesAreTheBuiltInEnglish) {
  ScriptErrorReporter reporter;
  test::ScopedRecordingReportOutput output;
  reporter.ReportErrorType(2, 0);
  EXPECT_EQ(output.Lines(),
            std::vector<std::string>{"Error in line 1 of the script: the brackets do not match."});
}

}  // namespace
}  // namespace orbenta
