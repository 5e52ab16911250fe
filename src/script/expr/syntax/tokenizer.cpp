// The expression tokenizer. It knows nothing of numbers, names or keywords:
// everything that is not one of the twenty special characters joins the
// current run. Blanks outside strings make no token, but they end a run: "x y"
// is two operands for the parser to refuse, never the name "xy".

#include <algorithm>

#include "runtime/run_control.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"

namespace orbenta {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The second character that makes a two-character operator with `first`, if any.
bool TakesSecond(char first, char second) {
  switch (first) {
    case '+':
      return second == '=' || second == '+';
    case '-':
      return second == '=' || second == '-';
    case '*':
    case '/':
    case '%':
    case '^':
    case '<':
    case '>':
    case '=':
    case '!':
      return second == '=';
    case '&':
      return second == '&';
    case '|':
      return second == '|';
    default:
      return false;
  }
}

bool IsOperatorOrBracketChar(char c) {
  switch (c) {
    case '(':
    case ')':
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '<':
    case '>':
    case '=':
    case '!':
    case '&':
    case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

int EquationItem::Tokenize(std::string_view text, TokenList& tokens) {
  std::string run;
  bool runOpen = false;
  const auto closeRun = [&] {
    if (runOpen) tokens.push_back(std::move(run));
    run.clear();
    runOpen = false;
  };

  size_t i = 0;
  const size_t n = text.size();
  // A stop is looked for every kStopCheckChars characters.
  constexpr size_t kStopCheckChars = 4096;
  size_t nextStopCheck = kStopCheckChars;
  const auto answerStop = [&] {
    if (i < nextStopCheck) return;
    if (RunStopRequested()) throw ParseStopped();
    nextStopCheck = i + kStopCheckChars;
  };
  // A zero byte ends the text, as it ends the text of a statement.
  while (i < n && text[i] != '\0') {
    answerStop();
    if (IsBlank(text[i])) {
      closeRun();
      while (i < n && IsBlank(text[i])) ++i;
    }
    if (i >= n || text[i] == '\0') break;
    const char c = text[i];
    if (IsOperatorOrBracketChar(c)) {
      closeRun();
      if (i + 1 < n && TakesSecond(c, text[i + 1])) {
        tokens.emplace_back(text.substr(i, 2));
        ++i;
      } else {
        tokens.emplace_back(1, c);
      }
    } else if (c == '"') {
      // A quoted string continues a run of name characters right before it.
      runOpen = true;
      run += c;
      ++i;
      while (i < n && text[i] != '\0' && text[i] != '"') {
        answerStop();
        if (text[i] == '\\') {
          run += text[i++];
          if (i < n && text[i] != '\0') run += text[i++];
          while (i < n && IsDigit(text[i])) run += text[i++];
        } else {
          // The plain characters up to the next quote, backslash or zero byte
          // go in at once, at most a stop check's worth.
          const size_t limit = std::min(n, i + kStopCheckChars);
          size_t end = i + 1;
          while (end < limit && text[end] != '\0' && text[end] != '"' && text[end] != '\\') ++end;
          run.append(text.substr(i, end - i));
          i = end;
        }
      }
      if (i < n && text[i] == '"') {
        run += '"';
        closeRun();
      } else {
        closeRun();
        break;
      }
    } else {
      runOpen = true;
      run += c;
    }
    ++i;
  }
  closeRun();
  return 1;
}

}  // namespace orbenta
