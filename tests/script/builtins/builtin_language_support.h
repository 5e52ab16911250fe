#pragma once

// Loads the shipped English language file for the life of the object, so that
// report lines carry their real texts.

#include <memory>

#include "platform/folders.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"
#include "settings/language_item.h"

namespace orbenta::test {

class ScopedEnglishTexts {
 public:
  ScopedEnglishTexts()
      : previousLanguage_(std::move(App().language)), previousDefault_(std::move(App().defaultLanguage)) {
    const auto file = platform::ProgramFolder() / "Data" / "Languages" / "english.xml";
    App().language = std::make_unique<CLanguageItem>();
    App().defaultLanguage = std::make_unique<CLanguageItem>();
    App().language->Load(file);
    App().defaultLanguage->Load(file);
    ApplicationErrorReporter().LoadMessages();
  }
  ~ScopedEnglishTexts() {
    App().language = std::move(previousLanguage_);
    App().defaultLanguage = std::move(previousDefault_);
  }
  ScopedEnglishTexts(const ScopedEnglishTexts&) = delete;
  ScopedEnglishTexts& operator=(const ScopedEnglishTexts&) = delete;

 private:
  std::unique_ptr<CLanguageItem> previousLanguage_;
  std::unique_ptr<CLanguageItem> previousDefault_;
};

}  // namespace orbenta::test
