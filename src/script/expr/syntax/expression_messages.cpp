#include "script/expr/syntax/expression_messages.h"

#include <mutex>

#include "settings/app_context.h"
#include "settings/lang_window.h"

namespace orbenta {

namespace {

class ExpressionMessages {
 public:
  int Entry() {
    std::lock_guard lock(mutex_);
    return EnsureRegisteredLocked();
  }

  std::u16string Text(unsigned index) {
    std::lock_guard lock(mutex_);
    const int entry = EnsureRegisteredLocked();
    return window_.GetString(index, entry);
  }

 private:
  // Registers the section when no registration exists yet or when the loaded
  // language files are no longer the ones it was made from.
  int EnsureRegisteredLocked() {
    const AppContext& app = App();
    const CLanguageItem* language = app.language.get();
    const CLanguageItem* defaults = app.defaultLanguage.get();
    if (entry_ == 0 || language != language_ || defaults != defaults_) {
      std::u16string caption;
      entry_ = window_.LoadWindow(u"funclib", u"messages", caption);
      language_ = language;
      defaults_ = defaults;
    }
    return entry_;
  }

  std::mutex mutex_;  // guards everything below
  LangWindow window_;
  int entry_ = 0;
  const CLanguageItem* language_ = nullptr;
  const CLanguageItem* defaults_ = nullptr;
};

ExpressionMessages& Messages() {
  static ExpressionMessages messages;
  return messages;
}

}  // namespace

int ExpressionMessagesEntry() { return Messages().Entry(); }

std::u16string ExpressionMessageText(unsigned index) { return Messages().Text(index); }

}  // namespace orbenta
