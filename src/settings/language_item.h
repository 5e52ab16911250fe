#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace orbenta {

// One section of a language file as the window texts use it: its caption and its texts by
// position. Parsed once per holder and shared by every registration of the section.
struct LanguageSection {
  std::u16string caption;
  std::vector<std::u16string> strings;
};

// One loaded language file. The document is parsed once and never changed afterwards, so any
// number of threads may look texts up at the same time.
class CLanguageItem {
 public:
  // A window or button caption holds at most this many characters; longer ones are cut.
  static constexpr std::size_t kMaxCaptionLength = 99;
  // The shipped files have some 16 and 26 KB; a larger file than this is refused before it is read.
  static constexpr uint64_t kLanguageFileLimit = uint64_t{4} << 20;

  CLanguageItem() = default;
  CLanguageItem(const CLanguageItem&) = delete;
  CLanguageItem& operator=(const CLanguageItem&) = delete;

  // 1 when the file is loaded, 0 otherwise. A missing file, a file larger than kLanguageFileLimit
  // and a parse error are each reported in one message box.
  int Load(const std::filesystem::path& path);

  // Takes the language that `loaded` holds after a Load that gave 1: its document, shared, and
  // what Load read from it, without reading the file again. Always 1.
  int LoadCopyOf(const CLanguageItem& loaded);

  // The text content of the first section `elementName` whose "id" is `id` (exact comparison);
  // none when there is no such section. `caption` receives the section's "caption" attribute
  // (empty when it has none) and is left alone when nothing is found.
  std::optional<std::u16string> GetElementText(std::u16string_view id,
                                               std::u16string_view elementName,
                                               std::u16string& caption) const;

  // The values of the key=value lines of `text`, in order; see the file format in the language
  // files. The list is emptied first.
  static void ParseStrings(std::u16string_view text, std::vector<std::u16string>& list);

  // The same into ParseBuffer, each value cut to a caption's length.
  void ParseButtons(std::u16string_view text);

  // The "menu" or "toolbar" element whose "id" is `id`; an empty node when there is none.
  pugi::xml_node GetMenuXML(std::u16string_view id) const;
  pugi::xml_node GetToolBarXML(std::u16string_view id) const;

  // GetElementText and ParseStrings in one, kept per section so that the many registrations of
  // one section (every expression registers the library's messages) share one parsed list.
  std::shared_ptr<const LanguageSection> GetSection(std::u16string_view id,
                                                    std::u16string_view elementName) const;

  // The file loaded holds the bytes of the built-in English: it gives every text the program shows.
  bool IsBuiltInEnglish() const { return builtInEnglish_; }

  std::vector<std::u16string> Buttons;      // 0 the OK caption, 1 the Cancel caption
  std::vector<std::u16string> ParseBuffer;  // scratch list of ParseButtons
  std::filesystem::path Path;
  std::u16string id;
  double version = 0;
  std::u16string engcaption;  // the language's name in the language list
  std::u16string outcaption;  // what the language dialog shows for the language
  std::u16string helpfile;    // relative to the program folder

 private:
  pugi::xml_node Root() const;
  pugi::xml_node FindSection(std::u16string_view id, std::u16string_view elementName,
                             std::u16string* caption) const;

  // The parsed file: parsed by Load, or, when the file holds the built-in English's bytes, which
  // are known to parse, on the first lookup of a section (a run that shows no text parses none).
  // Never changed once parsed; a copy of the language shares it. Null until a Load succeeds.
  struct Document {
    std::once_flag parsed;
    std::string_view pending;  // the bytes to parse on the first lookup: static, or empty
    pugi::xml_document tree;
  };
  std::shared_ptr<Document> document_;
  bool builtInEnglish_ = false;

  // The sections parsed so far: (element, id) -> parsed section; null for a section the file
  // lacks. A copy of a loaded language shares them with it.
  struct SectionCache {
    std::mutex mutex;
    std::map<std::pair<std::u16string, std::u16string>, std::shared_ptr<const LanguageSection>> sections;
  };
  std::shared_ptr<SectionCache> sections_ = std::make_shared<SectionCache>();
};

// The head of a language text that parses, up to the end of its first "buttons" element and
// closed there as a document: its root's attributes and its buttons are those of the whole text.
// False, and `head` of no use, when the text has no such head (no "buttons" element, or a first
// one that is not a child of the root): then only the whole text says what they are.
bool ParseLanguageHead(std::string_view text, pugi::xml_document& head);

}  // namespace orbenta
