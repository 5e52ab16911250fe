/*
 * Reads script text into items and checks their structure, their line numbers and the errors told
 * on the way. Open fills script_ with the main body, functions and includes, which Shape turns
 * into a compact string for comparison, while Report returns the error texts. A few tests call the
 * scanner or its helpers directly to see the text before it becomes a body. Items count lines from
 * 0 and error texts from 1. The fixture's script and output are shared by all cases of a test, so
 * the loops clear what an earlier case could leave behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/memory_manager.h"
#include "runtime/record_arena.h"
#include "script/interp/script_file.h"
#include "script/interp/script_scanner.h"
#include "support/temp_dir.h"
#include "script/interp/interp_test_support.h"

namespace orbenta {
namespace {

using test::Shape;

class ScriptParser : public test::InterpreterTest {
 protected:
  std::string MainShape() const { return Shape(script_.main.body); }
};

TEST_F(ScriptParser, LinesCountLfAndCrLfAlike) {
  // The last text mixes both line ends and ends in a line break. In all three, the second
  // statement has index 2, because the empty line between the two counts.
  for (const char* text : {"x = 1;\r\n\r\ny = 2;", "x = 1;\n\ny = 2;", "x = 1;\n\r\ny = 2;\n"}) {
    script_.ClearRun();
    ASSERT_TRUE(script_.Open(text)) << text;
    ASSERT_EQ(script_.main.body.size(), 2u) << text;
    EXPECT_EQ(script_.main.body[0]->line, 0);
    EXPECT_EQ(script_.main.body[1]->line, 2) << text;
  }
  EXPECT_TRUE(Report().empty());
}

TEST_F(ScriptParser, SplittingKeepsEmptyLinesAndDropsLineEndCarriageReturns) {
  // A carriage return is dropped even when no line feed follows it: the final "c\r" yields "c".
  // The empty lines stay, as a line's place in the list gives its number.
  EXPECT_EQ(SplitScriptLines("a\r\n\r\nb\n\nc\r"), (std::vector<std::string>{"a", "", "b", "", "c"}));
  EXPECT_TRUE(SplitScriptLines("").empty());
}

TEST(ScriptTokenScan, CopiesUpToAStopOutsideStringsAndBracketGroups) {
  struct Case {
    const char* source;
    const char* stops;
    bool trim;
    bool nest;
    const char* copied;
    std::size_t position;
  };
  // The position is where the scan halted, not the length of the copy. In the fourth and fifth
  // cases the semicolon is at index 6 although the trimmed text has 5 characters. Without nesting,
  // the semicolon inside the brackets ends the scan at index 3. An escaped quote does not close a
  // string, and when no stop is found the position is the length of the source.
  const Case cases[] = {
      {"a(b;c);d", ";", true, true, "a(b;c)", 6},
      {"a(b;c);d", ";", true, false, "a(b", 3},
      {"\"x;y\" ;z", ";", true, true, "\"x;y\"", 6},
      {"\"x;y\" ;z", ";", false, true, "\"x;y\" ", 6},
      {"\"a\\\";b\";c", ";", true, true, "\"a\\\";b\"", 7},
      {"f(\")\", 1) > 2)", ")", true, true, "f(\")\", 1) > 2", 13},
      {"no stop here", ";", true, true, "no stop here", 12},
  };
  for (const Case& c : cases) {
    std::string copied;
    std::size_t position = 0;
    ScanToken(c.source, copied, position, c.stops, c.trim, c.nest);
    EXPECT_EQ(copied, c.copied) << c.source;
    EXPECT_EQ(position, c.position) << c.source;
  }
}

TEST_F(ScriptParser, AStatementWithoutSemicolonOnItsLineIsAnError) {
  EXPECT_FALSE(script_.Open("x = 1;\ny = 2\nz = 3;"));
  EXPECT_EQ(Report(), std::vector<std::string>{
                          "Error in line 2 of the script: the statement does not end with \";\" on its line."});
}

TEST_F(ScriptParser, AnExpressionErrorStopsTheParseWithItsLine) {
  EXPECT_FALSE(script_.Open("x = 1;\n\ny = (2;"));
  EXPECT_EQ(Report(), std::vector<std::string>{"Error in line 3 of the script: the brackets do not match."});
  // The failed read is cleared from both the script and the output, so that the count of one error
  // below belongs to the second text alone.
  script_.ClearRun();
  output_.Clear();
  EXPECT_FALSE(script_.Open("if (x ==) y = 1;"));
  EXPECT_EQ(Report().size(), 1u) << "a keyword's part is checked like a statement";
}

TEST_F(ScriptParser, BlanksVanishOutsideStringsAndColonsBecomeDelimiters) {
  ScriptScanner scanner(script_, nullptr);
  // "a ? b : c" loses its colon: the expression "z=x?1 2" is no expression.
  EXPECT_FALSE(scanner.Scan("s = \"a b: c\" ;\nz = x ? 1 : 2;"));
  std::vector<std::string> kinds;
  for (const auto& item : scanner.Items()) {
    if (item->kind == kItemStatement) kinds.push_back("S:" + item->expression->text);
    if (item->kind == kItemDelimiter) kinds.push_back("D" + std::to_string(item->delimiter));
  }
  // The failing second statement leaves no "S" entry, yet its delimiters are listed, so the items
  // up to the error can still be read after a failed scan.
  EXPECT_EQ(kinds, (std::vector<std::string>{"S:s=\"a b: c\"", "D5", "D6"}));
  ASSERT_EQ(Report().size(), 1u);
  // Only the first 32 characters are compared: the part with the line number and the first letter
  // of the message. The rest of the wording may change without breaking this test.
  EXPECT_EQ(Report()[0].substr(0, 32), "Error in line 2 of the script: t");
}

TEST_F(ScriptParser, KeywordsAreWholeWords) {
  // The first four names begin with for, do, if and else, and must stay plain names. The second
  // part has the opposite risk: keywords that touch a bracket or brace with no blank between must
  // still be recognised.
  ASSERT_TRUE(script_.Open("formula = 2; done = 1; iffy = 3; elsewhere = 4;\n"
                           "do{ x = 1; }while(x < 1); for(i=0;i<2;i=i+1){ y = i; }"));
  EXPECT_EQ(MainShape(), "formula=2 done=1 iffy=3 elsewhere=4 do(x < 1)[x=1] for(i=0;i<2;i=i+1)[y=i]");
}

TEST_F(ScriptParser, WordsAndStringsAreCopiedWhole) {
  const std::string digits(5000, '7');
  ScriptScanner scanner(script_, nullptr);
  // The blanks inside the quotes must survive while those around them go. The last string ends in
  // an escaped backslash, so the quote after it does close the string. The 5000 digits make sure
  // that neither a word nor a string is cut at some buffer size.
  ASSERT_TRUE(scanner.Scan("s = \"a\\\"b\\\\ c d\" ;\nn = 1" + digits + ";\nifx = toextnumber(\"" + digits +
                           "\");\nwhile2 = \"x\\\\\";"));
  std::vector<std::string> texts;
  for (const auto& item : scanner.Items()) {
    if (item->kind == kItemStatement) texts.push_back(item->expression->text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"s=\"a\\\"b\\\\ c d\"", "n=1" + digits,
                                             "ifx=toextnumber(\"" + digits + "\")", "while2=\"x\\\\\""}));
}

TEST_F(ScriptParser, CommentsSpanningLinesKeepLaterLineNumbers) {
  ASSERT_TRUE(script_.Open("/* one\ntwo\nthree */ x = 1; // y = 2\ny = 3; /* a */ z = 4;\n"));
  // The text after the double slash is gone only up to its line end, so "y = 3" on the next line
  // is kept. The comment between two statements on one line leaves both intact.
  EXPECT_EQ(MainShape(), "x=1 y=3 z=4");
  EXPECT_EQ(script_.main.body[0]->line, 2);
  EXPECT_EQ(script_.main.body[1]->line, 3);
}

// The line of an error counts every line before it: empty ones, those a
// comment or a string goes on over, and the last one without its line break.
TEST_F(ScriptParser, AnErrorsLineCountsEveryLineBeforeIt) {
  struct Case {
    const char* text;
    const char* report;
  };
  const Case cases[] = {
      {"x = 1;\r\n\r\ny = 2", "Error in line 3 of the script: the statement does not end with \";\" on its line."},
      {"x = 1;\n\n\ny = 2\n", "Error in line 4 of the script: the statement does not end with \";\" on its line."},
      {"/* a\r\nb\r\n*/ x = 1;\r\ny = 2\r\n",
       "Error in line 4 of the script: the statement does not end with \";\" on its line."},
      {"s = \"a\nb\nc\";\n\nt = 1\n", "Error in line 5 of the script: the statement does not end with \";\" on its line."},
      {"x = 1;\n\ns = \"abc\n", "Error in line 3 of the script: a quoted text is not closed."},
      {"x = 1;\n/* never closed\n\ny = 2\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    script_.ClearRun();
    output_.Clear();
    EXPECT_EQ(script_.Open(c.text), c.report == nullptr);
    EXPECT_EQ(Report(), c.report == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.report});
  }
}

// A script's statements and their expressions are records of the reading's
// arena; clearing the script, after a whole or a failed read, gives every
// arena block back.
TEST_F(ScriptParser, StatementsAreRecordsOfAnArenaThatGoesWithThem) {
  // This has to equal the number AllocatedBlockStrategy returns for arena records, so a change to
  // that numbering must be repeated here.
  constexpr int kRecordArenaAllocator = 8;
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "x = x + " + std::to_string(i % 1000) + ";\n";
  const std::string blocks = "if (x > 1) {\n  y = 2;\n} else if (x < 0) {\n  y = 3;\n}\n"
                             "function f(number a) {\n  return a * 2;\n}\n";
  // The first text is read to its end. The second fails only on its last line, after some 20000
  // statements have been stored, so the clearing is also tested on a large, half-finished read.
  for (const std::string& text : {lines + blocks, blocks + lines + "y = 2\n"}) {
    const uint64_t before = RecordArenaBlocks();
    // The text with the faulty end finishes in "y = 2" and a line break, so its ending alone tells
    // which result to expect.
    const bool whole = text.back() == '}' || text.ends_with("}\n");
    EXPECT_EQ(script_.Open(text), whole);
    ASSERT_FALSE(script_.main.body.empty());
    const ScriptItem& first = *script_.main.body.front();
    EXPECT_EQ(AllocatedBlockStrategy(&first), kRecordArenaAllocator);
    // The second text starts with an if, whose condition may be held in the list of expressions
    // instead of the single one. Either way there is an expression record to look at.
    const EquationItem* expression = first.expression ? first.expression.get() : first.expressions.at(0).get();
    EXPECT_EQ(AllocatedBlockStrategy(expression), kRecordArenaAllocator);
    EXPECT_GT(RecordArenaBlocks(), before);
    script_.ClearRun();
    // The count is compared with the one taken before Open, not with zero, because other arenas
    // may hold blocks at the same time.
    EXPECT_EQ(RecordArenaBlocks(), before);
  }
  output_.Clear();
}

TEST_F(ScriptParser, AStringGoesOnOnTheNextLine) {
  ASSERT_TRUE(script_.Open("s = \"ab\ncd\";\nt = 1;"));
  ASSERT_EQ(script_.main.body.size(), 2u);
  EXPECT_EQ(script_.main.body[0]->expression->text, "s=\"ab\n\rcd\"");
  EXPECT_EQ(script_.main.body[1]->line, 2);
}

TEST_F(ScriptParser, FunctionHeadersDeclareTypedParameters) {
  ASSERT_TRUE(script_.Open("function f(number a, string b)\n{\n  return a;\n}\nfunction g() { return 1; }\nx = f(1, \"s\");"));
  ScriptFunction* f = script_.FindFunction("f").get();
  ASSERT_NE(f, nullptr);
  // The types are kept in the order of the header, in a list apart from the named parameters, so
  // the two must agree in number.
  EXPECT_EQ(f->paramTypes, (std::vector<int32_t>{kParameterNumber, kParameterString}));
  EXPECT_EQ(f->params.Count(), 2u);
  EXPECT_NE(f->params.Find("a"), nullptr);
  EXPECT_NE(f->params.Find("b"), nullptr);
  EXPECT_EQ(Shape(f->body), "return(a)");
  ScriptFunction* g = script_.FindFunction("g").get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->params.Count(), 0u);
  EXPECT_EQ(Shape(g->body), "return(1)");
  EXPECT_EQ(MainShape(), "x=f(1,\"s\")");
}

TEST_F(ScriptParser, FunctionHeaderErrors) {
  struct Case {
    const char* text;
    const char* report;
  };
  // A type without a name, a name without a type and a trailing comma all give the same message.
  // The last case differs in its parameters and is still refused, so the name alone makes a
  // function a duplicate. The parser makes this check, since the library's AddFunction takes two
  // functions of one name.
  const Case cases[] = {
      {"x = 1;\nfunction f(a) { }",
       "Error in line 2 of the script: a parameter in the function header has no known type."},
      {"function f(number) { }", "Error in line 1 of the script: a parameter in the function header has no known type."},
      {"function f(number a,) { }",
       "Error in line 1 of the script: a parameter in the function header has no known type."},
      {"function f() { }\nfunction f(number a) { }",
       "Error in line 2 of the script: a function of this name is already defined: f"},
  };
  for (const Case& c : cases) {
    script_.ClearRun();
    output_.Clear();
    EXPECT_FALSE(script_.Open(c.text)) << c.text;
    EXPECT_EQ(Report(), std::vector<std::string>{c.report}) << c.text;
  }
}

TEST_F(ScriptParser, BlocksAndSingleStatements) {
  struct Case {
    const char* text;
    const char* shape;
  };
  // In a shape, round brackets hold a condition and square brackets the nested body. A single
  // statement without braces nests like a block, and a bare block adds no level: its statements
  // join the body around it. Case and default labels are items in the switch body beside the
  // statements they lead to, not parents of them. An empty statement gives an empty body, and a do
  // without its while is accepted with no condition.
  const Case cases[] = {
      // Keyword parts keep their blanks; statements lose them.
      {"if (sin(x) > 1) y = 2; z = 1;", "if(sin(x) > 1)[y=2] z=1"},
      {"if (a) { if (b) { x = 1; } y = 2; } z = 3;", "if(a)[if(b)[x=1] y=2] z=3"},
      {"if (a) {\n x = 1;\n} else if (b) {\n x = 2;\n} else {\n x = 3;\n}", "if(a)[x=1] else-if(b)[x=2] else[x=3]"},
      {"if (a) x = 1; else x = 2;", "if(a)[x=1] else[x=2]"},
      {"do { x = x + 1; } while (x < 3); y = x;", "do(x < 3)[x=x+1] y=x"},
      {"do {\n  do { x = 1; } while (a);\n} while (b);", "do(b)[do(a)[x=1]]"},
      {"while (a) { if (b) { x = 1; } { y = 2; } } z = 1;", "while(a)[if(b)[x=1] y=2] z=1"},
      {"for (i = 0; i < 3; i = i + 1) if (i == 1) break; x = i;", "for(i = 0; i < 3; i = i + 1)[if(i == 1)[break]] x=i"},
      {"if (n < 2) return 1; r = n;", "if(n < 2)[return(1)] r=n"},
      {"while (a) continue; x = 1;", "while(a)[continue] x=1"},
      {"switch (k) { case 1: a = 1; case 2: a = 2; break; default: c = 4; }",
       "switch(k)[case(1) a=1 case(2) a=2 break default c=4]"},
      {"for (;;) ;", "for(;;)[]"},
      {"do { x = 1; } y = 2;", "do[x=1] y=2"},
  };
  for (const Case& c : cases) {
    script_.ClearRun();
    ASSERT_TRUE(script_.Open(c.text)) << c.text;
    EXPECT_EQ(MainShape(), c.shape) << c.text;
  }
  EXPECT_TRUE(Report().empty());
}

TEST_F(ScriptParser, ElseIfIsOneItemWithBothKeywords) {
  ASSERT_TRUE(script_.Open("if (a) {\n} else if (b) {\n}"));
  ASSERT_EQ(script_.main.body.size(), 2u);
  // One item carries both keywords in source order, so code that looks only at the first sees an
  // else and misses the condition. Its line is that of the else, here index 1.
  const ItemKeywords& keywords = script_.main.body[1]->keywords;
  ASSERT_EQ(keywords.size(), 2u);
  EXPECT_EQ(keywords[0], kKeywordElse);
  EXPECT_EQ(keywords[1], kKeywordIf);
  EXPECT_EQ(script_.main.body[1]->line, 1);
}

TEST_F(ScriptParser, AFunctionBodyEndsAtItsBrace) {
  ASSERT_TRUE(script_.Open("function f(number n) {\n  r = 1;\n  while (n > 1) { r = r * n; n = n - 1; }\n  return r;\n}\n"
                           "x = f(4);"));
  EXPECT_EQ(Shape(script_.FindFunction("f")->body), "r=1 while(n > 1)[r=r*n n=n-1] return(r)");
  EXPECT_EQ(MainShape(), "x=f(4)");
}

TEST_F(ScriptParser, LongStatementsAreNotCut) {
  std::string sum = "x = 0";
  while (sum.size() < 70000) sum += " + 1";
  // The loop stops at 17499 additions, or 70001 characters. Without blanks the stored text is 3 +
  // 2 * 17499 = 35001 characters, still above the 32767 that a signed 16-bit length could hold.
  ASSERT_TRUE(script_.Open(sum + ";"));
  ASSERT_EQ(script_.main.body.size(), 1u);
  EXPECT_GT(script_.main.body[0]->expression->text.size(), 32767u);
}

class ScriptIncludes : public test::InterpreterTest {
 protected:
  ScriptIncludes() : folder_("orbenta-include-test") {}

  void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given. In text mode some platforms would change the line
    // ends, and the tests that depend on exact line breaks would read something else.
    std::ofstream(path, std::ios::binary) << text;
  }

  test::TempDir folder_;
};

TEST_F(ScriptIncludes, AnIncludeIsReadOnceBesideTheScriptAndItsFunctionsAreKnown) {
  Write(folder_.path() / "lib" / "util.orbscr", "function twice(number a) { return a * 2; }\nloaded = 1;");
  Write(folder_.path() / "util.orbscr", "wrong = 1;");  // the working folder's copy loses
  // The folder must be set before Open, because the include is looked up while the text is being
  // read.
  script_.scriptFolder = folder_.path() / "lib";
  ASSERT_TRUE(script_.Open("include \"util.orbscr\";\ninclude \"util.orbscr\";\ny = twice(3);"));
  ScriptInclude* include = script_.FindInclude("util.orbscr");
  ASSERT_NE(include, nullptr);
  EXPECT_EQ(include->loaded, 1);
  EXPECT_EQ(Shape(include->main.body), "loaded=1");
  EXPECT_EQ(script_.FindFunction("twice").get(), include->functions.at(0).get());
  EXPECT_EQ(Shape(script_.main.body), "include include y=twice(3)");
  // Both include statements stay in the main body and point to the same object, so the second adds
  // no further copy of the file's functions.
  EXPECT_EQ(script_.main.body[0]->include, include);
  EXPECT_EQ(script_.main.body[1]->include, include);
  EXPECT_TRUE(Report().empty());
}

TEST_F(ScriptIncludes, AnIncludedFilesOwnIncludesAreLookedForBesideIt) {
  Write(folder_.path() / "a" / "first.orbscr", "include \"second.orbscr\";");
  Write(folder_.path() / "a" / "second.orbscr", "function deep() { return 1; }");
  // The second file exists only in folder "a" and scriptFolder is not set here, so it is found
  // through the place of the file that includes it.
  ASSERT_TRUE(script_.Open("include \"" + (folder_.path() / "a" / "first.orbscr").string() + "\";\nz = deep();"));
  EXPECT_NE(script_.FindFunction("deep"), nullptr);
}

// An include that cannot be read, that is larger than any script, or that is no text is an error
// on the line of its `include`, with the reason; nothing of it is parsed.
TEST_F(ScriptIncludes, AnIncludeThatCannotBeReadIsAnErrorOnItsLine) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string error;
  };
  const std::string line = "Error in line 2 of the script: ";
  const Case cases[] = {
      {"missing", [](const std::filesystem::path&) {},
       line + "the included file cannot be read: inc.orbscr (the file does not exist)"},
      // A file of that size takes no room: it has no bytes written.
      {"larger than any script",
       [](const std::filesystem::path& path) {
         std::ofstream(path, std::ios::binary) << "x = 1;\n";
         // One byte over the limit is the smallest size that must be refused. The valid statement
         // at the start shows that the size alone is the reason.
         std::filesystem::resize_file(path, kScriptFileLimit + 1);
       },
       line + "the included file cannot be read: inc.orbscr (it is larger than " + std::to_string(kScriptFileLimit) +
           " bytes)"},
      {"zero byte", [this](const std::filesystem::path& path) { Write(path, std::string("a = 1;\r\nb = 2;\r\nc", 17) + '\0' + "= 3;\n"); },
       line + "the included file inc.orbscr holds a zero byte in its line 3: a script is text"},
  };
  script_.scriptFolder = folder_.path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file name, so the file of the previous case has to go first. The missing
    // case relies on this, as its function creates nothing.
    std::filesystem::remove_all(folder_.path() / "inc.orbscr");
    c.make(folder_.path() / "inc.orbscr");
    output_.Clear();
    EXPECT_FALSE(script_.Open("x = 1;\ninclude \"inc.orbscr\";\ny = 2;"));
    EXPECT_EQ(Report(), std::vector<std::string>{c.error});
    EXPECT_TRUE(boxes_->Boxes().empty());
    script_.ClearRun();
  }
}

// A stop that comes while an included file is read ends the reading, and is told on the line of
// the `include`, not on a line of the included file.
TEST_F(ScriptIncludes, AStopWhileAnIncludeIsReadIsToldOnItsLine) {
  Write(folder_.path() / "inc.orbscr", "a = 1;\nb = 2;\n");
  auto include = std::make_unique<ScriptInclude>();
  include->fileName = "inc.orbscr";
  // LoadInclude is called directly instead of through Open, so the test adds the include entry
  // itself.
  script_.AddInclude(std::move(include));
  script_.stop.store(1);
  EXPECT_FALSE(script_.LoadInclude("inc.orbscr", folder_.path(), 6));
  script_.stop.store(0);
  EXPECT_EQ(Report(), std::vector<std::string>{"Error in line 7 of the script: the script was stopped while it was being read."});
}

TEST_F(ScriptIncludes, AnErrorInAnIncludedFileStopsTheParse) {
  Write(folder_.path() / "bad.orbscr", "ok = 1;\nbad = (1;");
  script_.scriptFolder = folder_.path();
  EXPECT_FALSE(script_.Open("include \"bad.orbscr\";"));
  EXPECT_EQ(Report(), std::vector<std::string>{"Error in line 2 of the script: the brackets do not match."});
}

}  // namespace
}  // namespace orbenta
