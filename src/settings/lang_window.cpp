#include "settings/lang_window.h"

#include <initializer_list>
#include <utility>

#include "settings/app_context.h"
#include "settings/builtin_english.h"

namespace orbenta {

namespace {

std::shared_ptr<const LanguageSection> SectionOf(const std::unique_ptr<CLanguageItem>& language,
                                                 std::u16string_view sectionId,
                                                 std::u16string_view elementName) {
  return language ? language->GetSection(sectionId, elementName) : nullptr;
}

// Whether the section gives text `index`: a text it has wins, even when it is empty.
bool Gives(const std::shared_ptr<const LanguageSection>& section, unsigned index) {
  return section && index < section->strings.size() && section->strings[index] != kAbsentLanguageText;
}

// Whether the current language is a file that loaded: one that did not was said at the start,
// and every text comes from the others.
bool CurrentLanguageLoaded() {
  const AppContext& app = App();
  return app.language && !app.language->Path.empty();
}

}  // namespace

int LangWindow::LoadWindow(std::u16string_view sectionId, std::u16string_view elementName,
                           std::u16string& caption) {
  AppContext& app = App();
  LangEntry entry;
  entry.elementName = elementName;
  entry.sectionId = sectionId;
  entry.current = SectionOf(app.language, sectionId, elementName);
  entry.defaults = SectionOf(app.defaultLanguage, sectionId, elementName);
  if (entry.current && !entry.current->caption.empty()) {
    caption = entry.current->caption;
  } else if (entry.defaults && !entry.defaults->caption.empty()) {
    caption = entry.defaults->caption;
  } else if (!(app.language && app.language->IsBuiltInEnglish())) {
    // The built-in English has a caption where the file that holds its bytes has none.
    if (std::u16string english = BuiltInEnglishCaption(sectionId, elementName); !english.empty()) {
      caption = std::move(english);
    }
  }
  entries_.push_back(std::move(entry));
  return ++entryCount_;
}

std::u16string LangWindow::GetString(unsigned index, int entryNumber) const {
  if (entryNumber < 1 || entryNumber > entryCount_) return std::u16string(kMissingText);
  const LangEntry& entry = entries_[static_cast<std::size_t>(entryNumber - 1)];
  // A text the current language has wins, even when it is empty; one that neither file gives is
  // the program's own English.
  if (Gives(entry.current, index)) return ConvertEscapes(entry.current->strings[index]);
  const std::shared_ptr<const LanguageSection> english = BuiltInEnglishSection(entry.sectionId, entry.elementName);
  // A text of the program that the current file lacks is shown from another language.
  if (Gives(english, index) && CurrentLanguageLoaded()) NoteLanguageLacksText();
  if (Gives(entry.defaults, index)) return ConvertEscapes(entry.defaults->strings[index]);
  if (Gives(english, index)) return ConvertEscapes(english->strings[index]);
  return std::u16string(kMissingText);
}

int LangWindow::SetControlText(ControlTextTarget& window, int controlId, unsigned index, int kind,
                               int entryNumber) const {
  if (kind == kLanguageText) {
    window.SetControlText(controlId, GetString(index, entryNumber));
  } else if (kind == kButtonCaption) {
    // Button captions are used as stored, without escape conversion.
    const AppContext& app = App();
    if (CurrentLanguageLoaded() && index >= app.language->Buttons.size() && index < BuiltInEnglishButtons().size()) {
      NoteLanguageLacksText();
    }
    const std::initializer_list<const std::vector<std::u16string>*> captions = {
        app.language ? &app.language->Buttons : nullptr, app.defaultLanguage ? &app.defaultLanguage->Buttons : nullptr,
        &BuiltInEnglishButtons()};
    for (const std::vector<std::u16string>* buttons : captions) {
      if (buttons != nullptr && index < buttons->size()) {
        window.SetControlText(controlId, (*buttons)[index]);
        break;
      }
    }
  }
  return 1;
}

std::u16string LangWindow::ConvertEscapes(std::u16string_view text) {
  std::u16string converted(text);
  if (const std::size_t tab = converted.find(u"\\t"); tab != std::u16string::npos) {
    converted.replace(tab, 2, u"\t");
  } else if (const std::size_t newline = converted.find(u"\\n"); newline != std::u16string::npos) {
    converted.replace(newline, 2, u"\r\n");
  }
  for (char16_t& c : converted) {
    if (c == u'|') c = u'\0';
  }
  return converted;
}

const LangEntry* LangWindow::FindEntry(const void* ownerKey, int numberKey) const {
  for (const LangEntry& entry : entries_) {
    if (entry.spareOwnerKey == ownerKey && entry.spareNumberKey == numberKey) return &entry;
  }
  return nullptr;
}

}  // namespace orbenta
