/*
 * Checks how SyntaxColouring cuts a line into coloured runs, how it reads and matches its word
 * lists, and how an open comment or string carries over from line to line. That state lives in the
 * object and changes with each line drawn or tracked, so the lines of a case go through one object
 * in order and a new case starts with a new object. Render turns runs into two strings, which lets
 * the tables show the expected drawing as text. TrackLinesAbove sets the state for the first
 * visible line without drawing what is above it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/model/syntax_colouring.h"
#include "editor/model/text_model.h"
#include "editor/model/word_lists.h"
#include "editor/u16_text.h"
#include "funclib/library_tables.h"

namespace orbenta::test {
namespace {

// A drawn line as two strings over its cells: the glyphs, and a code per cell
// for how it is drawn. ' ' is a cell left to the background; '.' ordinary
// text, 'K' keyword, 'C' constant, 'B' built-in name, '/' comment, 'S' string,
// '#' selection.
struct Drawn {
  std::string glyphs;
  std::string codes;
  bool operator==(const Drawn&) const = default;
};

// Puts glyphs and codes under each other, so that in a failed comparison a wrong code can be read
// off below its glyph.
std::ostream& operator<<(std::ostream& out, const Drawn& drawn) {
  return out << "\n  \"" << drawn.glyphs << "\"\n  \"" << drawn.codes << "\"";
}

// Turns a run's colours into the code letter of the tables. '?' is in no expected drawing, so an
// unknown colour fails the comparison, and a run with a background must have both selection
// colours to count as selected. As case labels, the text colours must differ in value.
char CodeOf(const GlyphRun& run) {
  if (run.background) return run.textColor == kSelectionTextColor && *run.background == kSelectionBackColor ? '#' : '?';
  switch (run.textColor) {
    case kDefaultTextColor:
      return '.';
    case kKeywordColor:
      return 'K';
    case kLanguageConstantColor:
    case kColourNameColor:
      return 'C';
    case kBuiltinNameColor:
      return 'B';
    case kCommentColor:
      return '/';
    case kStringColor:
      return 'S';
    default:
      return '?';
  }
}

// Lays the runs out cell by cell and fills the gap before a run with blanks in both strings: "if"
// at cell 0 and "x" at cell 3 give "if x". The runs must come in rising order without overlap.
Drawn Render(const std::vector<GlyphRun>& runs) {
  Drawn drawn;
  int cell = 0;
  for (const GlyphRun& run : runs) {
    EXPECT_GE(run.cell, cell) << "runs overlap or are out of order";
    drawn.glyphs.append(run.cell - cell, ' ');
    drawn.codes.append(run.cell - cell, ' ');
    for (const char16_t glyph : run.glyphs) drawn.glyphs.push_back(static_cast<char>(glyph));
    drawn.codes.append(run.glyphs.size(), CodeOf(run));
    cell = run.cell + static_cast<int>(run.glyphs.size());
  }
  return drawn;
}

SyntaxColouring ScriptColouring() {
  SyntaxColouring colouring;
  colouring.SetBuiltinNamesText(u"sin;cos;print;");
  colouring.SetColourNamesText(u"color_Red;color_Blue;");
  colouring.SetSyntaxMode(kSyntaxScript);
  return colouring;
}

TEST(SyntaxColouring, LinesAreDrawnInTheColoursOfTheirMode) {
  struct Case {
    int mode;
    std::vector<std::string> lines;
    std::vector<Drawn> expected;
  };
  const std::vector<Case> cases = {
      // A keyword anywhere in a token, unless an ASCII letter touches it.
      {6, {"while(x"}, {{"while(x", "KKKKK.."}}},
      {6, {"whilex"}, {{"whilex", "......"}}},
      {6, {"x.while _if"}, {{"x.while _if", "..KKKKK .KK"}}},
      {6, {"double do"}, {{"double do", "...... KK"}}},
      {6, {"include \"lib.orbscr\""}, {{"include \"lib.orbscr\"", "KKKKKKK SSSSSSSSSSSS"}}},
      {6, {"y = sin(color_Red)"}, {{"y = sin(color_Red)", ". . BBB.CCCCCCCCC."}}},
      {6, {"print(\"x\")"}, {{"print(\"x\")", "BBBBB.SSS."}}},
      // Comments open only at the start of a chunk.
      {6, {"a = 1;//note"}, {{"a = 1;//note", ". . ........"}}},
      {6, {"a = 1; //note it"}, {{"a = 1; //note it", ". . .. ////// //"}}},
      {6, {"/*a*/ b", "c"}, {{"/*a*/ b", "///// /"}, {"c", "/"}}},
      {6, {"/* a */ b", "c"}, {{"/* a */ b", "// / // ."}, {"c", "."}}},
      {6, {"x /* a", "b */ if"}, {{"x /* a", ". // /"}, {"b */ if", "/ // KK"}}},
      // Strings, also across lines and across delimiters.
      {6, {"s = \"ab", "cd if", "e\" + if"}, {{"s = \"ab", ". . SSS"}, {"cd if", "SS SS"}, {"e\" + if", "SS . KK"}}},
      {6, {"x = \"a+b\""}, {{"x = \"a+b\"", ". . SSSSS"}}},
      {6, {"f(1,'a')"}, {{"f(1,'a')", "....SSS."}}},
      {6, {"s = \"a // b\" if"}, {{"s = \"a // b\" if", ". . SS SS SS KK"}}},
      // A lone CR or LF ends the drawing of its line.
      {6, {"if\nif"}, {{"if", "KK"}}},
      {6, {"if x\rif"}, {{"if x", "KK ."}}},
      // Tabs take the cells of the tab rule.
      {6, {"a\tif\tc"}, {{"a    if  c", ".    KK  ."}}},
      // Lists that ignore case show constants in their own letters.
      {4, {"true If x"}, {{"TRUE If x", "CCCC KK ."}}},
      {4, {"// c"}, {{"// c", "// /"}}},
      {2, {"NULL null if If"}, {{"NULL null if If", "CCCC .... KK .."}}},
      {1, {"#include <x>"}, {{"#include <x>", "KKKKKKKK ..."}}},
      {5, {"select a -- b", "from"}, {{"select a -- b", "KKKKKK . // /"}, {"from", "KKKK"}}},
      {5, {"/* a", "b */ where"}, {{"/* a", "// /"}, {"b */ where", "/ // KKKKK"}}},
      // In HTML the delimiters split every tag, so only comments and quoted values show.
      {3, {"<b class=\"x\">t</b> <!-- c", "d --> e"}, {{"<b class=\"x\">t</b> <!-- c", ".. ......SSS...... //// /"}, {"d --> e", "/ /// ."}}},
      {0, {"while // \"x\""}, {{"while // \"x\"", "..... .. ..."}}},
  };
  for (const Case& c : cases) {
    SyntaxColouring colouring = ScriptColouring();
    colouring.SetSyntaxMode(c.mode);
    // For this mode a default-constructed object is drawn instead, one that was given no names and
    // no mode, so the case covers the initial state.
    if (c.mode == kSyntaxNone) colouring = SyntaxColouring();
    ASSERT_EQ(c.lines.size(), c.expected.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(Render(colouring.DrawColouredLine(U16(c.lines[i]))), c.expected[i])
          << "mode " << c.mode << ", line \"" << c.lines[i] << "\"";
    }
  }
}

TEST(SyntaxColouring, SelectedColumnsAreDrawnWhiteOnBlack) {
  struct Case {
    std::string line;
    int selFrom, selTo;
    Drawn expected;
  };
  // The end column is exclusive, and columns count characters, not cells: in "if", tab, "cd"
  // columns 1 and 2 are the f and the tab, which cover 1 + 4 = 5 cells. Selected blanks are drawn,
  // while others are left to the background. A range past the end of the line selects nothing.
  const std::vector<Case> cases = {
      {"if cd", 1, 4, {"if cd", "K###."}},
      {"if cd", 0, 5, {"if cd", "#####"}},
      {"if\tcd", 1, 3, {"if    cd", "K#####.."}},
      {"\"ab cd\"", 2, 6, {"\"ab cd\"", "SS####S"}},
      {"if", 5, 9, {"if", "KK"}},
  };
  for (const Case& c : cases) {
    SyntaxColouring colouring = ScriptColouring();
    const std::vector<GlyphRun> runs = colouring.DrawColouredLine(U16(c.line), c.selFrom, c.selTo);
    EXPECT_EQ(Render(runs), c.expected) << c.line;
  }
  SyntaxColouring colouring = ScriptColouring();
  const std::vector<GlyphRun> runs = colouring.DrawColouredLine(u"ab", 0, 2);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (GlyphRun{0, u"ab", kSelectionTextColor, kSelectionBackColor}));
}

TEST(SyntaxColouring, LinesAboveTheViewSetTheStateOfTheFirstVisibleLine) {
  TextModel text;
  text.SetText(u"x = 1\r\n/* start\r\nstill\r\nend */ y\r\nz");
  SyntaxColouring colouring = ScriptColouring();
  const std::vector<Drawn> fromLine2 = {{"still", "/////"}, {"end */ y", "/// // ."}, {"z", "."}};
  colouring.TrackLinesAbove(text, 2);
  EXPECT_TRUE(colouring.InBlockComment());
  for (int line = 2; line < text.LineCount(); ++line) {
    EXPECT_EQ(Render(colouring.DrawColouredLine(text.LineText(line))), fromLine2[line - 2]);
  }
  colouring.TrackLinesAbove(text, 4);
  EXPECT_FALSE(colouring.InBlockComment());
  colouring.TrackLinesAbove(text, 0);
  EXPECT_FALSE(colouring.InBlockComment());
  EXPECT_FALSE(colouring.InString());

  text.SetText(u"s = \"abc\r\nd\" x");
  colouring.TrackLinesAbove(text, 1);
  EXPECT_TRUE(colouring.InString());
  EXPECT_EQ(Render(colouring.DrawColouredLine(text.LineText(1))), (Drawn{"d\" x", "SS ."}));
}

TEST(SyntaxColouring, TrackingAboveTheViewReadsOpenersAndStringsByChunk) {
  // Above the view an open string does not hide a comment opener, and quotes
  // count per chunk, so a line may leave another state than when it is drawn.
  struct Case {
    std::string line;
    bool drawnComment, drawnString, trackedComment, trackedString;
  };
  const std::vector<Case> cases = {
      {"s = \"a /*", false, true, true, true},
      {"x = \"a\"+'b", false, true, false, false},
      {"x = 'a'+\"b", false, true, false, true},
      {"/* a */", false, false, false, false},
      {"a\n/*", false, false, false, false},
  };
  for (const Case& c : cases) {
    SyntaxColouring drawn = ScriptColouring();
    drawn.DrawColouredLine(U16(c.line));
    EXPECT_EQ(drawn.InBlockComment(), c.drawnComment) << c.line;
    EXPECT_EQ(drawn.InString(), c.drawnString) << c.line;
    // A second object keeps the state left by drawing out of the tracking.
    SyntaxColouring tracked = ScriptColouring();
    tracked.TrackCommentState(U16(c.line));
    EXPECT_EQ(tracked.InBlockComment(), c.trackedComment) << c.line;
    EXPECT_EQ(tracked.InString(), c.trackedString) << c.line;
  }
}

TEST(SyntaxColouring, MatchingFindsTheFirstEntryWithoutLettersAround) {
  SyntaxColouring colouring = ScriptColouring();
  // Use this reference before the mode changes further down, which put other words in the list;
  // the index from MatchKeyword counts into it.
  const std::vector<std::u16string>& words = colouring.Keywords().words;
  struct Case {
    std::u16string token;
    std::u16string word;  // empty: no match
    int position;
  };
  // Digits, '_' and '.' may touch a word, ASCII letters may not: "double" holds do, but a u
  // follows, and in "elsewhile" the two keywords touch each other. The script's list is
  // case-sensitive, so "While" fails.
  const std::vector<Case> cases = {
      {u"x.while", u"while", 2}, {u"while2", u"while", 0}, {u"whilex", u"", 0}, {u"double", u"", 0},
      {u"elsewhile", u"", 0},    {u"_do_", u"do", 1},      {u"", u"", 0},       {u"While", u"", 0},
  };
  for (const Case& c : cases) {
    const std::optional<WordMatch> match = colouring.MatchKeyword(c.token);
    if (c.word.empty()) {
      EXPECT_FALSE(match) << std::string(c.token.begin(), c.token.end());
      continue;
    }
    ASSERT_TRUE(match) << std::string(c.token.begin(), c.token.end());
    EXPECT_EQ(words[match->index], c.word);
    EXPECT_EQ(match->position, c.position);
  }
  // List order decides, not the place in the token.
  EXPECT_EQ(colouring.MatchBuiltin(u"cos.sin")->index, 0);
  // Both names are in there, but cos has an i behind it and sin an o before it.
  EXPECT_FALSE(colouring.MatchBuiltin(u"cosin"));
  EXPECT_EQ(colouring.MatchConstant(u"x+color_Blue")->position, 2);

  // HTML keywords may follow a letter; the other lists may not.
  colouring.SetSyntaxMode(kSyntaxHtml);
  colouring.SetConstants(u"ON;", false);
  // The tag starts right behind the x, which would rule out a word of another list, as it does ON
  // in "xon" below.
  EXPECT_TRUE(colouring.MatchKeyword(u"x<b>"));
  EXPECT_FALSE(colouring.MatchConstant(u"xon"));
  EXPECT_TRUE(colouring.MatchConstant(u"x-on"));
}

TEST(SyntaxColouring, ModesInstallTheirListsAndColours) {
  SyntaxColouring colouring = ScriptColouring();
  EXPECT_EQ(colouring.GetSyntaxMode(), kSyntaxScript);
  EXPECT_EQ(colouring.Keywords().words,
            (std::vector<std::u16string>{u"break", u"case", u"continue", u"default", u"do", u"else", u"for", u"if",
                                         u"return", u"switch", u"while", u"function", u"number", u"string",
                                         u"object", u"include"}));
  EXPECT_TRUE(colouring.Keywords().caseSensitive);
  EXPECT_EQ(colouring.Constants().words, (std::vector<std::u16string>{u"color_Red", u"color_Blue"}));
  EXPECT_EQ(colouring.Builtins().words.size(), 3u);
  EXPECT_EQ(colouring.KeywordColor(), 0xFF0000u);
  EXPECT_EQ(colouring.ConstantColor(), 0x457217u);
  EXPECT_EQ(colouring.BuiltinColor(), 0xFF0080u);
  EXPECT_EQ(colouring.CommentColor(), 0x008000u);
  EXPECT_EQ(colouring.StringColor(), 0x1515A3u);

  // Lists a mode does not name keep what they hold.
  colouring.SetSyntaxMode(kSyntaxC);
  EXPECT_EQ(colouring.Keywords().words.front(), u"auto");
  // C brings its own keywords but no constants, so the two colour names and their colour stay from
  // the script mode.
  EXPECT_EQ(colouring.Constants().words.size(), 2u);
  EXPECT_EQ(colouring.ConstantColor(), 0x457217u);

  colouring.SetSyntaxMode(kSyntaxCpp);
  // The list names this word twice, and reading it does not drop duplicates.
  EXPECT_EQ(std::count(colouring.Keywords().words.begin(), colouring.Keywords().words.end(), u"__except"), 2);
  EXPECT_EQ(colouring.Constants().words, (std::vector<std::u16string>{u"TRUE", u"FALSE", u"NULL"}));
  EXPECT_EQ(colouring.ConstantColor(), 0x808080u);

  colouring.SetSyntaxMode(kSyntaxHtml);
  const std::vector<std::u16string>& tags = colouring.Keywords().words;
  // The slices below rely on this size. The first and the last tag have three entries each: the
  // opening tag, the closing tag, and the opening one without its '>', as it stands before
  // attributes. Three lone marks end the list.
  ASSERT_EQ(tags.size(), 315u);
  EXPECT_EQ((std::vector<std::u16string>(tags.begin(), tags.begin() + 3)),
            (std::vector<std::u16string>{u"<A>", u"</A>", u"<A"}));
  EXPECT_EQ((std::vector<std::u16string>(tags.end() - 6, tags.end())),
            (std::vector<std::u16string>{u"<H6>", u"</H6>", u"<H6", u"<", u"/>", u">"}));
  EXPECT_FALSE(colouring.Keywords().caseSensitive);

  colouring.SetSyntaxMode(kSyntaxSql);
  EXPECT_EQ(colouring.Keywords().words.front(), u"@@IDENTITY");
  EXPECT_EQ(colouring.Constants().words.back(), u"CONVERT");

  // Other modes are kept but install nothing.
  colouring.SetSyntaxMode(9);
  EXPECT_EQ(colouring.GetSyntaxMode(), 9);
  EXPECT_EQ(colouring.Keywords().words.front(), u"@@IDENTITY");
  // The SQL keywords are still loaded, yet under mode 9 the comment opener is drawn as ordinary
  // text.
  EXPECT_EQ(Render(colouring.DrawColouredLine(u"/* x")), (Drawn{"/* x", ".. ."}));
}

TEST(SyntaxColouring, ListsAreReadUpToTheirLastSemicolon) {
  SyntaxColouring colouring;
  // Each semicolon ends an entry, so this gives three, the empty one included, and drops the
  // unfinished tail. A list that ignores case is stored in capitals. A new text replaces the old
  // list, which is why one without a semicolon empties it.
  colouring.SetKeywords(u"one;;Two;tail", false);
  EXPECT_EQ(colouring.Keywords().words, (std::vector<std::u16string>{u"ONE", u"", u"TWO"}));
  colouring.SetKeywords(u"one;Two;", true);
  EXPECT_EQ(colouring.Keywords().words, (std::vector<std::u16string>{u"one", u"Two"}));
  colouring.SetKeywords(u"no semicolon", true);
  EXPECT_TRUE(colouring.Keywords().words.empty());
}

TEST(SyntaxColouring, StringQuotesPreferDoubleQuotes) {
  struct Case {
    std::u16string token;
    bool found;
    int open, close;
  };
  // Once a token has a double quote, its single quotes do not count: "a'b' opens at 0 and has no
  // closer, shown as -1. The closer is the last quote of the kind, so "a"b" spans 0 to 4.
  const std::vector<Case> cases = {
      {u"\"ab\"", true, 0, 3}, {u"a\"b", true, 1, -1}, {u"'a'", true, 0, 2}, {u"\"a'b'", true, 0, -1},
      {u"\"a\"b\"", true, 0, 4}, {u"abc", false, 0, 0}, {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<StringQuotes> quotes = FindStringQuotes(c.token);
    ASSERT_EQ(quotes.has_value(), c.found) << std::string(c.token.begin(), c.token.end());
    if (!quotes) continue;
    EXPECT_EQ(quotes->open, c.open);
    EXPECT_EQ(quotes->close, c.close);
  }
}

TEST(SyntaxColouring, CharacterClasses) {
  // The literals go through a string_view because a loop over the bare array would also visit its
  // terminating zero.
  for (const char16_t ch : std::u16string_view(u"\t\n\r ")) EXPECT_TRUE(IsSpaceChar(ch));
  for (const char16_t ch : std::u16string_view(u"a_;\"")) EXPECT_FALSE(IsSpaceChar(ch));
  for (const char16_t ch : std::u16string_view(u" \t\r\n+-*/^%!&|:<>=()")) EXPECT_TRUE(IsTokenDelimiter(ch));
  for (const char16_t ch : std::u16string_view(u".,;'\"_#[]{}a1")) EXPECT_FALSE(IsTokenDelimiter(ch));
  // U+0410 and U+044F count as word characters, while U+0401 and U+0451, which lie just outside
  // that range, do not.
  for (const char16_t ch : std::u16string_view(u"aZ09#_\u0410\u044F")) EXPECT_TRUE(IsWordChar(ch));
  for (const char16_t ch : std::u16string_view(u" .-\u0401\u0451\u00E9")) EXPECT_FALSE(IsWordChar(ch));
}

TEST(SyntaxColouring, TheLibrarysNameListsColourBuiltInsAndColours) {
  LibraryTables tables;
  tables.RegisterFunctionNames();
  tables.RegisterColorNames();
  SyntaxColouring colouring;
  // The registered names go through the same kind of semicolon text as the short lists above; the
  // equal counts below show that none is lost or split on the way.
  colouring.SetBuiltinNamesText(WordListText(tables.FunctionNames()));
  colouring.SetColourNamesText(WordListText(tables.ColorNames()));
  colouring.SetSyntaxMode(kSyntaxScript);
  EXPECT_EQ(colouring.Builtins().words.size(), tables.FunctionNames().size());
  EXPECT_EQ(colouring.Constants().words.size(), tables.ColorNames().size());
  EXPECT_EQ(Render(colouring.DrawColouredLine(u"y = factorial(x) + color_Red")),
            (Drawn{"y = factorial(x) + color_Red", ". . BBBBBBBBB... . CCCCCCCCC"}));
}

}  // namespace
}  // namespace orbenta::test
