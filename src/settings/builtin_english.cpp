/*
 * Serves the texts of the embedded English document and counts what another language file lacks
 * against it. One BuiltInLanguage is built on first use: its constructor fills the captions and
 * buttons, which then stay unchanged and are read without a lock, while Section parses sections on
 * demand into a map guarded by a mutex. CountTextsLacking compares a language with those sections,
 * and IncompleteLanguageWarning puts the count into words. Separately, two atomic flags let a lack
 * found at run time be announced once until they are reset.
 */
#include "settings/builtin_english.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include <pugixml.hpp>

#include "platform/code_page.h"
#include "settings/option_text.h"

namespace orbenta {

namespace {

std::u16string Utf8ToWide(std::string_view utf8) { return platform::ToUtf16(utf8, platform::kCodePageUtf8); }

// The text content of an element: every text and CDATA piece below it, in document order.
std::string TextBelow(const pugi::xml_node& element) {
  std::string text;
  for (const pugi::xml_node& node : element.children()) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      text += node.value();
    } else if (node.type() == pugi::node_element) {
      // Nested elements add their text at the place where they stand: "a", a child holding "b",
      // then "c" give "abc".
      text += TextBelow(node);
    }
  }
  return text;
}

// The built-in English document and the sections parsed from it so far.
class BuiltInLanguage {
 public:
  BuiltInLanguage() {
    const std::string_view bytes = BuiltInEnglishText();
    document_.load_buffer(bytes.data(), bytes.size());
    CLanguageItem::ParseStrings(Utf8ToWide(TextBelow(Root().child("buttons"))), buttons_);
    // The first section of a name and id counts, as in Section.
    for (const pugi::xml_node& child : Root().children()) {
      if (child.type() != pugi::node_element) continue;
      // emplace leaves an existing entry alone, which is what makes the first section win;
      // assigning by key would let the last one win.
      captions_.emplace(std::make_pair(Utf8ToWide(child.name()), Utf8ToWide(child.attribute("id").value())),
                        Utf8ToWide(child.attribute("caption").value()));
    }
  }

  std::u16string Caption(std::u16string_view id, std::u16string_view elementName) const {
    const auto found = captions_.find(std::make_pair(std::u16string(elementName), std::u16string(id)));
    return found != captions_.end() ? found->second : std::u16string();
  }

  pugi::xml_node Root() const { return document_.document_element(); }
  const std::vector<std::u16string>& Buttons() const { return buttons_; }

  // The lock is held through the parsing, so threads asking for the same section parse it once.
  // The caller shares the section and can use it after the lock is released.
  std::shared_ptr<const LanguageSection> Section(std::u16string_view id, std::u16string_view elementName) {
    std::lock_guard lock(mutex_);
    auto key = std::make_pair(std::u16string(elementName), std::u16string(id));
    if (auto found = sections_.find(key); found != sections_.end()) return found->second;
    std::shared_ptr<const LanguageSection> parsed;
    for (const pugi::xml_node& child : Root().children()) {
      if (child.type() != pugi::node_element || Utf8ToWide(child.name()) != elementName ||
          Utf8ToWide(child.attribute("id").value()) != id) {
        continue;
      }
      auto section = std::make_shared<LanguageSection>();
      section->caption = Utf8ToWide(child.attribute("caption").value());
      CLanguageItem::ParseStrings(Utf8ToWide(TextBelow(child)), section->strings);
      parsed = std::move(section);
      break;
    }
    // A search that found nothing is stored as null too, so asking again for an unknown section
    // does not scan the document again.
    sections_.emplace(std::move(key), parsed);
    return parsed;
  }

 private:
  pugi::xml_document document_;
  std::vector<std::u16string> buttons_;
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> captions_;  // (element, id); set once
  std::mutex mutex_;  // guards sections_
  std::map<std::pair<std::u16string, std::u16string>, std::shared_ptr<const LanguageSection>> sections_;
};

// Made on first use and never destroyed: windows of any thread may look texts up until the end.
BuiltInLanguage& Language() {
  static BuiltInLanguage* const language = new BuiltInLanguage;
  return *language;
}

std::atomic<bool> lackNoted{false};
std::atomic<bool> lackTaken{false};
std::atomic<LanguageLackWake> lackWake{nullptr};

}  // namespace

std::shared_ptr<const LanguageSection> BuiltInEnglishSection(std::u16string_view id,
                                                             std::u16string_view elementName) {
  return Language().Section(id, elementName);
}

std::u16string BuiltInEnglishCaption(std::u16string_view id, std::u16string_view elementName) {
  return Language().Caption(id, elementName);
}

const std::vector<std::u16string>& BuiltInEnglishButtons() { return Language().Buttons(); }

int32_t CountTextsLacking(const CLanguageItem& language) {
  // The shipped English, read at every start, is not parsed section by section to find nothing lacking.
  if (language.IsBuiltInEnglish()) return 0;
  int32_t lacking = 0;
  for (const pugi::xml_node& child : Language().Root().children()) {
    const std::u16string id = Utf8ToWide(child.attribute("id").value());
    if (child.type() != pugi::node_element || id.empty()) continue;
    const std::u16string element = Utf8ToWide(child.name());
    const std::shared_ptr<const LanguageSection> wanted = BuiltInEnglishSection(id, element);
    // Sections that the English document does not have cannot be lacking.
    if (!wanted) continue;
    const std::shared_ptr<const LanguageSection> given = language.GetSection(id, element);
    // Texts are matched by index, and places the English leaves absent are not counted. With 5
    // English places, the one at index 1 absent, and 3 given texts, indexes 3 and 4 are missing
    // and the count grows by 2.
    for (size_t i = 0; i < wanted->strings.size(); ++i) {
      if (wanted->strings[i] == kAbsentLanguageText) continue;
      if (!given || i >= given->strings.size() || given->strings[i] == kAbsentLanguageText) ++lacking;
    }
  }
  const size_t buttons = BuiltInEnglishButtons().size();
  // The size test keeps the unsigned subtraction from wrapping when the language has more buttons;
  // 4 buttons against 6 add 2.
  if (language.Buttons.size() < buttons) lacking += static_cast<int32_t>(buttons - language.Buttons.size());
  return lacking;
}

void NoteLanguageLacksText() {
  // The plain load is the cheap way out for repeated calls. The exchange picks a single winner
  // among threads that arrive together, so the wake function runs once.
  if (lackNoted.load(std::memory_order_relaxed) || lackNoted.exchange(true)) return;
  // Without a wake function the note still stands, and TakeLanguageLackNote finds it later.
  if (const LanguageLackWake wake = lackWake.load()) wake();
}

// The second flag is touched only when a lack was noted, so asking too early does not use up the
// one true answer.
bool TakeLanguageLackNote() { return lackNoted.load() && !lackTaken.exchange(true); }

void ResetLanguageLackNote() {
  lackNoted.store(false);
  lackTaken.store(false);
}

void SetLanguageLackWake(LanguageLackWake wake) { lackWake.store(wake); }

std::string IncompleteLanguageWarning(const CLanguageItem& language) {
  const int32_t lacking = CountTextsLacking(language);
  if (lacking == 0) return {};
  const std::string file = language.Path.filename().string();
  const std::string count = option_text::FormatInt(lacking);
  return "The language file " + file + " lacks " + count +
         " of the program's texts; they are shown in English.\r\nВ языковом файле " + file + " нет " + count +
         " текстов программы; они показываются по-английски.";
}

}  // namespace orbenta
