#pragma once

// Loads the two languages of App() (the current one and the default one) for a scope and gives the
// previous ones back afterwards.

#include <filesystem>
#include <memory>

#include "platform/folders.h"
#include "settings/app_context.h"
#include "settings/language_item.h"

namespace orbenta::test {

// A language file shipped beside the test programs (build/bin/Data/Languages).
inline std::filesystem::path ShippedLanguage(const char* file) {
  return platform::ProgramFolder() / "Data" / "Languages" / file;
}

class ScopedLanguages {
 public:
  ScopedLanguages(const std::filesystem::path& current, const std::filesystem::path& defaults)
      : previous_(std::move(App().language)), previousDefault_(std::move(App().defaultLanguage)) {
    App().language = std::make_unique<CLanguageItem>();
    App().language->Load(current);
    App().defaultLanguage = std::make_unique<CLanguageItem>();
    App().defaultLanguage->Load(defaults);
  }
  explicit ScopedLanguages(const std::filesystem::path& both) : ScopedLanguages(both, both) {}
  ~ScopedLanguages() {
    App().language = std::move(previous_);
    App().defaultLanguage = std::move(previousDefault_);
  }
  ScopedLanguages(const ScopedLanguages&) = delete;
  ScopedLanguages& operator=(const ScopedLanguages&) = delete;

 private:
  std::unique_ptr<CLanguageItem> previous_;
  std::unique_ptr<CLanguageItem> previousDefault_;
};

}  // namespace orbenta::test
