#include "settings/language_item.h"

#include <cstddef>
#include <optional>

#include "platform/bounded_read.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "settings/builtin_english.h"
#include "settings/option_text.h"

namespace orbenta {

namespace {

constexpr unsigned kLanguageParseOptions = pugi::parse_default | pugi::parse_declaration;
constexpr const char* kLoadingErrorCaption = "Orbenta: XML loading error";

std::u16string ToWide(std::string_view utf8) {
  return platform::ToUtf16(utf8, platform::kCodePageUtf8);
}

std::string ToUtf8(std::u16string_view wide) {
  return platform::FromUtf16(wide, platform::kCodePageUtf8);
}

// The element's text content: every text and CDATA piece below it, in document order.
std::string ElementText(const pugi::xml_node& element) {
  std::string text;
  struct Collector : pugi::xml_tree_walker {
    std::string* out;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        out->append(node.value());
      }
      return true;
    }
  } collector;
  collector.out = &text;
  pugi::xml_node walked = element;
  walked.traverse(collector);
  return text;
}

// Cut to a caption's length without splitting a surrogate pair.
std::u16string CutCaption(std::u16string text) {
  if (text.size() > CLanguageItem::kMaxCaptionLength) {
    std::size_t length = CLanguageItem::kMaxCaptionLength;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    text.resize(length);
  }
  return text;
}

bool IsBlankLine(std::u16string_view line) {
  return line.find_first_not_of(u" \t") == std::u16string_view::npos;
}

// Line and position (both from 1) of a byte offset, counting characters, not bytes.
std::pair<std::size_t, std::size_t> LineAndPosition(const std::string& bytes, std::ptrdiff_t offset) {
  std::size_t line = 1;
  std::size_t position = 1;
  const std::size_t end = offset < 0 ? 0 : std::min(bytes.size(), static_cast<std::size_t>(offset));
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      ++line;
      position = 1;
    } else if ((c & 0xC0) != 0x80 && c != '\r') {
      ++position;
    }
  }
  return {line, position};
}

// The position a line's key names: its decimal number, when it is one within a section's reach.
constexpr std::size_t kMostSectionTexts = 65536;
std::optional<std::size_t> NumberedPosition(std::u16string_view key) {
  const std::size_t first = key.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return std::nullopt;
  key = key.substr(first, key.find_last_not_of(u" \t") + 1 - first);
  std::size_t number = 0;
  for (const char16_t c : key) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + static_cast<std::size_t>(c - u'0');
    if (number >= kMostSectionTexts) return std::nullopt;
  }
  return number;
}

}  // namespace

bool ParseLanguageHead(std::string_view text, pugi::xml_document& head) {
  constexpr std::string_view kButtonsEnd = "</buttons>";
  const std::size_t buttonsEnd = text.find(kButtonsEnd);
  const std::size_t rootStart = text.find('<', text.find("?>"));
  if (buttonsEnd == std::string_view::npos || rootStart == std::string_view::npos || rootStart > buttonsEnd) {
    return false;
  }
  const std::size_t nameEnd = text.find_first_of(" \t\r\n/>", rootStart + 1);
  if (nameEnd == std::string_view::npos || nameEnd > buttonsEnd) return false;
  std::string closed(text.substr(0, buttonsEnd + kButtonsEnd.size()));
  closed.append("</").append(text.substr(rootStart + 1, nameEnd - rootStart - 1)).append(">");
  return static_cast<bool>(head.load_buffer(closed.data(), closed.size(), kLanguageParseOptions));
}

int CLanguageItem::Load(const std::filesystem::path& path) {
  builtInEnglish_ = false;
  const platform::BoundedRead file = platform::ReadFileWithin(path, kLanguageFileLimit);
  if (file.problem == platform::ReadProblem::kMissing || file.problem == platform::ReadProblem::kNotAFile) {
    platform::ShowMessageBox("File not found: " + path.string(), kLoadingErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return 0;
  }
  if (file.problem == platform::ReadProblem::kTooLarge) {
    platform::ShowMessageBox("The language file " + path.string() + " cannot be used: " + file.Reason() + ".",
                             kLoadingErrorCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
    return 0;
  }

  const std::string& bytes = file.bytes;
  document_.reset();
  auto document = std::make_shared<Document>();
  const bool builtInEnglish = file && bytes == BuiltInEnglishText();
  // The built-in English parses: of its bytes only the head is parsed now, for the root's
  // attributes and the buttons.
  pugi::xml_document head;
  pugi::xml_parse_result result;
  if (!file) {
    result.status = pugi::status_io_error;
  } else if (builtInEnglish && ParseLanguageHead(BuiltInEnglishText(), head)) {
    document->pending = BuiltInEnglishText();
    result.status = pugi::status_ok;
  } else {
    result = document->tree.load_buffer(bytes.data(), bytes.size(), kLanguageParseOptions);
  }
  if (!result) {
    const auto [line, position] = LineAndPosition(bytes, result.offset);
    platform::ShowMessageBox(
        "Quandrel: XML parser error\r\nError code: " + option_text::FormatInt(result.status) +
            "\r\nError message: " + result.description() + "\r\nLine and position: " +
            option_text::FormatInt(static_cast<int64_t>(line)) + " , " +
            option_text::FormatInt(static_cast<int64_t>(position)),
        "Error loading XML: loading error", platform::MessageButtons::Ok,
        platform::MessageIcon::Error);
    return 0;
  }

  const bool parsedHead = !document->pending.empty();
  document_ = std::move(document);
  sections_ = std::make_shared<SectionCache>();
  Path = path;
  builtInEnglish_ = builtInEnglish;
  const pugi::xml_node root = parsedHead ? head.first_child().next_sibling() : Root();
  for (const pugi::xml_attribute& attribute : root.attributes()) {
    const std::string_view name = attribute.name();
    if (name == "id") {
      id = ToWide(attribute.value());
    } else if (name == "version") {
      version = option_text::ParseDouble(attribute.value());
    } else if (name == "engcaption") {
      engcaption = ToWide(attribute.value());
    } else if (name == "outcaption") {
      outcaption = ToWide(attribute.value());
    } else if (name == "helpfile") {
      helpfile = ToWide(attribute.value());
    }
  }
  if (!root.first_child()) return 0;  // only attributes: not a language file

  const pugi::xml_node buttons = root.child("buttons");
  if (!buttons) return 1;
  ParseButtons(ToWide(ElementText(buttons)));
  Buttons.insert(Buttons.end(), ParseBuffer.begin(), ParseBuffer.end());
  return 1;
}

int CLanguageItem::LoadCopyOf(const CLanguageItem& loaded) {
  // The same text: the same document and sections.
  document_ = loaded.document_;
  sections_ = loaded.sections_;
  Path = loaded.Path;
  builtInEnglish_ = loaded.builtInEnglish_;
  id = loaded.id;
  version = loaded.version;
  engcaption = loaded.engcaption;
  outcaption = loaded.outcaption;
  helpfile = loaded.helpfile;
  ParseBuffer = loaded.ParseBuffer;
  Buttons = loaded.Buttons;
  return 1;
}

pugi::xml_node CLanguageItem::Root() const {
  if (!document_) return {};
  Document& document = *document_;
  std::call_once(document.parsed, [&document] {
    if (!document.pending.empty()) {
      document.tree.load_buffer(document.pending.data(), document.pending.size(), kLanguageParseOptions);
    }
  });
  // The root is the node that follows the document's first node (the declaration).
  return document.tree.first_child().next_sibling();
}

pugi::xml_node CLanguageItem::FindSection(std::u16string_view id, std::u16string_view elementName,
                                          std::u16string* caption) const {
  const std::string wantedId = ToUtf8(id);
  const std::string wantedElement = ToUtf8(elementName);
  for (const pugi::xml_node& child : Root().children()) {
    if (child.type() != pugi::node_element || wantedElement != child.name()) continue;
    // Each element starts with an empty caption, so an element without one never shows the
    // caption of an element before it. Only the found element's caption is converted.
    pugi::xml_attribute elementCaption;
    bool found = false;
    for (const pugi::xml_attribute& attribute : child.attributes()) {
      const std::string_view name = attribute.name();
      if (name == "caption") elementCaption = attribute;
      if (name == "id" && wantedId == attribute.value()) found = true;
    }
    if (found) {
      if (caption != nullptr) *caption = elementCaption ? CutCaption(ToWide(elementCaption.value())) : std::u16string();
      return child;
    }
  }
  return {};
}

std::optional<std::u16string> CLanguageItem::GetElementText(std::u16string_view id,
                                                            std::u16string_view elementName,
                                                            std::u16string& caption) const {
  const pugi::xml_node section = FindSection(id, elementName, &caption);
  if (!section) return std::nullopt;
  return ToWide(ElementText(section));
}

// A line whose key is a number N gives text N, any other line the text after the line before it;
// a position no line gives holds kAbsentLanguageText, so that a lookup goes on to the next language.
void CLanguageItem::ParseStrings(std::u16string_view text, std::vector<std::u16string>& list) {
  list.clear();
  std::size_t next = 0;  // the position of a line without a numbered key
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const std::u16string_view line = text.substr(start, end - start);
    start = end + 1;
    // Runs of line ends and lines of blanks (the indentation before a closing tag) give no text.
    if (IsBlankLine(line)) continue;
    // The key runs up to the first "=" after any leading "=". A numbered key places its text, so
    // a line missing before it leaves its own position empty instead of moving the later texts.
    const std::size_t keyStart = line.find_first_not_of(u'=');
    const std::size_t equals =
        keyStart == std::u16string_view::npos ? std::u16string_view::npos : line.find(u'=', keyStart);
    const std::size_t position =
        equals == std::u16string_view::npos
            ? next
            : NumberedPosition(line.substr(keyStart, equals - keyStart)).value_or(next);
    // A line without "=" is all key: its position holds an empty text.
    const std::u16string_view value = equals == std::u16string_view::npos ? std::u16string_view() : line.substr(equals + 1);
    if (position > list.size()) list.resize(position, std::u16string(kAbsentLanguageText));
    if (position == list.size()) {
      list.emplace_back(value);
    } else {
      list[position] = value;
    }
    next = position + 1;
  }
}

void CLanguageItem::ParseButtons(std::u16string_view text) {
  ParseStrings(text, ParseBuffer);
  for (std::u16string& caption : ParseBuffer) caption = CutCaption(std::move(caption));
}

pugi::xml_node CLanguageItem::GetMenuXML(std::u16string_view id) const {
  return FindSection(id, u"menu", nullptr);
}

pugi::xml_node CLanguageItem::GetToolBarXML(std::u16string_view id) const {
  return FindSection(id, u"toolbar", nullptr);
}

std::shared_ptr<const LanguageSection> CLanguageItem::GetSection(
    std::u16string_view id, std::u16string_view elementName) const {
  std::lock_guard lock(sections_->mutex);
  auto key = std::make_pair(std::u16string(elementName), std::u16string(id));
  if (auto it = sections_->sections.find(key); it != sections_->sections.end()) return it->second;
  std::shared_ptr<const LanguageSection> parsed;
  std::u16string caption;
  if (const std::optional<std::u16string> text = GetElementText(id, elementName, caption)) {
    auto section = std::make_shared<LanguageSection>();
    section->caption = std::move(caption);
    ParseStrings(*text, section->strings);
    parsed = std::move(section);
  }
  sections_->sections.emplace(std::move(key), parsed);
  return parsed;
}

}  // namespace orbenta
