/*
 * Turns lines of source text into coloured glyph runs, using word lists and colours that a syntax
 * mode installs. A line is cut at spaces and tabs into chunks, which are tested for comment
 * openers and closers; a chunk outside a comment is cut further into tokens that are matched
 * against the lists and searched for quotes. The pieces are painted over one another on a canvas
 * of cells, which is then folded into runs. Whether a block comment or a string is open is kept
 * from line to line, so lines have to be drawn or tracked from the top down.
 */
#include "editor/model/syntax_colouring.h"

#include <algorithm>

#include "editor/model/word_lists.h"

namespace orbenta {
namespace {

bool IsAsciiLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

// Lists that ignore case compare upper-case copies; only ASCII letters change,
// as the lists hold nothing else and matching must not depend on the locale.
std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& ch : upper) {
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  }
  return upper;
}

// Every ";" closes one word, so "a;;b;" stores "a", an empty word and "b", and a match's index
// counts all three. The list is emptied first, so `text` must not be a view of the words it holds.
void InstallList(WordList& list, std::u16string_view text, bool caseSensitive) {
  list.words.clear();
  list.caseSensitive = caseSensitive;
  size_t start = 0;
  for (size_t end = text.find(u';'); end != std::u16string_view::npos; end = text.find(u';', start)) {
    const std::u16string_view word = text.substr(start, end - start);
    list.words.push_back(caseSensitive ? std::u16string(word) : AsciiUpper(word));
    start = end + 1;
  }
}

// The part of a token that lies inside a string, given whether a string is
// open before it; `inString` follows the quotes of the token.
std::optional<std::pair<int, int>> StringSpan(std::u16string_view token, bool& inString) {
  const std::optional<StringQuotes> quotes = FindStringQuotes(token);
  if (!quotes && !inString) return std::nullopt;
  // For an empty token this is -1, so an open string yields the span 0 to -1, which
  // DrawColouredLine skips.
  const int last = static_cast<int>(token.size()) - 1;
  if (inString) {
    if (!quotes) return std::pair{0, last};
    if (quotes->close < 0) {
      inString = false;
      return std::pair{0, quotes->open};
    }
    return std::pair{quotes->open, quotes->close};
  }
  if (quotes->close < 0) {
    inString = true;
    return std::pair{quotes->open, last};
  }
  return std::pair{quotes->open, quotes->close};
}

// The cells of one line as drawing leaves them: a later draw covers what an
// earlier one put into the same cells, as opaque text does.
class LineCanvas {
 public:
  void Draw(int cell, std::u16string_view glyphs, ColorRef color, bool selected = false) {
    if (cell < 0) return;
    const size_t end = static_cast<size_t>(cell) + glyphs.size();
    if (cells_.size() < end) cells_.resize(end);
    for (size_t i = 0; i < glyphs.size(); ++i) cells_[cell + i] = Cell{glyphs[i], color, selected, true};
  }

  std::vector<GlyphRun> Runs() const {
    std::vector<GlyphRun> runs;
    for (size_t i = 0; i < cells_.size(); ++i) {
      const Cell& cell = cells_[i];
      if (!cell.drawn) continue;
      const std::optional<ColorRef> background =
          cell.selected ? std::optional<ColorRef>(kSelectionBackColor) : std::nullopt;
      // A run stores only its first cell, so its glyphs must be consecutive; an undrawn cell
      // therefore ends the run even when colour and background agree on both sides.
      const bool continues = i > 0 && cells_[i - 1].drawn && !runs.empty() &&
                             runs.back().textColor == cell.color && runs.back().background == background;
      if (continues) {
        runs.back().glyphs.push_back(cell.glyph);
      } else {
        runs.push_back(GlyphRun{static_cast<int>(i), std::u16string(1, cell.glyph), cell.color, background});
      }
    }
    return runs;
  }

 private:
  struct Cell {
    char16_t glyph = u' ';
    ColorRef color = kDefaultTextColor;
    bool selected = false;
    bool drawn = false;
  };
  std::vector<Cell> cells_;
};

}  // namespace

bool IsSpaceChar(char16_t ch) { return ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' '; }

bool IsTokenDelimiter(char16_t ch) {
  return IsSpaceChar(ch) || std::u16string_view(u"+-*/^%!&|:<>=()").find(ch) != std::u16string_view::npos;
}

bool IsWordChar(char16_t ch) {
  return IsAsciiLetter(ch) || (ch >= u'0' && ch <= u'9') || ch == u'#' || ch == u'_' ||
         (ch >= u'\u0410' && ch <= u'\u044F');
}

// The span reaches from the first quote to the last, so `"a","b"` is one span from 0 to 6, comma
// included. Apostrophes are looked at only when there is no double quote: `'a"b"'` gives 2 to 4.
std::optional<StringQuotes> FindStringQuotes(std::u16string_view token) {
  for (const char16_t quote : {u'"', u'\''}) {
    const size_t open = token.find(quote);
    if (open == std::u16string_view::npos) continue;
    const size_t close = token.rfind(quote);
    return StringQuotes{static_cast<int>(open), close == open ? -1 : static_cast<int>(close)};
  }
  return std::nullopt;
}

std::u16string WordListText(const std::vector<const char*>& names) {
  std::u16string text;
  for (const char* name : names) {
    // Going through unsigned char maps each byte to the unit of the same value; a signed char of
    // 0xE9 would otherwise be sign-extended to 0xFFE9.
    for (const char* ch = name; *ch != '\0'; ++ch) text.push_back(static_cast<unsigned char>(*ch));
    text.push_back(u';');
  }
  return text;
}

void SyntaxColouring::SetSyntaxMode(int mode) {
  syntaxMode_ = mode;
  // The mode is already stored here, so a value out of range stops comment recognition at once,
  // while the lists and colours of the mode before stay in use.
  if (mode < kSyntaxC || mode > kSyntaxScript) return;
  // These resets overwrite colours set by hand, so callers with their own colours must set them
  // after the mode.
  keywordColor_ = kKeywordColor;
  commentColor_ = kCommentColor;
  stringColor_ = kStringColor;
  switch (mode) {
    case kSyntaxC:
      SetKeywords(kCKeywords, true);
      break;
    case kSyntaxCpp:
      SetKeywords(kCppKeywords, true);
      SetConstants(kCppConstants, true);
      constantColor_ = kLanguageConstantColor;
      break;
    case kSyntaxHtml:
      SetKeywords(HtmlKeywords(), false);
      break;
    case kSyntaxJScript:
      SetKeywords(kJScriptKeywords, false);
      SetConstants(kJScriptConstants, false);
      constantColor_ = kLanguageConstantColor;
      break;
    case kSyntaxSql:
      SetKeywords(kSqlKeywords, false);
      SetConstants(kSqlConstants, false);
      constantColor_ = kLanguageConstantColor;
      break;
    case kSyntaxScript:
      SetKeywords(kScriptKeywords, true);
      // Both name texts are read at this moment; a text set later has no effect on the lists until
      // the mode is set again.
      SetConstants(colourNamesText_, true);
      constantColor_ = kColourNameColor;
      SetBuiltins(builtinNamesText_, true);
      builtinColor_ = kBuiltinNameColor;
      break;
  }
}

void SyntaxColouring::SetKeywords(std::u16string_view list, bool caseSensitive) {
  InstallList(keywords_, list, caseSensitive);
}

void SyntaxColouring::SetConstants(std::u16string_view list, bool caseSensitive) {
  InstallList(constants_, list, caseSensitive);
}

void SyntaxColouring::SetBuiltins(std::u16string_view list, bool caseSensitive) {
  InstallList(builtins_, list, caseSensitive);
}

// Walks the list from the front, so the order of the words decides between several that fit. With
// the words "do" and "double", the token "double" fails on the first, as "u" follows, and gives
// index 1. Digits and underscores do not count as letters: "int" is found in "int_8".
std::optional<WordMatch> SyntaxColouring::Match(const WordList& list, std::u16string_view token,
                                                bool letterBeforeCounts) const {
  if (token.empty()) return std::nullopt;
  std::u16string upper;
  if (!list.caseSensitive) {
    // `upper` is declared outside this block because `token` goes on viewing it. The copy is as
    // long as the token, so positions hold for the caller's text as well.
    upper = AsciiUpper(token);
    token = upper;
  }
  for (size_t index = 0; index < list.words.size(); ++index) {
    const std::u16string& word = list.words[index];
    // Only the first occurrence of each word is tried.
    const size_t position = token.find(word);
    if (position == std::u16string_view::npos) continue;
    if (letterBeforeCounts && position > 0 && IsAsciiLetter(token[position - 1])) continue;
    const size_t after = position + word.size();
    if (after < token.size() && IsAsciiLetter(token[after])) continue;
    return WordMatch{static_cast<int>(index), static_cast<int>(position)};
  }
  return std::nullopt;
}

std::optional<WordMatch> SyntaxColouring::MatchKeyword(std::u16string_view token) const {
  // Tags follow "<" or "</", so in HTML a letter before a keyword does not count.
  return Match(keywords_, token, syntaxMode_ != kSyntaxHtml);
}

std::optional<WordMatch> SyntaxColouring::MatchConstant(std::u16string_view token) const {
  return Match(constants_, token, true);
}

std::optional<WordMatch> SyntaxColouring::MatchBuiltin(std::u16string_view token) const {
  return Match(builtins_, token, true);
}

SyntaxColouring::Opener SyntaxColouring::CommentOpenerAt(std::u16string_view chunk) const {
  switch (syntaxMode_) {
    case kSyntaxC:
    case kSyntaxCpp:
    case kSyntaxJScript:
    case kSyntaxScript:
      if (chunk.starts_with(u"//")) return Opener::kLineComment;
      if (chunk.starts_with(u"/*")) return Opener::kBlockComment;
      return Opener::kNone;
    case kSyntaxHtml:
      return chunk.starts_with(u"<!--") ? Opener::kBlockComment : Opener::kNone;
    case kSyntaxSql:
      if (chunk.starts_with(u"--")) return Opener::kLineComment;
      if (chunk.starts_with(u"/*")) return Opener::kBlockComment;
      return Opener::kNone;
    default:
      return Opener::kNone;
  }
}

bool SyntaxColouring::StartsWithCommentCloser(std::u16string_view chunk) const {
  switch (syntaxMode_) {
    case kSyntaxC:
    case kSyntaxCpp:
    case kSyntaxJScript:
    case kSyntaxSql:
    case kSyntaxScript:
      return chunk.starts_with(u"*/");
    case kSyntaxHtml:
      return chunk.starts_with(u"-->");
    default:
      return false;
  }
}

// Here j counts units of the line and x counts cells, which can part ways after a tab. Each chunk
// is drawn in layers: base colour, words, strings, then the selection.
std::vector<GlyphRun> SyntaxColouring::DrawColouredLine(std::u16string_view line, int selFrom, int selTo,
                                                        int tabSize) {
  LineCanvas canvas;
  const int length = static_cast<int>(line.size());
  int x = 0;
  // A line comment sets just this local flag and so ends with the line; a block comment sets
  // inBlockComment_ too, which outlives the call.
  bool localComment = inBlockComment_;
  bool localString = inString_;
  int chunkStart = 0;
  int previousTab = -1;
  // Chunks lie between spaces and tabs; comment openers and closers count only
  // at the start of a chunk.
  for (int j = 0; j <= length; ++j) {
    // The extra pass at j == length handles the last chunk, which no space follows.
    if (j < length && !IsSpaceChar(line[j])) continue;
    const std::u16string_view chunk = line.substr(chunkStart, j - chunkStart);

    bool closingChunk = false;
    // An open string hides openers: in `"a // b"` the second chunk stays string text.
    if (!localComment && !inBlockComment_ && !localString) {
      const Opener opener = CommentOpenerAt(chunk);
      if (opener != Opener::kNone) localComment = true;
      if (opener == Opener::kBlockComment) inBlockComment_ = true;
    } else if (inBlockComment_ && StartsWithCommentCloser(chunk)) {
      inBlockComment_ = false;
      closingChunk = true;
    }

    if (localComment) {
      canvas.Draw(x, chunk, commentColor_);
      if (closingChunk) localComment = false;
    } else {
      canvas.Draw(x, chunk, kDefaultTextColor);
      // Tokens end before each delimiter and at the chunk's end, so they may be empty.
      int tokenX = x;
      size_t tokenStart = 0;
      for (size_t k = 0; k <= chunk.size(); ++k) {
        if (k < chunk.size() && !IsTokenDelimiter(chunk[k])) continue;
        // For "if(x" at cell 4 the tokens are "if" at 4 and "x" at 7, with the delimiter at 6
        // between them.
        const std::u16string_view token = chunk.substr(tokenStart, k - tokenStart);
        if (!localString) {
          if (const auto match = MatchKeyword(token)) {
            const size_t wordLength = keywords_.words[match->index].size();
            canvas.Draw(tokenX + match->position, token.substr(match->position, wordLength), keywordColor_);
          } else if (const auto match = MatchConstant(token)) {
            // The list's own letters: a list that ignores case shows its words upper-case.
            canvas.Draw(tokenX + match->position, constants_.words[match->index], constantColor_);
          } else if (const auto match = MatchBuiltin(token)) {
            canvas.Draw(tokenX + match->position, builtins_.words[match->index], builtinColor_);
          }
        }
        // Strings are drawn after words, so the keyword in `"if"` is covered by the string colour.
        if (const auto span = StringSpan(token, localString)) {
          if (span->first <= span->second) {
            canvas.Draw(tokenX + span->first, token.substr(span->first, span->second - span->first + 1),
                        stringColor_);
          }
          // StringSpan changes the flag only when it returns a span, so this copy keeps the two in
          // step.
          inString_ = localString;
        }
        const bool hasDelimiter = k < chunk.size();
        tokenX += static_cast<int>(token.size());
        if (hasDelimiter) {
          // By now localString tells the state after the token: the "+" in `"a+b"` is coloured,
          // one that follows a closing quote is not.
          if (localString) canvas.Draw(tokenX, chunk.substr(k, 1), stringColor_);
          ++tokenX;
        }
        tokenStart = k + 1;
      }
    }

    // Selected columns are cut to this chunk: with columns 2 to 8 selected, a chunk at 5 to 7
    // redraws 5 to 7. With -1 for both ends the loop does not run.
    for (int col = std::max(selFrom, chunkStart); col < std::min(j, selTo); ++col) {
      canvas.Draw(x + col - chunkStart, line.substr(col, 1), kSelectionTextColor, true);
    }
    x += static_cast<int>(chunk.size());

    if (j == length) break;
    const bool selected = selFrom <= j && j < selTo;
    if (line[j] == u' ') {
      if (selected) canvas.Draw(x, u" ", kSelectionTextColor, true);
      x += 1;
    } else if (line[j] == u'\t') {
      const int cells = TabCells(j, previousTab, tabSize);
      previousTab = j;
      if (selected) canvas.Draw(x, std::u16string(cells, u' '), kSelectionTextColor, true);
      x += cells;
    } else {
      break;  // a lone CR or LF ends the drawing of the line
    }
    chunkStart = j + 1;
  }
  return canvas.Runs();
}

void SyntaxColouring::TrackCommentState(std::u16string_view line) {
  const int length = static_cast<int>(line.size());
  bool localComment = inBlockComment_;
  int chunkStart = 0;
  for (int j = 0; j <= length; ++j) {
    if (j < length && !IsSpaceChar(line[j])) continue;
    const std::u16string_view chunk = line.substr(chunkStart, j - chunkStart);
    // Unlike drawing, an open string does not hide comment openers here, and
    // the string state follows whole chunks rather than tokens.
    bool closingChunk = false;
    if (!localComment && !inBlockComment_) {
      const Opener opener = CommentOpenerAt(chunk);
      if (opener != Opener::kNone) localComment = true;
      if (opener == Opener::kBlockComment) inBlockComment_ = true;
    } else if (inBlockComment_ && StartsWithCommentCloser(chunk)) {
      inBlockComment_ = false;
      closingChunk = true;
    }
    if (!localComment) {
      // The span is dropped; the call matters for its effect on inString_.
      StringSpan(chunk, inString_);
    } else if (closingChunk) {
      localComment = false;
    }
    if (j == length || (line[j] != u' ' && line[j] != u'\t')) break;
    chunkStart = j + 1;
  }
}

void SyntaxColouring::TrackLinesAbove(const TextModel& text, int firstLine) {
  ClearState();
  const int last = std::min(firstLine, text.LineCount());
  for (int line = 0; line < last; ++line) TrackCommentState(text.LineText(line));
}

}  // namespace orbenta
