/*
 * Checks where LangWindow takes its texts from and what it does when one is missing. The fixture
 * writes small language files and loads them into the application context as current and default
 * language. LoadWindow then registers a section and returns an entry number, which GetString and
 * SetControlText use together with a text number. A lookup tries the current language, then the
 * default, then the built-in English, and ends at "LANGERROR: EMPTY". The languages, the note
 * about a lacking text and its wake callback are shared by the whole program, so the cases have to
 * set and clear them.
 */
#include "settings/lang_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "settings/app_context.h"
#include "settings/builtin_english.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

namespace fs = std::filesystem;

std::string LanguageDocument(const std::string& body) {
  // The filler section keeps a language without other sections a language file.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language id=\"t\">\n<window id=\"filler\"/>\n" +
         body + "</language>\n";
}

// Installs a current and a default language in the application context for one test.
class WindowTexts : public ::testing::Test {
 protected:
  // An empty body still loads thanks to the filler section: the language is then present but has
  // none of the sections asked for.
  void Install(const std::string& currentBody, const std::string& defaultBody) {
    App().language = LoadLanguage("current.xml", currentBody);
    App().defaultLanguage = LoadLanguage("default.xml", defaultBody);
  }

  std::unique_ptr<CLanguageItem> LoadLanguage(const std::string& name, const std::string& body) {
    const fs::path path = dir_.path() / name;
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before Load opens it.
    std::ofstream(path, std::ios::binary) << LanguageDocument(body);
    auto language = std::make_unique<CLanguageItem>();
    EXPECT_EQ(language->Load(path), 1);
    return language;
  }

  // The application context outlives the test, so both languages are dropped here; otherwise the
  // next case could find texts of this one.
  ~WindowTexts() override {
    App().language.reset();
    App().defaultLanguage.reset();
  }

  test::TempDir dir_;
};

// Lines(2, "cur") gives "0=cur0\n1=cur1\n", so a text shows both its number and the file it came
// from.
std::string Lines(int count, const std::string& prefix) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i) + "=" + prefix + std::to_string(i) + "\n";
  return text;
}

TEST_F(WindowTexts, TextsComeFromTheCurrentThenTheDefaultLanguage) {
  // Texts 0 to 4 are in both files, 5 to 7 in the default alone and 8 in neither, so the lookups
  // below pass through all the outcomes.
  Install("<window id=\"w\" caption=\"Current\">\n" + Lines(5, "cur") + "</window>",
          "<window id=\"w\" caption=\"Default\">\n" + Lines(8, "def") + "</window>");
  LangWindow window;
  std::u16string caption;
  const int entry = window.LoadWindow(u"w", u"window", caption);
  EXPECT_EQ(caption, u"Current");
  EXPECT_EQ(window.GetString(0, entry), u"cur0");
  EXPECT_EQ(window.GetString(4, entry), u"cur4");
  EXPECT_EQ(window.GetString(5, entry), u"def5");
  EXPECT_EQ(window.GetString(7, entry), u"def7");
  EXPECT_EQ(window.GetString(8, entry), u"LANGERROR: EMPTY");
  EXPECT_EQ(window.GetString(0, entry + 1), u"LANGERROR: EMPTY") << "an entry never registered";
}

TEST_F(WindowTexts, ASectionTheCurrentLanguageLacksComesFromTheDefault) {
  Install("<window id=\"other\">0=x</window>", "<window id=\"w\" caption=\"Default\">\n0=d0\n1=d1\n</window>");
  LangWindow window;
  std::u16string caption = u"resource caption";
  const int entry = window.LoadWindow(u"w", u"window", caption);
  EXPECT_EQ(caption, u"Default");
  EXPECT_EQ(window.GetString(1, entry), u"d1");

  std::u16string untouched = u"resource caption";
  // A section that no language has still gets an entry number. The caption is written when one is
  // found, so the caller's own stays here, and lookups through the entry give the marker.
  const int missing = window.LoadWindow(u"nowhere", u"window", untouched);
  EXPECT_EQ(untouched, u"resource caption");
  EXPECT_EQ(window.GetString(0, missing), u"LANGERROR: EMPTY");
}

TEST_F(WindowTexts, AnEmptyCurrentTextWinsAndACaptionlessSectionTakesTheDefaultCaption) {
  // A line "0=" is present with an empty text, which ends the search before the default's
  // "filled". The missing caption attribute does not end it, so the caption comes from the
  // default.
  Install("<window id=\"w\">\n0=\n</window>", "<window id=\"w\" caption=\"Default\">\n0=filled\n</window>");
  LangWindow window;
  std::u16string caption;
  const int entry = window.LoadWindow(u"w", u"window", caption);
  EXPECT_EQ(window.GetString(0, entry), u"");
  EXPECT_EQ(caption, u"Default");
}

TEST_F(WindowTexts, RegistrationsAreNumberedFromOne) {
  Install("<window id=\"main\">0=a</window><menu id=\"main\">0=m</menu>", "");
  LangWindow window;
  std::u16string caption;
  EXPECT_EQ(window.LoadWindow(u"main", u"window", caption), 1);
  EXPECT_EQ(window.LoadWindow(u"main", u"menu", caption), 2);
  // The file has no toolbar section, yet the registration takes number 3: numbers follow the
  // calls, not the sections found.
  EXPECT_EQ(window.LoadWindow(u"main", u"toolbar", caption), 3);
  EXPECT_EQ(window.EntryCount(), 3);
  // Window and menu share the id "main"; the kind given at registration keeps them apart, so entry
  // 2 reads the menu's text.
  EXPECT_EQ(window.GetString(0, 2), u"m");
  LangWindow another;
  EXPECT_EQ(another.LoadWindow(u"main", u"window", caption), 1) << "each window counts its own";
  EXPECT_NE(window.FindEntry(nullptr, 0), nullptr);
  EXPECT_EQ(window.FindEntry(&caption, 0), nullptr);
}

TEST_F(WindowTexts, EscapesAreConvertedOnEveryLookup) {
  struct Case {
    std::u16string stored;
    std::u16string expected;
  };
  // At most one escape is replaced in a text. The first "\t" becomes a tab, and the rest stays as
  // written; without a "\t" the first "\n" becomes a carriage return and line feed. So "x\ny\nz"
  // keeps its second "\n" as two characters.
  const Case cases[] = {
      {u"first\\nsecond", u"first\r\nsecond"},
      {u"a\\tb\\tc", u"a\tb\\tc"},           // only the first escape
      {u"x\\ny\\nz", u"x\r\ny\\nz"},
      {u"tab\\t and\\n", u"tab\t and\\n"},  // a "\t" keeps every "\n" as written
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(LangWindow::ConvertEscapes(c.stored), c.expected);

  Install("<window id=\"w\">\n0=Scripts|*.orbscr|All|*\n</window>", "");
  LangWindow window;
  std::u16string caption;
  const int entry = window.LoadWindow(u"w", u"window", caption);
  // The second round must give the same result: a lookup converts what it returns and must leave
  // the stored text as it was.
  for (int i = 0; i < 2; ++i) {
    const std::u16string text = window.GetString(0, entry);
    EXPECT_EQ(std::u16string(text.c_str()), u"Scripts") << "a terminated reader stops at the first \"|\"";
    // The length is needed because the literal holds null characters, at which a constructor
    // without it would stop. It adds up as 7 + 1 + 8 + 1 + 3 + 1 + 1 = 22.
    EXPECT_EQ(text, std::u16string(u"Scripts\0*.orbscr\0All\0*", 22));
  }
}

class RecordingWindow : public ControlTextTarget {
 public:
  void SetControlText(int controlId, const std::u16string& text) override { texts[controlId] = text; }
  // Reading with [] adds an empty text for an unknown control, so a control that must stay
  // untouched has to be tested with count().
  std::map<int, std::u16string> texts;
};

TEST_F(WindowTexts, ControlsTakeLanguageTextsAndButtonCaptions) {
  Install("<window id=\"w\">\n0=Group\\tTitle\n</window><buttons>0=Fine</buttons>",
          "<window id=\"w\"/><buttons>0=OK\n1=Cancel\\n</buttons>");
  LangWindow window;
  std::u16string caption;
  const int entry = window.LoadWindow(u"w", u"window", caption);
  RecordingWindow controls;
  EXPECT_EQ(window.SetControlText(controls, 1075, 0, LangWindow::kLanguageText, entry), 1);
  EXPECT_EQ(window.SetControlText(controls, 1, 0, LangWindow::kButtonCaption, entry), 1);
  // Caption 1 is missing from the current language's buttons, so it falls back to the default's,
  // as window texts do.
  EXPECT_EQ(window.SetControlText(controls, 2, 1, LangWindow::kButtonCaption, entry), 1);
  // The result is 1 here and for the unknown kind 5 as well, although neither call sets a text. It
  // does not tell whether the control changed.
  EXPECT_EQ(window.SetControlText(controls, 3, 2, LangWindow::kButtonCaption, entry), 1);
  EXPECT_EQ(window.SetControlText(controls, 4, 0, 5, entry), 1);
  EXPECT_EQ(controls.texts[1075], u"Group\tTitle");
  EXPECT_EQ(controls.texts[1], u"Fine");
  EXPECT_EQ(controls.texts[2], u"Cancel\\n") << "button captions are used as stored";
  EXPECT_EQ(controls.texts.count(3), 0u) << "a caption neither language has leaves the control";
  EXPECT_EQ(controls.texts.count(4), 0u) << "an unknown kind changes nothing";
}

// A line missing from both files gives the program's own English text at its place, and the texts
// after it keep theirs; the warning counts what the file lacks.
TEST_F(WindowTexts, ALineMissingFromBothLanguagesIsTheBuiltInEnglishText) {
  // The built-in English has a section "main", unlike "w" in the cases above, where a text missing
  // from both files ended at the marker. Here text 1 is in neither file and text 2 in the current
  // one alone.
  Install("<window id=\"main\">\n0=Skripte\n2=Bericht\n</window>", "<window id=\"main\">\n0=Scripts\n</window>");
  LangWindow window;
  std::u16string caption;
  const int entry = window.LoadWindow(u"main", u"window", caption);
  EXPECT_EQ(window.GetString(0, entry), u"Skripte");
  EXPECT_EQ(window.GetString(1, entry), u"Graph") << "text 1 of the built-in English";
  EXPECT_EQ(window.GetString(2, entry), u"Bericht") << "a missing line moves no text";
  // The built-in English is the last step; a number that it lacks too still ends at the marker.
  EXPECT_EQ(window.GetString(100000, entry), u"LANGERROR: EMPTY");
  EXPECT_EQ(caption, u"Orbenta") << "the built-in caption where neither file has one";

  const std::string warning = IncompleteLanguageWarning(*App().language);
  // With position 0, rfind can match at the start alone, so a result of 0 means that the warning
  // begins with this text.
  EXPECT_EQ(warning.rfind("The language file current.xml lacks ", 0), 0u) << warning;
  EXPECT_NE(warning.find(" of the program's texts; they are shown in English."), std::string::npos) << warning;
  // The shipped files lack nothing: they start without the warning.
  for (const char* name : {"english.xml", "russian.xml"}) {
    CLanguageItem shipped;
    // The path is relative, so the test has to run in the folder that contains Data.
    ASSERT_EQ(shipped.Load(fs::path("Data") / "Languages" / name), 1) << name;
    EXPECT_EQ(IncompleteLanguageWarning(shipped), "") << name;
    EXPECT_EQ(shipped.IsBuiltInEnglish(), std::string(name) == "english.xml") << name;
  }
  // The built-in English with one line less is counted as any other file.
  std::string english(BuiltInEnglishText());
  const std::size_t cancel = english.find("1=Cancel\n");
  ASSERT_NE(cancel, std::string::npos);
  // The length runs up to and including the line end, 9 characters for "1=Cancel\n", so no blank
  // line is left and one text is lacking.
  english.erase(cancel, english.find('\n', cancel) + 1 - cancel);
  std::ofstream(dir_.path() / "english-less.xml", std::ios::binary) << english;
  CLanguageItem lacking;
  ASSERT_EQ(lacking.Load(dir_.path() / "english-less.xml"), 1);
  EXPECT_FALSE(lacking.IsBuiltInEnglish());
  EXPECT_EQ(CountTextsLacking(lacking), 1);
}

// At namespace scope the wake lambda can reach the counter without a capture. The value outlasts a
// run of the test, which therefore sets it to 0 first.
int lackWakes = 0;

// A text of the program that the current file lacks is noted when it is looked up, once a start,
// and wakes whoever says so; texts the file gives, texts nobody has, and a file that did not load
// note nothing.
TEST_F(WindowTexts, ALookedUpTextTheCurrentFileLacksIsNotedOnce) {
  Install("<window id=\"main\">\n0=Skripte\n</window><buttons>0=Gut</buttons>",
          "<window id=\"main\">\n0=Scripts\n1=Graph\n</window><buttons>0=OK\n1=Cancel</buttons>");
  // Lookups of earlier cases may already have left a note, which would hide the first one made
  // here.
  ResetLanguageLackNote();
  lackWakes = 0;
  SetLanguageLackWake([] { ++lackWakes; });
  LangWindow window;
  std::u16string caption;
  const int entry = window.LoadWindow(u"main", u"window", caption);
  EXPECT_EQ(window.GetString(0, entry), u"Skripte");
  EXPECT_EQ(window.GetString(100000, entry), u"LANGERROR: EMPTY");
  // Neither the text the file has nor the one nobody has left a note, and LoadWindow left none for
  // the missing caption of "main".
  EXPECT_FALSE(TakeLanguageLackNote());
  EXPECT_EQ(lackWakes, 0);
  EXPECT_EQ(window.GetString(1, entry), u"Graph");
  EXPECT_EQ(window.GetString(2, entry), u"Report") << "text 2 of the built-in English";
  // Two lacking texts were looked up, 1 given by the default file and 2 by the built-in English,
  // but the callback ran once.
  EXPECT_EQ(lackWakes, 1);
  EXPECT_TRUE(TakeLanguageLackNote());
  // Taking the note clears it, so whoever asks first is the one to report it.
  EXPECT_FALSE(TakeLanguageLackNote()) << "said once";

  // A button caption the file lacks is noted as well.
  ResetLanguageLackNote();
  RecordingWindow controls;
  window.SetControlText(controls, 1, 0, LangWindow::kButtonCaption, entry);
  EXPECT_FALSE(TakeLanguageLackNote());
  window.SetControlText(controls, 2, 1, LangWindow::kButtonCaption, entry);
  EXPECT_EQ(controls.texts[2], u"Cancel");
  EXPECT_TRUE(TakeLanguageLackNote());
  // The counter was not reset in between: one wake from the window text and one from the button
  // caption.
  EXPECT_EQ(lackWakes, 2);

  // A current file that did not load was said at the start: what it lacks is not noted.
  ResetLanguageLackNote();
  test::ScopedRecordingMessageBoxes boxes;
  App().language = std::make_unique<CLanguageItem>();
  EXPECT_EQ(App().language->Load(dir_.path() / "absent.xml"), 0);
  // A new window registers its section with the language now installed, in place of the one just
  // replaced. Its text 1 still comes from the default language.
  LangWindow unloaded;
  const int other = unloaded.LoadWindow(u"main", u"window", caption);
  EXPECT_EQ(unloaded.GetString(1, other), u"Graph");
  EXPECT_FALSE(TakeLanguageLackNote());
  // The callback is shared by the whole program, so it is removed before later cases look up texts
  // and would run this one's lambda.
  SetLanguageLackWake(nullptr);
  EXPECT_EQ(lackWakes, 2);
}

TEST_F(WindowTexts, WithoutLanguagesEveryTextIsMissing) {
  test::ScopedRecordingMessageBoxes boxes;
  // The current language exists but holds nothing after the failed Load, and this case installs no
  // default. The built-in English has no text for "w" either, so the search ends at the marker and
  // the caller's caption stays.
  App().language = std::make_unique<CLanguageItem>();
  EXPECT_EQ(App().language->Load(dir_.path() / "absent.xml"), 0);
  LangWindow window;
  std::u16string caption = u"kept";
  const int entry = window.LoadWindow(u"w", u"window", caption);
  EXPECT_EQ(caption, u"kept");
  EXPECT_EQ(window.GetString(0, entry), u"LANGERROR: EMPTY");
}

}  // namespace
}  // namespace orbenta
