// Stage 2 of ScriptLibrary::Open: the statements of the parsed list become the
// run-time tree. A block statement is pushed when it arrives and takes the
// statements that follow as its children: all of them up to its "}" when a
// "{" opens its block, else the one statement that follows.

#include "script/interp/script_library.h"
#include "script/interp/script_scanner.h"

namespace orbenta {

ScriptLinker::ScriptLinker(ScriptLibrary& library, ScriptInclude* include) : library_(library), include_(include) {}

std::vector<std::unique_ptr<ScriptItem>>& ScriptLinker::Destination() {
  if (function_ != nullptr) return function_->body;
  if (include_ != nullptr) return include_->main.body;
  return library_.main.body;
}

ScriptItem* ScriptLinker::Place(std::unique_ptr<ScriptItem> item) {
  ScriptItem* placed = item.get();
  if (ScriptItem* top = Top()) {
    top->children.push_back(std::move(item));
  } else {
    Destination().push_back(std::move(item));
  }
  return placed;
}

void ScriptLinker::PopUnopened() {
  while (!stack_.empty() && stack_.back()->blockOpened == 0) stack_.pop_back();
}

void ScriptLinker::CloseWaitingDo() {
  while (!stack_.empty() && stack_.back()->Keyword() == kKeywordDo && stack_.back()->blockClosed != 0) {
    stack_.pop_back();
  }
}

void ScriptLinker::Link(const std::vector<std::unique_ptr<ParsedItem>>& items) {
  for (const std::unique_ptr<ParsedItem>& parsed : items) {
    switch (parsed->kind) {
      case kItemStatement:
        OnStatement(*parsed);
        break;
      case kItemDelimiter:
        OnDelimiter(*parsed);
        break;
      case kItemKeyword:
        OnKeyword(*parsed);
        break;
      default:
        break;
    }
  }
}

void ScriptLinker::OnStatement(const ParsedItem& parsed) {
  CloseWaitingDo();
  const bool inBlock = !stack_.empty();
  Place(std::make_unique<ScriptItem>(parsed));
  // A statement without braces closes the keyword statements that waited for it.
  if (inBlock) PopUnopened();
}

void ScriptLinker::OnDelimiter(const ParsedItem& parsed) {
  switch (parsed.delimiter) {
    case kDelimiterOpenBrace: {
      CloseWaitingDo();
      ScriptItem* top = Top();
      if (top == nullptr) return;  // the brace after a function header
      if (top->blockOpened == 0) {
        top->blockOpened = 1;
        top->openBrace = parsed.position;
      } else {
        ++top->nestedOpened;
      }
      return;
    }
    case kDelimiterCloseBrace: {
      CloseWaitingDo();
      ScriptItem* top = Top();
      if (top == nullptr) {
        function_ = nullptr;  // the end of the function being defined
        return;
      }
      if (top->blockOpened != 0 && top->nestedClosed < top->nestedOpened) {
        ++top->nestedClosed;
        return;
      }
      if (top->Keyword() == kKeywordDo && top->blockOpened != 0) {
        top->blockClosed = 1;  // waits for its `while`
        return;
      }
      if (top->blockOpened != 0) {
        top->closeBrace = parsed.position;
        stack_.pop_back();
      }
      PopUnopened();
      return;
    }
    case kDelimiterSemicolon:
      PopUnopened();
      return;
    default:
      return;  // ":" links nothing
  }
}

void ScriptLinker::OnKeyword(const ParsedItem& parsed) {
  const int32_t keyword = parsed.Keyword();
  if (keyword == kKeywordWhile && Top() != nullptr && Top()->Keyword() == kKeywordDo && Top()->blockClosed != 0) {
    // The `while` of a `do` gives the `do` its condition and is dropped.
    ScriptItem* loop = Top();
    loop->expressions.clear();
    for (const std::unique_ptr<EquationItem>& expression : parsed.expressions) {
      loop->expressions.push_back(std::make_unique<EquationItem>(*expression));
      loop->expressions.back()->line = parsed.line;
    }
    stack_.pop_back();
    return;
  }
  CloseWaitingDo();
  switch (keyword) {
    case kKeywordFunction:
      function_ = library_.FindFunction(parsed.functionName);
      return;
    case kKeywordDo:
    case kKeywordFor:
    case kKeywordWhile:
    case kKeywordIf:
    case kKeywordElse:
    case kKeywordSwitch:
      stack_.push_back(Place(std::make_unique<ScriptItem>(parsed)));
      return;
    default:
      // break, case, default, continue, return, include
      Place(std::make_unique<ScriptItem>(parsed));
      return;
  }
}

}  // namespace orbenta
