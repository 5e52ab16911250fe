#pragma once

// Fixtures for the interpreter's tests: a published library (built-in names)
// and interpreter, the English texts in the application's error reporter, and
// the report pane and message boxes recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "funclib/xfunclib.h"
#include "platform/folders.h"
#include "script/interp/script_include.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_item.h"
#include "settings/app_context.h"
#include "support/recording_message_boxes.h"
#include "support/recording_report_output.h"

namespace orbenta::test {

// A compact text of a statement list: statements by their expression text,
// keyword statements as "word(part;part)[children]", separated by blanks.
inline std::string Shape(const ScriptItemList& list);

inline std::string ShapeOf(const ScriptItem& item) {
  if (item.kind == kItemStatement) return item.expression ? item.expression->text : std::string("?");
  std::string shape = KeywordText(item.Keyword());
  for (std::size_t i = 1; i < item.keywords.size(); ++i) shape += std::string("-") + KeywordText(item.keywords[i]);
  if (!item.expressions.empty()) {
    shape += '(';
    for (std::size_t i = 0; i < item.expressions.size(); ++i) {
      if (i > 0) shape += ';';
      shape += item.expressions[i] ? item.expressions[i]->text : std::string("?");
    }
    shape += ')';
  }
  if (item.IsBlockStatement()) shape += "[" + Shape(item.children) + "]";
  return shape;
}

inline std::string Shape(const ScriptItemList& list) {
  std::string shape;
  for (const auto& item : list) {
    if (!shape.empty()) shape += ' ';
    shape += ShapeOf(*item);
  }
  return shape;
}

class InterpreterTest : public ::testing::Test {
 protected:
  InterpreterTest() : previousLibrary_(FuncLibInstance()), previousScript_(ScriptLibraryInstance()) {
    library_.tables.RegisterFunctionNames();
    library_.tables.RegisterColorNames();
    SetFuncLibInstance(&library_);
    SetScriptLibraryInstance(&script_);
    AppContext& app = App();
    previousLanguage_ = std::move(app.language);
    previousDefault_ = std::move(app.defaultLanguage);
    const auto file = platform::ProgramFolder() / "Data" / "Languages" / "english.xml";
    app.language = std::make_unique<CLanguageItem>();
    app.defaultLanguage = std::make_unique<CLanguageItem>();
    EXPECT_EQ(app.language->Load(file), 1);
    EXPECT_EQ(app.defaultLanguage->Load(file), 1);
    ApplicationErrorReporter().LoadMessages();
  }
  ~InterpreterTest() override {
    script_.ClearRun();
    App().language = std::move(previousLanguage_);
    App().defaultLanguage = std::move(previousDefault_);
    SetScriptLibraryInstance(previousScript_);
    SetFuncLibInstance(previousLibrary_);
  }

  std::vector<std::string> Report() const { return output_.Lines(); }

  // The text of a global's value; "<none>" without such a variable,
  // "<no value>" for a value that holds nothing.
  std::string Global(const char* name) {
    std::unique_ptr<XVariable> value = script_.globals.GetValueCopy(name);
    if (!value) return "<none>";
    std::string text;
    if (!value->GetValue(text)) return "<no value>";
    return text;
  }

  XFuncLib library_;
  ScriptLibrary script_;
  ScopedRecordingMessageBoxes boxes_;
  ScopedRecordingReportOutput output_;

 private:
  XFuncLib* previousLibrary_;
  ScriptLibrary* previousScript_;
  std::unique_ptr<CLanguageItem> previousLanguage_;
  std::unique_ptr<CLanguageItem> previousDefault_;
};

}  // namespace orbenta::test
