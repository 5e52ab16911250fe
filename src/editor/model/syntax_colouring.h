#pragma once

// Syntax colouring of the code editor: the word lists and colours of a syntax
// mode, the matching of tokens against them, and the scanner that turns one
// line into coloured glyph runs while it carries the open block comment and
// the open string from one line to the next.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/model/text_model.h"

namespace orbenta {

// A colour laid out 0x00BBGGRR: 0xFF0000 is pure blue.
using ColorRef = std::uint32_t;

inline constexpr ColorRef kDefaultTextColor = 0x000000;
inline constexpr ColorRef kSelectionTextColor = 0xFFFFFF;
inline constexpr ColorRef kSelectionBackColor = 0x000000;
inline constexpr ColorRef kKeywordColor = 0xFF0000;
inline constexpr ColorRef kCommentColor = 0x008000;
inline constexpr ColorRef kStringColor = 0x1515A3;
inline constexpr ColorRef kLanguageConstantColor = 0x808080;
inline constexpr ColorRef kColourNameColor = 0x457217;
inline constexpr ColorRef kBuiltinNameColor = 0xFF0080;

// The syntax modes. Any other value is kept as the mode but installs nothing.
enum SyntaxMode : int {
  kSyntaxNone = 0,
  kSyntaxC = 1,
  kSyntaxCpp = 2,
  kSyntaxHtml = 3,
  kSyntaxJScript = 4,
  kSyntaxSql = 5,
  kSyntaxScript = 6,
};

// The words of one list in list order; a list that ignores case stores them
// upper-case. Duplicates and empty words stay.
struct WordList {
  std::vector<std::u16string> words;
  bool caseSensitive = false;
};

// The list entry a token matched and where in the token its word stands.
struct WordMatch {
  int index = 0;
  int position = 0;
};

// The quoted span of a token: its first quote and the last quote of the same
// kind after it, `close` -1 when the token holds only one.
struct StringQuotes {
  int open = 0;
  int close = -1;
};

// Glyphs drawn in consecutive character cells of a line, from `cell` on.
// `background` is empty where the editor's own background shows.
struct GlyphRun {
  int cell = 0;
  std::u16string glyphs;
  ColorRef textColor = kDefaultTextColor;
  std::optional<ColorRef> background;

  bool operator==(const GlyphRun&) const = default;
};

// Tab, LF, CR and space: they separate the chunks of a line.
bool IsSpaceChar(char16_t ch);
// The separators, + - * / ^ % ! & | : < > = ( ): they end tokens.
bool IsTokenDelimiter(char16_t ch);
// Letters, digits, # and _, and the basic Cyrillic letters: the units of a
// word for word selection and completion.
bool IsWordChar(char16_t ch);

// Double quotes when the token holds any, else apostrophes.
std::optional<StringQuotes> FindStringQuotes(std::u16string_view token);

// Names as the host hands them to an editor: each followed by ";".
std::u16string WordListText(const std::vector<const char*>& names);

class SyntaxColouring {
 public:
  // Installs the lists and colours of a mode; lists a mode does not name keep
  // what they hold. The script mode takes its constants and built-in names
  // from the texts set below.
  void SetSyntaxMode(int mode);
  int GetSyntaxMode() const { return syntaxMode_; }
  void SetBuiltinNamesText(std::u16string text) { builtinNamesText_ = std::move(text); }
  void SetColourNamesText(std::u16string text) { colourNamesText_ = std::move(text); }

  // Replace one list from words each followed by ";"; text after the last ";"
  // is ignored.
  void SetKeywords(std::u16string_view list, bool caseSensitive);
  void SetConstants(std::u16string_view list, bool caseSensitive);
  void SetBuiltins(std::u16string_view list, bool caseSensitive);
  const WordList& Keywords() const { return keywords_; }
  const WordList& Constants() const { return constants_; }
  const WordList& Builtins() const { return builtins_; }

  void SetKeywordColor(ColorRef color) { keywordColor_ = color; }
  void SetConstantColor(ColorRef color) { constantColor_ = color; }
  void SetBuiltinColor(ColorRef color) { builtinColor_ = color; }
  void SetCommentColor(ColorRef color) { commentColor_ = color; }
  void SetStringColor(ColorRef color) { stringColor_ = color; }
  ColorRef KeywordColor() const { return keywordColor_; }
  ColorRef ConstantColor() const { return constantColor_; }
  ColorRef BuiltinColor() const { return builtinColor_; }
  ColorRef CommentColor() const { return commentColor_; }
  ColorRef StringColor() const { return stringColor_; }

  // The first entry, in list order, whose word occurs in the token with no
  // ASCII letter right before or right after its first occurrence. So "while"
  // is found in "x.while" and "while(x" but not in "whilex".
  std::optional<WordMatch> MatchKeyword(std::u16string_view token) const;
  std::optional<WordMatch> MatchConstant(std::u16string_view token) const;
  std::optional<WordMatch> MatchBuiltin(std::u16string_view token) const;

  // The glyph runs of one line (its units without the line end), in cells from
  // the line's left edge: every unit takes one cell, a tab the cells of the tab
  // rule. Columns selFrom to selTo - 1 are drawn as selected (-1, -1: none).
  // Drawing stops at a lone CR or LF. The comment and string state goes on to
  // the next line.
  std::vector<GlyphRun> DrawColouredLine(std::u16string_view line, int selFrom = -1, int selTo = -1,
                                         int tabSize = kDefaultTabSize);
  // Carries the comment and string state over a line without drawing it, the
  // way painting does for the lines above the view.
  void TrackCommentState(std::u16string_view line);
  // Clears the state and tracks lines 0 to firstLine - 1: the state in which
  // painting draws line firstLine.
  void TrackLinesAbove(const TextModel& text, int firstLine);

  void ClearState() { inBlockComment_ = inString_ = false; }
  bool InBlockComment() const { return inBlockComment_; }
  bool InString() const { return inString_; }

 private:
  enum class Opener { kNone, kLineComment, kBlockComment };
  Opener CommentOpenerAt(std::u16string_view chunk) const;
  bool StartsWithCommentCloser(std::u16string_view chunk) const;
  std::optional<WordMatch> Match(const WordList& list, std::u16string_view token, bool letterBeforeCounts) const;

  int syntaxMode_ = kSyntaxNone;
  WordList keywords_;
  WordList constants_;
  WordList builtins_;
  ColorRef keywordColor_ = 0;
  ColorRef constantColor_ = 0;
  ColorRef builtinColor_ = 0;
  ColorRef commentColor_ = 0;
  ColorRef stringColor_ = 0;
  std::u16string builtinNamesText_;
  std::u16string colourNamesText_;
  bool inBlockComment_ = false;
  bool inString_ = false;
};

}  // namespace orbenta
