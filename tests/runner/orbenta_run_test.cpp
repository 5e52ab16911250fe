// orbenta-run end to end: the program is started as a user starts it, with a
// script file, and its exit status, standard output and standard error are
// compared.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "support/patience.h"
#include "support/temp_dir.h"
#include "support/waits.h"

extern char** environ;

// Its helpers are its own: the other files of the program share theirs (program_home.h).
namespace orbenta::end_to_end {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

struct Outcome {
  int exitCode = -1;   // -1 when the program did not exit on its own
  int signal = 0;      // the signal that ended it, if one did
  std::string out;     // standard output
  std::string err;     // standard error
};

// orbenta-run, started with `arguments`; standard output and error go to files.
class Program {
 public:
  // Standard output goes to `out` when one is given (its bytes are then not read back).
  explicit Program(const std::vector<std::string>& arguments, const fs::path& out = {}) : outGiven_(!out.empty()) {
    const std::string program = (platform::ProgramFolder() / "orbenta-run").string();
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const fs::path outPath = outGiven_ ? out : OutPath();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     outGiven_ ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int started = posix_spawn(&pid_, program.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(started, 0) << program;
    if (started != 0) pid_ = 0;
  }

  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void Signal(int number) const {
    if (pid_ > 0) ::kill(pid_, number);
  }

  // Waits until standard output holds `text`, or the program has ended, or the waits' patience
  // has run out; true when the output holds it.
  bool WaitForOutput(const std::string& text) const {
    bool found = false;
    test::WaitUntil([&] {
      found = ReadFile(OutPath()).find(text) != std::string::npos;
      if (found || pid_ <= 0) return true;
      siginfo_t info{};
      return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    });
    return found;
  }

  // Waits until the program has started a program of its own (the kernel process), at most the
  // waits' patience; true when it has.
  bool WaitForChildProcess() const {
    return pid_ > 0 && test::WaitUntil([this] {
             std::error_code error;
             for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
                  entry.increment(error)) {
               const std::string name = entry->path().filename().string();
               if (name.find_first_not_of("0123456789") != std::string::npos) continue;
               std::string stat;
               try {
                 stat = ReadFile(entry->path() / "stat");
               } catch (const std::ios_base::failure&) {
                 continue;  // a process that ended while it was read
               }
               // "pid (name) state ppid ...": the name may hold spaces and parentheses.
               const std::size_t nameEnd = stat.rfind(')');
               if (nameEnd == std::string::npos) continue;
               std::istringstream fields(stat.substr(nameEnd + 1));
               std::string state;
               pid_t parent = 0;
               if (fields >> state >> parent && parent == pid_) return true;
             }
             return false;
           });
  }

  // Waits for the end; a program still running after `patience` is killed.
  Outcome Wait(std::chrono::milliseconds patience = std::chrono::minutes(2)) {
    Outcome outcome;
    if (pid_ <= 0) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    if (ended == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      outcome.signal = SIGKILL;
    } else if (WIFEXITED(status)) {
      outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
    }
    pid_ = 0;
    if (!outGiven_) outcome.out = ReadFile(OutPath());
    outcome.err = ReadFile(ErrPath());
    return outcome;
  }

 private:
  fs::path OutPath() const { return files_.path() / "stdout"; }
  fs::path ErrPath() const { return files_.path() / "stderr"; }

  test::TempDir files_{"orbenta-run-output"};
  bool outGiven_ = false;
  pid_t pid_ = 0;
};

Outcome RunProgram(const std::vector<std::string>& arguments) { return Program(arguments).Wait(); }

class OrbentaRun : public ::testing::Test {
 protected:
  // A script file of these bytes in the test's folder.
  std::string Script(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_.path() / name;
    WriteFile(path, bytes);
    return path.string();
  }

  test::TempDir folder_{"orbenta-run-scripts"};
};

TEST_F(OrbentaRun, HelpAndArgumentsThatCannotRun) {
  const Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: orbenta-run FILE.orbscr\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
  EXPECT_TRUE(help.err.empty());

  struct Case {
    std::vector<std::string> arguments;
    std::string errorStart;
  };
  const Case cases[] = {
      {{}, "Usage: orbenta-run FILE.orbscr\n"},
      {{"--no-such-option"}, "Usage: orbenta-run FILE.orbscr\n"},
      {{"a.orbscr", "b.orbscr"}, "Usage: orbenta-run FILE.orbscr\n"},
      {{(folder_.path() / "missing.orbscr").string()},
       "orbenta-run: cannot read " + (folder_.path() / "missing.orbscr").string() + ": the file does not exist\n"},
      {{folder_.path().string()}, "orbenta-run: cannot read " + folder_.path().string() + ": it is a folder\n"},
      // A script is text: a zero byte is no part of one.
      {{Script("zero.orbscr", std::string("x = 1;\r\ny = ", 12) + std::string(1, '\0') + "2;\n")},
       "orbenta-run: cannot read " + (folder_.path() / "zero.orbscr").string() +
           ": its line 2 holds a zero byte; a script is text\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunProgram(c.arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_EQ(outcome.err.rfind(c.errorStart, 0), 0u) << outcome.err;
  }
}

const std::string kNotWellFormed =
    "the expression is not well formed: a character is no operator, bracket, number, name or quoted text, or "
    "operands and operators do not alternate.\n";

TEST_F(OrbentaRun, ExitStatusFollowsTheScriptErrors) {
  struct Case {
    const char* name;
    std::string script;
    int exitCode;
    std::string out;
  };
  const Case cases[] = {
      {"clean", "x = 2 + 3;\r\ny = x * x;\r\n", 0, ""},
      {"empty", "", 0, ""},
      {"parse error", "x = 1;\ny = (2 + 3;\nz = 4;\n", 1,
       "Error in line 2 of the script: the brackets do not match.\n"},
      {"no semicolon", "x = 1;\r\ny = 2\r\n", 1,
       "Error in line 2 of the script: the statement does not end with \";\" on its line.\n"},
      // Texts that the script cannot mean: each is refused before the run, on its line.
      {"function header without the end of its list", "x = 1;\nfunction f(\n", 1,
       "Error in line 2 of the script: the brackets do not match.\n"},
      {"function header without a list", "function f\n{ return 1; }\n", 1,
       "Error in line 1 of the script: " + kNotWellFormed},
      {"two operands without an operator", "steps = 0;\ne steps++;\n", 1,
       "Error in line 2 of the script: " + kNotWellFormed},
      {"two numbers without an operator", "x = 12 34;\n", 1, "Error in line 1 of the script: " + kNotWellFormed},
      {"a number in exponent form", "x = 1e10;\n", 1, "Error in line 1 of the script: " + kNotWellFormed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProgram({Script("script.orbscr", c.script)});
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  }
}

TEST_F(OrbentaRun, ADivisionByZeroWritesItsCalculationErrorLine) {
  // The division stops the run: d is never set. The line reads as an error:
  // its line, the text and the value.
  const Outcome outcome =
      RunProgram({Script("divide.orbscr", "a = 1.5;\r\nb = 0;\r\nc = a / b;\r\nd = 1;\r\n")});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "Error in line 3 of the script: Division by zero (value: 1.5).\n");
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

// The text of an HTML block with the entities Help uses written out.
std::string HtmlText(std::string text) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string_view(entity).size(), character);
    }
  }
  return text;
}

TEST_F(OrbentaRun, TheScriptsHelpShowsAsExamplesRunAsWritten) {
  constexpr std::string_view kOpen = "<pre class=\"example\">";
  for (const char* file : {"english.html", "russian.html"}) {
    SCOPED_TRACE(file);
    const std::string html = ReadFile(platform::ProgramFolder() / "Data" / "Help" / file);
    int examples = 0;
    for (size_t at = html.find(kOpen); at != std::string::npos; at = html.find(kOpen, at + 1)) {
      const size_t start = at + kOpen.size();
      const size_t end = html.find("</pre>", start);
      ASSERT_NE(end, std::string::npos);
      const std::string script = HtmlText(html.substr(start, end - start));
      const Outcome outcome = RunProgram({Script("example.orbscr", script)});
      EXPECT_EQ(outcome.exitCode, 0) << script << outcome.out;
      EXPECT_TRUE(outcome.err.empty()) << outcome.err;
      EXPECT_EQ(outcome.out.find("rror"), std::string::npos) << outcome.out;
      ++examples;
    }
    EXPECT_GE(examples, 1);
  }
}

TEST_F(OrbentaRun, ALeadingPlusIsReadAsASign) {
  const Outcome outcome = RunProgram({Script(
      "plus.orbscr",
      "print(toextnumber(\"+0.1\"), toextnumber(\"+1\"), toextnumber(\"+3.0\"), toextnumber(\"+5E3\"), "
      "toextnumber(\"+1E-398\"));\n"
      "print(toextnumber(\"+0.001\") ^ 0.5);\n"
      "print(tonumber(\"+12345678901\"), tonumber(\"+0.5\"));\n"
      "x = toextnumber(\"+-5\");\n")});
  // Two signs make no number: the text is refused.
  EXPECT_EQ(outcome.exitCode, 1);
  // The root of 0.001, cut after 50 digits (Python's decimal module).
  EXPECT_EQ(outcome.out,
            "0.1 1 3 5000 0.1E-397 \n"
            "0.03162277660168379331998893544432718533719555139325 \n"
            "1.2345678901E+10 0.5 \n"
            "Error in line 4 of the script: The text \"+-5\" is not a number.\n");
  EXPECT_EQ(outcome.err, "Calculation error: The text \"+-5\" is not a number\n");
}

TEST_F(OrbentaRun, ALogarithmOfZeroOrBelowIsACalculationErrorOnItsLine) {
  const std::string noValue = "Logarithm: only a number above 0 has a logarithm";
  const std::string noBase = "Logarithm: the base must be above 0 and other than 1";
  struct Case {
    std::string call;
    std::string text;
  };
  const Case cases[] = {
      {"ln(toextnumber(\"-2\"))", noValue}, {"ln(0)", noValue},        {"ln(-2.5)", noValue},
      {"lg(toextnumber(\"0\"))", noValue},  {"lg(-1)", noValue},       {"log(toextnumber(\"-8\"), 2)", noValue},
      {"log(8, -2)", noBase},               {"log(8, 0)", noBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The error ends the run: "after" is never printed.
    const Outcome outcome =
        RunProgram({Script("log.orbscr", "x = 1;\nprint(\"log\", " + c.call + ");\nprint(\"after\");\n")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "Error in line 2 of the script: " + c.text + ".\n");
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  }
}

// Work whose result could not be held by any memory is refused before it
// starts, with the digits it would have; without the refusal each of these
// would run until stopped.
TEST_F(OrbentaRun, WorkBeyondAnyMemoryIsRefusedAtOnce) {
  const std::string beyond = " digits, more than the memory can hold";
  // A refused built-in shows its box, the call gives nothing and the refusal
  // is an error of its line in the report; a refused operator writes its
  // calculation error in the report and ends the run.
  struct Case {
    std::string call;
    std::string refusal;
    bool builtin;
  };
  const Case cases[] = {
      {"factorialsuper(2147483647)", "The superfactorial would have about 2.0e19" + beyond, true},
      {"factorialmultiply(100000, 3)", "The factorial product would have more than 4.1e10" + beyond, true},
      {"exp(1000000000000000)", "The power of e would have about 4.3e14" + beyond, false},
      {"sinh(1000000000000000)", "The hyperbolic sine would have about 4.3e14" + beyond, true},
      {"cosh(-1000000000000000)", "The hyperbolic cosine would have about 4.3e14" + beyond, true},
      {"countcombin(1000000000000000, 500000000000000)",
       "The number of combinations would have about 3.0e14" + beyond, true},
      {"arrangement(1000000000000000, 500000000000000)",
       "The number of arrangements would have about 7.4e15" + beyond, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const Outcome outcome = RunProgram({Script("big.orbscr", "print(" + c.call + ");\nprint(\"after\");\n")});
    const std::string line = "Error in line 1 of the script: " + c.refusal + ".\n";
    EXPECT_EQ(outcome.exitCode, 1);
    // The refusal's line is written where it happened, before the line printed after it.
    EXPECT_EQ(outcome.out, c.builtin ? line + "after \n" : line);
    EXPECT_EQ(outcome.err, c.builtin ? "Calculation error: " + c.refusal + "\n" : "");
  }
}

// Where the answer is known it comes at once: a tower that repeats itself,
// the least common multiple from the product and the greatest common divisor,
// the counts of combinatorics without the factorials around them. (Python's
// math.lcm, math.comb and math.perm; extreme numbers and doubles are written
// with an exponent.)
TEST_F(OrbentaRun, AnswersThatAreKnownComeAtOnce) {
  const Outcome outcome = RunProgram({Script(
      "known.orbscr",
      "print(tetration(1, 999999999999), tetration(0, 999999999999), tetration(0, 999999999998), "
      "tetration(-1, 999999999999));\n"
      "print(noc(2147483647, 18), noc(1000000007, 18), noc(12345678901234567890, 98765432109876543210));\n"
      "print(countcombin(1000000, 3), arrangement(1000000, 3), multinom(1000000, 999999, 1));\n")});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out,
            "1 0 1 -1 \n"
            "3.8654705646E+10 1.8000000126E+10 1.35480701249809480123626141E+27 \n"
            "1.66666166667E+17 9.99997000002E+17 1000000 \n");
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST_F(OrbentaRun, ARunStoppedByAnErrorBoxOrABrokenScriptExitsWithErrors) {
  struct Case {
    const char* name;
    std::string script;
    std::string out;  // standard output
    std::string err;  // the boxes on standard error
  };
  const Case cases[] = {
      {"runaway recursion", "function f(number n) { return f(n + 1); }\nprint(f(0));\nprint(\"after\");\n",
       "Error in line 1 of the script: The user functions are nested too deeply for the stack of the script; the run "
       "is stopped.\n",
       "Calculation error: The user functions are nested too deeply for the stack of the script; "
       "the run is stopped\n"},
      {"refused matrix size", "m = creatematrix();\nsetmatrixsize(m, 100000, 100000);\n",
       "Error in line 2 of the script: setmatrixsize: a matrix of 100000 x 100000 elements is too large.\n",
       "Calculation error: setmatrixsize: a matrix of 100000 x 100000 elements is too large\n"},
      {"self include", "x = 1;\ninclude \"self.orbscr\";\n",
       "Error in line 2 of the script: a file includes itself, directly or through the files it includes: "
       "self.orbscr > self.orbscr\n",
       ""},
      {"stray brace", "x = 1;\n}\n", "Error in line 2 of the script: a closing brace has no opening brace.\n", ""},
      {"open condition", "while (1\n", "Error in line 1 of the script: the brackets do not match.\n", ""},
  };
  for (const Case& c : cases) {
#if defined(__SANITIZE_THREAD__)
    // Under the thread sanitizer a recursion down to the stack guard takes
    // tens of gigabytes of memory; the guard is tested by the other builds.
    if (std::string_view(c.name) == "runaway recursion") continue;
#endif
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProgram({Script("self.orbscr", c.script)});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST_F(OrbentaRun, CtrlCStopsAnEndlessLoopAndTheNextRunIsClean) {
  Program endless({Script("endless.orbscr", "print(\"looping\");\r\ni = 0;\r\nwhile (1) { i = i + 1; }\r\n")});
  ASSERT_TRUE(endless.WaitForOutput("looping"));
  endless.Signal(SIGINT);
  const Outcome stopped = endless.Wait(test::kPatience);
  EXPECT_EQ(stopped.signal, 0);
  EXPECT_EQ(stopped.exitCode, 130);
  EXPECT_EQ(stopped.out, "looping \n");
  EXPECT_EQ(stopped.err, "orbenta-run: stopped\n");

  const Outcome next = RunProgram({Script("next.orbscr", "x = 1;\r\ny = (x;\r\n")});
  EXPECT_EQ(next.exitCode, 1);
  EXPECT_EQ(next.out, "Error in line 2 of the script: the brackets do not match.\n");
}

// A run's calculation errors are written when they happen, in order with the
// printed lines; the variables list is written when the run ends. A run
// stopped with Ctrl+C ends at once: the errors its endless loop met so far
// stay, the variables list is left out.
TEST_F(OrbentaRun, CtrlCKeepsTheLinesWrittenAndLeavesTheVariablesOut) {
  Program warning({Script("warnings.orbscr", "b[1] = 5;\r\ny = rtrim(trim((b[1])));\r\nshowvar(b[1]);\r\n"
                                             "print(\"warning\");\r\nwhile (1) { z = y + y; }\r\n")});
  ASSERT_TRUE(warning.WaitForOutput("warning"));
  warning.Signal(SIGINT);
  const Outcome stopped = warning.Wait();
  EXPECT_EQ(stopped.exitCode, 130);
  EXPECT_EQ(stopped.err, "orbenta-run: stopped\n");
  ASSERT_EQ(stopped.out.rfind("warning \n", 0), 0u) << stopped.out.substr(0, 200);
  std::istringstream lines(stopped.out.substr(9));
  std::string line;
  while (std::getline(lines, line)) {
    // A line the Ctrl+C cut short is the line's start.
    const std::string error =
        "Error in line 5 of the script: operator + does not apply to a value without a number and a value without a "
        "number.";
    ASSERT_EQ(error.rfind(line, 0), 0u) << line;
  }
}

// The logarithm of a million digits runs for seconds in one MPFR call in the
// kernel process: Ctrl+C ends the program without waiting for it.
TEST_F(OrbentaRun, CtrlCInsideALongKernelCallEndsTheProgram) {
  Program computing(
      {Script("ln.orbscr", "print(\"computing\");\r\nx = ln(setexact(7, 0, 0, 1000000));\r\nprint(\"never\");\r\n")});
  ASSERT_TRUE(computing.WaitForOutput("computing"));
  ASSERT_TRUE(computing.WaitForChildProcess()) << "the logarithm never reached the kernel process";
  computing.Signal(SIGINT);
  const Outcome stopped = computing.Wait();
  EXPECT_EQ(stopped.signal, 0);
  EXPECT_EQ(stopped.exitCode, 130);
  EXPECT_EQ(stopped.out, "computing \n");
  EXPECT_EQ(stopped.err, "orbenta-run: stopped\n");
}

// A report that cannot be written whole (standard output on a full device) is told on standard
// error with the system's reason, and the exit status says so; the run itself goes to its end.
TEST_F(OrbentaRun, AReportThatCannotBeWrittenIsToldAndFailsTheRun) {
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"a short line", "print(\"end\");\n"},
      {"a line of 131 072 bytes", "t = \"x\";\ni = 0;\nwhile (i < 17) { t = t + t; i++; }\nprint(t);\nprint(\"end\");\n"},
      {"the variables list", "x = 1;\nshowvar(x);\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Program({Script("full.orbscr", c.script)}, "/dev/full").Wait();
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.err, "orbenta-run: the report could not be written to standard output: No space left on device\n");
  }
}

// The processes of the system whose parent is this one.
std::vector<pid_t> ChildrenOfThisProcess() {
  std::vector<pid_t> children;
  std::error_code error;
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry->path() / "stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) children.push_back(std::stoi(name));
  }
  return children;
}

// The kernel process a run kept for its next calls is ended and waited for before the program
// ends: none is left to whoever adopts it (here this test, which adopts the orphans of its
// children), ended but never reaped.
TEST_F(OrbentaRun, TheKernelProcessIsWaitedForAtTheEnd) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // Orphans of earlier tests are not this test's.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  // A logarithm of some 40 000 digits goes to the kernel process.
  const Outcome outcome =
      RunProgram({Script("kernel.orbscr", "x = ln(setexact(7, 0, 0, 40000));\nprint(\"done\");\n")});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "done \n");
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
  // A process left behind is this test's child now, whether it still runs or has ended.
  EXPECT_TRUE(ChildrenOfThisProcess().empty());
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Every example script of the source tree gives the report written next to
// it (NAME.expected beside NAME.orbscr), byte for byte, without errors.
// The example scripts of the source tree, by name; one test each.
std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(ORBENTA_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".orbscr") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST(Examples, ThereAreExamples) { EXPECT_FALSE(ExampleNames().empty()); }

TEST_P(Example, GivesItsExpectedReport) {
  const fs::path script = fs::path(ORBENTA_EXAMPLES_DIR) / (GetParam() + ".orbscr");
  fs::path expected = script;
  expected.replace_extension(".expected");
  ASSERT_TRUE(fs::is_regular_file(expected)) << expected;
  // Long logarithms under the sanitizers on a busy machine: a hang guard, not a time limit.
  const Outcome outcome = Program({script.string()}).Wait(std::chrono::minutes(4));
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, ReadFile(expected));
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(ExampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace orbenta::end_to_end
