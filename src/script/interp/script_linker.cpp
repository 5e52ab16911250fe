// Stage 2 of ScriptLibrary::Open: the statements of the parsed list become the
// run-time tree. A block statement is pushed when it arrives and takes the
// statements that follow as its children: all of them up to its "}" when a
// "{" opens its block, else the one statement that follows.

#include <optional>

#include "script/interp/script_library.h"
#include "script/interp/script_scanner.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {

ScriptLinker::ScriptLinker(ScriptLibrary& library, ScriptInclude* include) : library_(library), include_(include) {}

ScriptItemList& ScriptLinker::Destination() {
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
  // The body changes: its compiled list goes.
  (function_ != nullptr ? *function_ : include_ != nullptr ? include_->main : library_.main).ForgetProgram();
  return placed;
}

void ScriptLinker::PopUnopened() {
  while (!stack_.empty() && !stack_.back().blockOpened) stack_.pop_back();
}

void ScriptLinker::CloseWaitingDo() {
  while (!stack_.empty() && stack_.back().item->Keyword() == kKeywordDo && stack_.back().blockClosed) {
    stack_.pop_back();
  }
}

bool ScriptLinker::Link(std::vector<std::unique_ptr<ParsedItem>>& items) {
  for (std::unique_ptr<ParsedItem>& parsed : items) {
    const bool linked = Add(*parsed);
    parsed.reset();
    if (!linked) return false;
  }
  return Finish();
}

bool ScriptLinker::Add(ParsedItem& parsed) {
  switch (parsed.kind) {
    case kItemStatement:
      OnStatement(parsed);
      return true;
    case kItemDelimiter:
      return AddDelimiter(parsed.delimiter, parsed.line);
    case kItemKeyword:
      return OnKeyword(parsed);
    default:
      return true;
  }
}

bool ScriptLinker::Finish() {
  if (!openBraces_.empty()) {
    ApplicationErrorReporter().ReportStructureError(kStructureUnclosedBlock, openBraces_.back(), {});
    return false;
  }
  // A block statement still waiting for its one statement: the text ended first.
  CloseWaitingDo();
  for (const OpenStatement& open : stack_) {
    if (!open.blockOpened) {
      ApplicationErrorReporter().ReportStructureError(kStructureUnclosedBlock, open.item->line, {});
      return false;
    }
  }
  return true;
}

bool ScriptLinker::Inside(std::initializer_list<int32_t> keywords) const {
  for (const OpenStatement& open : stack_) {
    for (const int32_t keyword : keywords) {
      if (open.item->Keyword() == keyword) return true;
    }
  }
  return false;
}

bool ScriptLinker::IfBefore() {
  const ScriptItemList& list = Top() != nullptr ? Top()->children : Destination();
  for (auto item = list.rbegin(); item != list.rend(); ++item) {
    if ((*item)->Keyword() == kKeywordIf) return true;
    if ((*item)->Keyword() == kKeywordElse && (*item)->keywords.size() > 1) return true;
  }
  return false;
}

void ScriptLinker::OnStatement(ParsedItem& parsed) {
  CloseWaitingDo();
  const bool inBlock = !stack_.empty();
  Place(std::make_unique<ScriptItem>(std::move(parsed)));
  // A statement without braces closes the keyword statements that waited for it.
  if (inBlock) PopUnopened();
}

bool ScriptLinker::AddDelimiter(int32_t delimiter, int32_t line) {
  switch (delimiter) {
    case kDelimiterOpenBrace: {
      openBraces_.push_back(line);
      CloseWaitingDo();
      if (stack_.empty()) return true;  // the brace after a function header
      OpenStatement& top = stack_.back();
      if (!top.blockOpened) {
        top.blockOpened = true;
      } else {
        ++top.nestedOpened;
      }
      return true;
    }
    case kDelimiterCloseBrace: {
      if (openBraces_.empty()) {
        ApplicationErrorReporter().ReportStructureError(kStructureStrayCloseBrace, line, {});
        return false;
      }
      openBraces_.pop_back();
      CloseWaitingDo();
      if (stack_.empty()) {
        function_ = nullptr;  // the end of the function being defined
        return true;
      }
      OpenStatement& top = stack_.back();
      if (top.blockOpened && top.nestedClosed < top.nestedOpened) {
        ++top.nestedClosed;
        return true;
      }
      if (top.item->Keyword() == kKeywordDo && top.blockOpened) {
        top.blockClosed = true;  // waits for its `while`
        return true;
      }
      if (top.blockOpened) stack_.pop_back();
      PopUnopened();
      return true;
    }
    case kDelimiterSemicolon:
      PopUnopened();
      return true;
    default:
      return true;  // ":" links nothing
  }
}

bool ScriptLinker::OnKeyword(ParsedItem& parsed) {
  const int32_t keyword = parsed.Keyword();
  if (keyword == kKeywordWhile && Top() != nullptr && Top()->Keyword() == kKeywordDo && stack_.back().blockClosed) {
    // The `while` of a `do` gives the `do` its condition and is dropped.
    ScriptItem* loop = Top();
    loop->expressions.clear();
    for (std::unique_ptr<EquationItem>& expression : parsed.expressions) {
      expression->line = parsed.line;
      loop->expressions.push_back(std::move(expression));
    }
    loop->FreezeExpressions();
    stack_.pop_back();
    return true;
  }
  CloseWaitingDo();
  std::optional<StructureMessageIndex> misplaced;
  if ((keyword == kKeywordCase || keyword == kKeywordDefault) && !Inside({kKeywordSwitch})) {
    misplaced = kStructureCaseOutsideSwitch;
  } else if (keyword == kKeywordBreak && !Inside({kKeywordDo, kKeywordFor, kKeywordWhile, kKeywordSwitch})) {
    misplaced = kStructureBreakOutsideLoop;
  } else if (keyword == kKeywordContinue && !Inside({kKeywordDo, kKeywordFor, kKeywordWhile})) {
    misplaced = kStructureContinueOutsideLoop;
  } else if (keyword == kKeywordElse && !IfBefore()) {
    misplaced = kStructureElseWithoutIf;
  }
  if (misplaced) {
    ApplicationErrorReporter().ReportStructureError(*misplaced, parsed.line, {});
    return false;
  }
  switch (keyword) {
    case kKeywordFunction:
      function_ = library_.FindFunction(parsed.functionName).get();
      return true;
    case kKeywordDo:
    case kKeywordFor:
    case kKeywordWhile:
    case kKeywordIf:
    case kKeywordElse:
    case kKeywordSwitch:
      stack_.push_back(OpenStatement{Place(std::make_unique<ScriptItem>(std::move(parsed)))});
      return true;
    default:
      // break, case, default, continue, return, include
      Place(std::make_unique<ScriptItem>(std::move(parsed)));
      return true;
  }
}

}  // namespace orbenta
