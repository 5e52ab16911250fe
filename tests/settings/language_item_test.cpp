#include "settings/language_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "settings/builtin_english.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

namespace fs = std::filesystem;

class LanguageFile : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  test::TempDir dir_;
  test::ScopedRecordingMessageBoxes boxes_;
};

TEST_F(LanguageFile, RootAttributesAndButtonsAreRead) {
  CLanguageItem language;
  ASSERT_EQ(language.Load(Write("l.xml", "<?xml version=\"1.0\"?>\n"
                                          "<lang id=\"xx\" version=\"2.5\" engcaption=\"Xish\" outcaption=\"Xish texts\""
                                          " helpfile=\"Data/x.html\" other=\"ignored\">\n"
                                          "<buttons>\r\n0=OK\r\n\r\n1=Cancel\r\n</buttons>\n"
                                          "</lang>\n")),
            1);
  EXPECT_EQ(language.id, u"xx");
  EXPECT_EQ(language.version, 2.5);
  EXPECT_EQ(language.engcaption, u"Xish");
  EXPECT_EQ(language.outcaption, u"Xish texts");
  EXPECT_EQ(language.helpfile, u"Data/x.html");
  EXPECT_EQ(language.Buttons, (std::vector<std::u16string>{u"OK", u"Cancel"}));
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(LanguageFile, NumberedKeysPlaceTheirTextsAndOtherLinesFollowTheLineBefore) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> expected;
  };
  const std::u16string absent(kAbsentLanguageText);
  const Case cases[] = {
      // A numbered key is the text's position: a missing line leaves its own place empty.
      {u"0=a\n2=c", {u"a", absent, u"c"}},
      {u"9=First\n3=Second", {absent, absent, absent, u"Second", absent, absent, absent, absent, absent, u"First"}},
      // Other keys follow the line before; blanks around a number are no matter.
      {u"0=a\nkey=b\n 4 =c\n-1=d", {u"a", u"b", absent, absent, u"c", u"d"}},
      // A number beyond a section's reach is no position.
      {u"0=a\n99999999=b", {u"a", u"b"}},
      // A second "=" belongs to the value.
      {u"0=a=b", {u"a=b"}},
      // Runs of CR and LF, and lines of blanks, give no text.
      {u"\r\n\r\n0=x\r\r\n\n   \t\n1=y\n  ", {u"x", u"y"}},
      // Leading "=" belong to no key; the first "=" after the key starts the value.
      {u"==k=v", {u"v"}},
      // Blanks around a value are kept; an empty value is a text of its own.
      {u"  0= a \n1=\n2=z", {u" a ", u"", u"z"}},
      // A line without "=" keeps its position with an empty text.
      {u"0=a\nno equals sign\n2=c", {u"a", u"", u"c"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> list = {u"left over"};
    CLanguageItem::ParseStrings(c.text, list);
    EXPECT_EQ(list, c.expected);
  }
}

TEST_F(LanguageFile, SectionsAreFoundByElementAndExactId) {
  CLanguageItem language;
  ASSERT_EQ(language.Load(Write("l.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<language id="t">
  <window id="main" caption="Main window">
    0=one
  </window>
  <window id="find">
    0=find text
  </window>
  <menu id="main">
    0=File
  </menu>
  <window id="main" caption="second main">
    0=never seen
  </window>
</language>
)")),
            1);
  std::u16string caption = u"unchanged";
  auto text = language.GetElementText(u"main", u"window", caption);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(u"0=one"), std::u16string::npos);
  EXPECT_EQ(caption, u"Main window");

  // The element without a caption gives an empty caption, not the caption of the one before.
  text = language.GetElementText(u"find", u"window", caption);
  ASSERT_TRUE(text);
  EXPECT_EQ(caption, u"");

  caption = u"unchanged";
  EXPECT_FALSE(language.GetElementText(u"Main", u"window", caption)) << "ids compare exactly";
  EXPECT_FALSE(language.GetElementText(u"main", u"toolbar", caption));
  EXPECT_EQ(caption, u"unchanged");

  const auto menu = language.GetSection(u"main", u"menu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->strings, std::vector<std::u16string>{u"File"});
  EXPECT_EQ(language.GetSection(u"main", u"menu"), menu) << "a section is parsed once";
  EXPECT_FALSE(language.GetSection(u"none", u"menu"));
  EXPECT_TRUE(language.GetMenuXML(u"main"));
  EXPECT_FALSE(language.GetToolBarXML(u"main"));
}

TEST_F(LanguageFile, LongCaptionsAreCut) {
  const std::string longCaption(150, 'c');
  CLanguageItem language;
  ASSERT_EQ(language.Load(Write("l.xml", "<?xml version=\"1.0\"?><l><window id=\"w\" caption=\"" +
                                             longCaption + "\">0=x</window><buttons>0=" +
                                             longCaption + "</buttons></l>")),
            1);
  std::u16string caption;
  ASSERT_TRUE(language.GetElementText(u"w", u"window", caption));
  EXPECT_EQ(caption, std::u16string(CLanguageItem::kMaxCaptionLength, u'c'));
  EXPECT_EQ(language.Buttons.at(0), std::u16string(CLanguageItem::kMaxCaptionLength, u'c'));
}

TEST_F(LanguageFile, AParseErrorIsReportedOnceWithItsLineAndPosition) {
  CLanguageItem language;
  EXPECT_EQ(language.Load(Write("bad.xml", "<?xml version=\"1.0\"?>\n<l>\n  <window id=\"w\">0=x</wind>\n</l>\n")), 0);
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error loading XML: loading error");
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(boxes[0].text.rfind("Quandrel: XML parser error\r\nError code: ", 0), 0u);
  EXPECT_NE(boxes[0].text.find("\r\nError message: "), std::string::npos);
  // The parser stops at the name of the mismatched end tag: line 3, character 23.
  const std::string where = "\r\nLine and position: 3 , 23";
  ASSERT_GE(boxes[0].text.size(), where.size());
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - where.size()), where) << boxes[0].text;
}

TEST_F(LanguageFile, AMissingFileIsReported) {
  CLanguageItem language;
  const fs::path path = dir_.path() / "missing.xml";
  EXPECT_EQ(language.Load(path), 0);
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "File not found: " + path.string());
  EXPECT_EQ(boxes[0].caption, "Orbenta: XML loading error");
}

// A language file far larger than any real one is refused before it is read: the window does not
// wait for it. One at the bound still loads.
TEST_F(LanguageFile, AnAbsurdlyLargeFileIsRefusedUnread) {
  const std::string head = "<?xml version=\"1.0\"?>\n<lang id=\"xx\"><buttons>0=OK</buttons><!--";
  const std::string tail = "--></lang>\n";
  const uint64_t limit = CLanguageItem::kLanguageFileLimit;
  CLanguageItem atLimit;
  EXPECT_EQ(atLimit.Load(Write("limit.xml", head + std::string(limit - head.size() - tail.size(), 'x') + tail)), 1);
  EXPECT_TRUE(boxes_->Boxes().empty());

  CLanguageItem language;
  const fs::path path = Write("huge.xml", head + std::string(limit, 'x') + tail);
  EXPECT_EQ(language.Load(path), 0);
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The language file " + path.string() + " cannot be used: it is larger than 4194304 bytes.");
  EXPECT_EQ(boxes[0].caption, "Orbenta: XML loading error");
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_TRUE(language.Buttons.empty());

  // A folder in the file's place is no file.
  fs::create_directory(dir_.path() / "folder.xml");
  EXPECT_EQ(language.Load(dir_.path() / "folder.xml"), 0);
  EXPECT_EQ(boxes_->Boxes().back().text, "File not found: " + (dir_.path() / "folder.xml").string());
}

TEST_F(LanguageFile, AFileWithoutSectionsIsNoLanguageFile) {
  CLanguageItem language;
  EXPECT_EQ(language.Load(Write("empty.xml", "<?xml version=\"1.0\"?><l id=\"only attributes\"/>")), 0);
  EXPECT_EQ(language.Load(Write("nodecl.xml", "<l id=\"x\"><buttons>0=OK</buttons></l>")), 0)
      << "the root is the node after the declaration";
  EXPECT_TRUE(boxes_->Boxes().empty());
  CLanguageItem noButtons;
  EXPECT_EQ(noButtons.Load(Write("nobuttons.xml", "<?xml version=\"1.0\"?><l><window id=\"w\"/></l>")), 1);
  EXPECT_TRUE(noButtons.Buttons.empty());
}

// The shipped language files load, give the texts the engine asks for, and agree on the number of
// texts in every section, so no text is missing in one language.
// A copy of a loaded language answers as the file does without reading it; a later load of either
// holder leaves the other's texts as they were.
TEST_F(LanguageFile, ACopyAnswersAsTheLoadedFileAndStaysApartFromLaterLoads) {
  const auto file = [](const char* id, const char* text) {
    return std::string("<?xml version=\"1.0\"?>\n<lang id=\"") + id + "\" helpfile=\"Data/" + id +
           ".html\">\n<buttons>\n0=OK\n1=Cancel\n</buttons>\n<messages id=\"m\" caption=\"Box\">\n0=" + text +
           "\n1=two\n</messages>\n<menu id=\"main\"><item/></menu>\n</lang>\n";
  };
  CLanguageItem loaded;
  ASSERT_EQ(loaded.Load(Write("a.xml", file("aa", "first"))), 1);
  ASSERT_TRUE(loaded.GetSection(u"m", u"messages"));  // parsed before the copy is taken
  CLanguageItem copy;
  ASSERT_EQ(copy.LoadCopyOf(loaded), 1);
  EXPECT_EQ(copy.id, u"aa");
  EXPECT_EQ(copy.helpfile, u"Data/aa.html");
  EXPECT_EQ(copy.Path, loaded.Path);
  EXPECT_EQ(copy.Buttons, (std::vector<std::u16string>{u"OK", u"Cancel"}));
  EXPECT_TRUE(copy.GetMenuXML(u"main").child("item"));
  std::u16string caption;
  EXPECT_EQ(copy.GetElementText(u"m", u"messages", caption).value_or(u"").find(u"0=first"), 1u);
  EXPECT_EQ(caption, u"Box");
  for (const CLanguageItem* language : {&loaded, &copy}) {
    const auto section = language->GetSection(u"m", u"messages");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->strings, (std::vector<std::u16string>{u"first", u"two"}));
  }

  ASSERT_EQ(loaded.Load(Write("b.xml", file("bb", "second"))), 1);
  EXPECT_EQ(loaded.GetSection(u"m", u"messages")->strings.front(), u"second");
  EXPECT_EQ(copy.GetSection(u"m", u"messages")->strings.front(), u"first");
  EXPECT_FALSE(copy.GetSection(u"other", u"messages"));
  ASSERT_EQ(copy.Load(Write("c.xml", file("cc", "third"))), 1);
  EXPECT_EQ(copy.GetSection(u"m", u"messages")->strings.front(), u"third");
  EXPECT_EQ(loaded.GetSection(u"m", u"messages")->strings.front(), u"second");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// The head of a text, up to its first "buttons" element, gives the root's attributes and the
// buttons of the whole text, or nothing where it cannot.
TEST(LanguageHead, GivesTheRootAndButtonsOfTheWholeTextOrNothing) {
  struct Case {
    const char* text;
    bool given;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<lang id=\"a\" version=\"2\">\n<buttons>0=OK\n1=Cancel</buttons>\n"
       "<window id=\"w\">0=x</window>\n</lang>\n",
       true},
      // Sections before the buttons, a comment naming them, a root name ended by a line end.
      {"<?xml version=\"1.0\"?>\n<lang\nid=\"b\"><!-- the buttons follow --><window id=\"w\">0=x</window>"
       "<buttons>0=Yes</buttons><menu id=\"m\"/></lang>",
       true},
      // The end tag inside a comment, a section, a text or an attribute before the buttons.
      {"<?xml version=\"1.0\"?>\n<lang id=\"c\"><!-- </buttons> --><buttons>0=OK</buttons></lang>", false},
      {"<?xml version=\"1.0\"?>\n<lang id=\"d\"><window id=\"w\"><buttons>0=In</buttons></window>"
       "<buttons>0=OK</buttons></lang>",
       false},
      {"<?xml version=\"1.0\"?>\n<lang id=\"e\"><window id=\"w\"><![CDATA[ </buttons> ]]></window>"
       "<buttons>0=OK</buttons></lang>",
       false},
      {"<?xml version=\"1.0\"?>\n<lang id=\"f\" helpfile=\"</buttons>\"><buttons>0=OK</buttons></lang>", false},
      // No buttons, no declaration, a comment before the root.
      {"<?xml version=\"1.0\"?>\n<lang id=\"g\"><window id=\"w\">0=x</window></lang>", false},
      {"<lang id=\"h\"><buttons>0=OK</buttons></lang>", false},
      {"<?xml version=\"1.0\"?>\n<!-- c --><lang id=\"i\"><buttons>0=OK</buttons></lang>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pugi::xml_document head;
    ASSERT_EQ(ParseLanguageHead(c.text, head), c.given);
    if (!c.given) continue;
    pugi::xml_document whole;
    ASSERT_TRUE(whole.load_string(c.text, pugi::parse_default | pugi::parse_declaration));
    const pugi::xml_node headRoot = head.first_child().next_sibling();
    const pugi::xml_node wholeRoot = whole.first_child().next_sibling();
    EXPECT_STREQ(headRoot.name(), wholeRoot.name());
    std::string headAttributes;
    std::string wholeAttributes;
    for (const pugi::xml_attribute& a : headRoot.attributes()) headAttributes += std::string(a.name()) + "=" + a.value() + ";";
    for (const pugi::xml_attribute& a : wholeRoot.attributes()) wholeAttributes += std::string(a.name()) + "=" + a.value() + ";";
    EXPECT_EQ(headAttributes, wholeAttributes);
    EXPECT_STREQ(headRoot.child("buttons").child_value(), wholeRoot.child("buttons").child_value());
  }
}

// A file with the built-in English's bytes is parsed when a section is first looked up, not by
// the load: it answers as the same texts parsed whole do, on any thread, and so does a copy.
TEST_F(LanguageFile, TheBuiltInEnglishParsedOnItsFirstLookupAnswersAsTheTextParsedWhole) {
  const std::string bytes(BuiltInEnglishText());
  CLanguageItem whole;
  ASSERT_EQ(whole.Load(Write("whole.xml", bytes + "\n")), 1);
  ASSERT_FALSE(whole.IsBuiltInEnglish());
  CLanguageItem lazy;
  ASSERT_EQ(lazy.Load(Write("english.xml", bytes)), 1);
  ASSERT_TRUE(lazy.IsBuiltInEnglish());
  CLanguageItem copy;
  copy.LoadCopyOf(lazy);
  for (const CLanguageItem* language : {&lazy, &copy}) {
    EXPECT_EQ(language->id, whole.id);
    EXPECT_EQ(language->version, whole.version);
    EXPECT_EQ(language->engcaption, whole.engcaption);
    EXPECT_EQ(language->outcaption, whole.outcaption);
    EXPECT_EQ(language->helpfile, whole.helpfile);
    EXPECT_EQ(language->Buttons, whole.Buttons);
  }
  EXPECT_EQ(lazy.Buttons, (std::vector<std::u16string>{u"OK", u"Cancel"}));
  const std::pair<const char16_t*, const char16_t*> sections[] = {
      {u"main", u"window"}, {u"errmsg", u"messages"}, {u"funclib", u"messages"}, {u"languages", u"window"}};
  std::vector<std::thread> threads;
  std::vector<std::shared_ptr<const LanguageSection>> found(std::size(sections) * 2);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const CLanguageItem& language = i % 2 == 0 ? lazy : copy;
    threads.emplace_back([&, i] { found[i] = language.GetSection(sections[i / 2].first, sections[i / 2].second); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto expected = whole.GetSection(sections[i / 2].first, sections[i / 2].second);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(found[i]);
    EXPECT_EQ(found[i]->caption, expected->caption);
    EXPECT_EQ(found[i]->strings, expected->strings);
  }
  EXPECT_EQ(static_cast<bool>(lazy.GetMenuXML(u"main")), static_cast<bool>(whole.GetMenuXML(u"main")));
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(LanguageFile, TheShippedLanguagesHaveEveryTextTheEngineUses) {
  const fs::path folder = platform::ProgramFolder() / "Data" / "Languages";
  struct Section {
    const char16_t* element;
    const char16_t* id;
    std::size_t count;
  };
  const Section sections[] = {{u"window", u"languages", 7}, {u"messages", u"errmsg", 71},
                              {u"messages", u"funclib", 21}};
  CLanguageItem english;
  CLanguageItem russian;
  ASSERT_EQ(english.Load(folder / "english.xml"), 1);
  ASSERT_EQ(russian.Load(folder / "russian.xml"), 1);
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_EQ(english.engcaption, u"English");
  EXPECT_EQ(russian.engcaption, u"Russian");
  for (const CLanguageItem* language : {&english, &russian}) {
    EXPECT_EQ(language->Buttons.size(), 2u);
    for (const Section& s : sections) {
      const auto section = language->GetSection(s.id, s.element);
      ASSERT_TRUE(section);
      EXPECT_EQ(section->strings.size(), s.count);
      for (std::size_t used : {0u, 1u, 2u, 3u, 4u, 5u}) EXPECT_FALSE(section->strings[used].empty());
    }
  }
  EXPECT_EQ(russian.GetSection(u"languages", u"window")->strings[4], u"Язык программы по умолчанию:");
  // The view of the threads lists them all.
  EXPECT_EQ(russian.GetSection(u"main", u"window")->strings[29], u"Потоки");
  EXPECT_EQ(english.GetSection(u"main", u"window")->strings[29], u"Threads");
  // "По умолчанию" is two words wherever it stands.
  for (const char16_t* id : {u"main", u"languages", u"options"}) {
    const auto section = russian.GetSection(id, u"window");
    ASSERT_TRUE(section);
    for (const std::u16string& text : section->strings) EXPECT_EQ(text.find(u"о-умолчанию"), std::u16string::npos);
  }
  EXPECT_EQ(english.GetSection(u"languages", u"window")->caption, u"Languages");
  EXPECT_NE(english.GetSection(u"languages", u"window")->strings[6].find(u"%1"), std::u16string::npos);
  EXPECT_NE(russian.GetSection(u"languages", u"window")->strings[6].find(u"%1"), std::u16string::npos);
  for (const CLanguageItem* language : {&english, &russian}) {
    EXPECT_NE(language->GetSection(u"funclib", u"messages")->strings[1].find(u'%'), std::u16string::npos);
    EXPECT_NE(language->GetSection(u"errmsg", u"messages")->strings[9].find(u'%'), std::u16string::npos);
  }
}

}  // namespace
}  // namespace orbenta
