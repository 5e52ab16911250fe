#pragma once

// Loads the shipped English language file for the life of the object, so that
// report lines carry their real texts.

#include "script/values/script_error_reporter.h"
#include "support/scoped_languages.h"

namespace orbenta::test {

class ScopedEnglishTexts {
 public:
  ScopedEnglishTexts() : languages_(ShippedLanguage("english.xml")) { ApplicationErrorReporter().LoadMessages(); }

 private:
  ScopedLanguages languages_;
};

}  // namespace orbenta::test
