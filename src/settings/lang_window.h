#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/language_item.h"

namespace orbenta {

// Holds the number of the language section a window registered for itself. Every class that takes
// texts from the language files has it once, as a virtual base.
class LangGetID {
 public:
  virtual ~LangGetID() = default;
  int GetID() const { return languageEntry_; }
  void SetID(int entryNumber) { languageEntry_ = entryNumber; }

 private:
  int languageEntry_ = 0;
};

// One registered language section.
struct LangEntry {
  std::u16string elementName;  // "window", "toolbar", "menu" or "messages"
  std::u16string sectionId;    // "main", "options", "funclib", ...
  int spareNumberKey = 0;
  // The section in the current and in the default language; null when that language lacks it.
  std::shared_ptr<const LanguageSection> current;
  std::shared_ptr<const LanguageSection> defaults;
  const void* spareOwnerKey = nullptr;
};

// What a window offers so its controls can take their texts: the desktop program's windows
// implement it over their widgets.
class ControlTextTarget {
 public:
  virtual ~ControlTextTarget() = default;
  // Sets the text of child control `controlId`; a window without that control changes nothing.
  virtual void SetControlText(int controlId, const std::u16string& text) = 0;
};

// The language mix-in of every window and message-producing service: registers the sections it
// needs and looks texts up by position, in the current language, then the default language, then
// as "LANGERROR: EMPTY".
//
// Registration happens before an object's texts are read from other threads (windows register in
// their initialisation, the library at start-up); after it, lookups only read lists that never
// change.
class LangWindow : public virtual LangGetID {
 public:
  static constexpr std::u16string_view kMissingText = u"LANGERROR: EMPTY";

  enum ControlTextKind { kLanguageText = 0, kButtonCaption = 1 };

  // Registers section `sectionId` of element `elementName` and returns its entry number (1, 2, ...
  // in registration order). `caption` receives the section's caption from the current language,
  // else from the default language, and is left alone when neither has one.
  int LoadWindow(std::u16string_view sectionId, std::u16string_view elementName,
                 std::u16string& caption);

  // Text `index` (from 0) of entry `entryNumber`, with escapes converted.
  std::u16string GetString(unsigned index, int entryNumber) const;

  // Kind 0: language text `index` of the entry. Kind 1: shared button caption `index` (0 OK,
  // 1 Cancel) of the current language, else of the default language, else the control keeps its
  // text. Other kinds change nothing. Always 1.
  int SetControlText(ControlTextTarget& window, int controlId, unsigned index, int kind,
                     int entryNumber) const;

  // A new copy of `text` in which the first "\t" becomes a TAB, or, when there is none, the first
  // "\n" becomes CR LF; then every "|" becomes NUL, so that a reader of the terminated text sees
  // only the part before the first "|" (file-dialog filters are lists split that way).
  static std::u16string ConvertEscapes(std::u16string_view text);

  // The first entry with both spare keys equal to these; none when there is no such entry.
  const LangEntry* FindEntry(const void* ownerKey, int numberKey) const;

  int EntryCount() const { return entryCount_; }

 private:
  std::vector<LangEntry> entries_;  // entry number n is position n - 1
  int entryCount_ = 0;
};

}  // namespace orbenta
