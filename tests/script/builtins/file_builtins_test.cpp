// The file built-ins through the dispatcher, on files in a temporary folder.

#include "script/builtins/file_builtins.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builtin_language_support.h"
#include "fake_call.h"
#include "script/interp/script_library.h"
#include "support/recording_message_boxes.h"
#include "support/file_size_limit.h"
#include "support/recording_report_output.h"
#include "support/temp_dir.h"

namespace orbenta::test {
namespace {

namespace fs = std::filesystem;

// An argument carrying a handle: each evaluation a new value sharing its file.
ArgumentMaker Handle(const VariableItem& handle) {
  // Takes a share of the file now, so the argument keeps working after the original handle value
  // is gone. A handle without a value gives a file reference that holds null.
  const std::shared_ptr<void> file = handle.value ? handle.value->ref : nullptr;
  return [file] {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->SetReference(kRefFile, file);
    return item;
  };
}

// Runs the built-ins by name with prepared arguments. Each call gets a new argument value, but the
// file behind a handle is shared, so its position and its open or closed state carry over from one
// call to the next.
class FileBuiltinsTest : public OperationTest {
 protected:
  FileBuiltinsTest() { library_.tables.RegisterFunctionNames(); }
  // The body runs before the members are destroyed, so files still open are closed while their
  // folder and the recorders exist.
  ~FileBuiltinsTest() override { CloseScriptFilesLeftOpen(); }

  std::unique_ptr<VariableItem> Call(const std::string& name, std::vector<ArgumentMaker> arguments) {
    FakeCall call(name, std::move(arguments));
    return dispatcher_.Call(call);
  }
  std::string CallText(const std::string& name, std::vector<ArgumentMaker> arguments) {
    const auto item = Call(name, std::move(arguments));
    return ResultText(library_, item.get());
  }
  std::unique_ptr<VariableItem> Open(const fs::path& path, const std::string& mode) {
    auto handle = Call("openfile", {Text(path.string()), Text(mode)});
    // A handle comes back even when the file could not be opened, so these checks do not prove
    // that it is open.
    EXPECT_TRUE(handle && handle->value && handle->value->kind == kValueReference);
    EXPECT_EQ(handle->value->refKind, kRefFile);
    return handle;
  }
  void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TestDispatcher dispatcher_;
  TempDir folder_;
  ScopedRecordingMessageBoxes boxes_;
  ScopedRecordingReportOutput report_;
  ScopedEnglishTexts texts_;
};

TEST_F(FileBuiltinsTest, ModesAreParsedHere) {
  // An accepted mode is "r", "w" or "a", then at most one "+" and at most one of "b" and "t", in
  // either order. Capitals, blanks and anything further are refused.
  struct Case {
    const char* text;
    bool accepted;
    char access;
    bool update;
  } cases[] = {
      {"r", true, 'r', false},   {"w", true, 'w', false},   {"a", true, 'a', false},
      {"r+", true, 'r', true},   {"rb+", true, 'r', true},  {"r+b", true, 'r', true},
      {"wt", true, 'w', false},  {"ab", true, 'a', false},  {"", false, 0, false},
      {"x", false, 0, false},    {"rw", false, 0, false},   {"r++", false, 0, false},
      {"rbt", false, 0, false},  {"rbb", false, 0, false},  {"R", false, 0, false},
      {"r ", false, 0, false},   {"w,ccs=UTF-8", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<FileMode> mode = ParseFileMode(c.text);
    // Must stop a failing case here, since the mode is dereferenced below.
    ASSERT_EQ(mode.has_value(), c.accepted);
    if (!mode) continue;
    EXPECT_EQ(mode->access, c.access);
    EXPECT_EQ(mode->update, c.update);
  }
}

TEST_F(FileBuiltinsTest, ReadsInStepsAndAfterASeek) {
  const fs::path path = folder_.path() / "letters.txt";
  WriteBytes(path, "abcdefgh");
  const auto h = Open(path, "r");
  EXPECT_EQ(CallText("isset", {Handle(*h)}), "1");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("5")}), "text:abcde");
  // Three bytes are left, so a count of 10 gives a shorter text. At the end of the file the next
  // read gives an empty text and no report.
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("10")}), "text:fgh");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("10")}), "text:");
  EXPECT_EQ(CallText("seekfile", {Handle(*h), Arg("2")}), "empty");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("3")}), "text:cde");
  // The seek to 2 and the read of 3 bytes leave the position at 5; 2.9 becomes 2, which gives
  // "fg".
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("2.9")}), "text:fg") << "counts are truncated";
  // A position that is no number seeks to 0; a count that is none reads nothing.
  EXPECT_EQ(CallText("seekfile", {Handle(*h), Text("x")}), "empty");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Text("x")}), "text:");
  // The position was 7 before the seek, so reading "a" proves that the seek went to 0 and that the
  // read after it did not move.
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("1")}), "text:a");
  EXPECT_EQ(CallText("closefile", {Handle(*h)}), "empty");
  EXPECT_TRUE(report_.Lines().empty());
}

TEST_F(FileBuiltinsTest, AZeroByteEndsTheText) {
  const fs::path path = folder_.path() / "zero.bin";
  // The length is given because a string built from the bare literal would end at the zero byte.
  WriteBytes(path, std::string("ab\0cd", 5));
  const auto h = Open(path, "rb");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("5")}), "text:ab");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("5")}), "text:") << "the bytes after it were read";
}

TEST_F(FileBuiltinsTest, WritesCountBytesWithoutLineEndTranslation) {
  const fs::path path = folder_.path() / "out.txt";
  auto h = Open(path, "wt");
  EXPECT_EQ(CallText("writefile", {Handle(*h), Text("hello"), Arg("3")}), "empty");
  EXPECT_EQ(CallText("writefile", {Handle(*h), Text("hello"), Arg("0")}), "empty");
  // "hello" offers 7 bytes, its 5 characters and two zero bytes after them, so 6 is accepted and
  // writes one zero byte.
  EXPECT_EQ(CallText("writefile", {Handle(*h), Text("hello"), Arg("6")}), "empty");
  EXPECT_EQ(CallText("writefile", {Handle(*h), Text("a\nb"), Arg("3")}), "empty");
  EXPECT_EQ(CallText("writefile", {Handle(*h), Arg("12"), Arg("2")}), "empty") << "a number is no text";
  Call("closefile", {Handle(*h)});
  // The writes add 3, 0, 6 and 3 bytes, 12 in all, and the number adds none. The line feed stays a
  // single byte although the mode is "wt".
  EXPECT_EQ(ReadBytes(path), std::string("helhello\0a\nb", 12));
  EXPECT_TRUE(report_.Lines().empty());

  // Update mode: a read after a write (and the reverse) sees the file as it is.
  h = Open(path, "r+");
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("3")}), "text:hel");
  // Writes at position 3, where the read stopped, and replaces the "he" of "hello". The next read
  // goes on at 5 with "llo".
  Call("writefile", {Handle(*h), Text("XY"), Arg("2")});
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("3")}), "text:llo");
  Call("closefile", {Handle(*h)});
  EXPECT_EQ(ReadBytes(path).substr(0, 8), "helXYllo");

  // Append mode adds at the end.
  h = Open(path, "a");
  // The file is not emptied by this mode, and the byte lands after the 12 already there.
  Call("writefile", {Handle(*h), Text("!"), Arg("1")});
  Call("closefile", {Handle(*h)});
  EXPECT_EQ(ReadBytes(path).back(), '!');
}

// A handle whose open failed has no stream: isset gives 0 and the other calls do nothing. When
// the system refused the open, tostring of the handle gives its reason, and a write repeats it.
TEST_F(FileBuiltinsTest, AFileThatDoesNotOpenGivesAHandleWithoutStream) {
  struct Case {
    ArgumentMaker path;
    ArgumentMaker mode;
    std::string reason;  // the system's, when it refused the open
  };
  const std::string missing = (folder_.path() / "missing.txt").string();
  const std::string existing = (folder_.path() / "there.txt").string();
  WriteBytes(existing, "abc");
  // An unknown mode and a path or mode that is no text are turned down without asking the system,
  // so these cases have no reason to show. The others reach the system and carry its message.
  const std::vector<Case> cases = {
      {Text(missing), Text("r"), "No such file or directory"},
      {Text(existing), Text("q"), ""},        // a mode we do not accept
      {Text(existing), Arg("1"), ""},         // no mode text
      {Arg("1"), Text("r"), ""},              // no path text
      {Text(folder_.path().string() + "/no/such/folder/x"), Text("w"), "No such file or directory"},
      {Text(folder_.path().string()), Text("w"), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto h = Call("openfile", {c.path, c.mode});
    ASSERT_TRUE(h && h->value);
    EXPECT_EQ(h->value->refKind, kRefFile);
    EXPECT_EQ(CallText("isset", {Handle(*h)}), "0");
    if (!c.reason.empty()) {
      EXPECT_EQ(CallText("tostring", {Handle(*h)}), "text:" + c.reason);
    }
    EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("10")}), "text:");
    EXPECT_EQ(CallText("seekfile", {Handle(*h), Arg("1")}), "empty");
    EXPECT_EQ(CallText("closefile", {Handle(*h)}), "empty");
    // Closing such a handle twice stays silent, unlike a handle whose file was open and has been
    // closed.
    EXPECT_EQ(CallText("closefile", {Handle(*h)}), "empty");
    EXPECT_TRUE(report_.Lines().empty());
    // Bytes written to it would be lost: that is an error of the call.
    EXPECT_EQ(CallText("writefile", {Handle(*h), Text("abc"), Arg("3")}), "empty");
    EXPECT_EQ(report_.Lines(), (std::vector<std::string>{
                                   "In function writefile exist errors, Line: 7: no file is open for this handle "
                                   "(openfile could not open it)" +
                                   (c.reason.empty() ? std::string() : ": " + c.reason)}));
    // The next case expects an empty report until its own write.
    report_.Clear();
  }
  // Shows that the failed "r" created no file.
  EXPECT_FALSE(fs::exists(missing));
  // The refused modes left the file as it was.
  EXPECT_EQ(ReadBytes(existing), "abc");
}

// A write the system refuses loses bytes: the call says so, with the
// system's reason, and the run goes on.
TEST_F(FileBuiltinsTest, AFailedWriteIsAScriptErrorWithTheSystemsReason) {
  // This Linux device can be opened, but each write to it fails for lack of space, so the error
  // comes from the write and not from the open.
  const auto full = Open("/dev/full", "wb");
  EXPECT_EQ(CallText("writefile", {Handle(*full), Text("hello"), Arg("5")}), "empty");
  EXPECT_EQ(report_.Lines(),
            (std::vector<std::string>{"In function writefile exist errors, Line: 7: the bytes were not written to "
                                      "the file: No space left on device"}));
  report_.Clear();
  EXPECT_EQ(CallText("closefile", {Handle(*full)}), "empty");
  EXPECT_TRUE(report_.Lines().empty()) << "the refused bytes are not offered again at the close";

  // A file that may not grow past 64 KiB takes the first 64 KiB of a longer write.
  const fs::path path = folder_.path() / "limited.bin";
  const auto h = Open(path, "wb");
  // 160 KiB, well past the limit of 64 KiB set below.
  const std::string bytes(163840, 'x');
  {
    // The limit covers just the two writes. The first fills the file up to 64 KiB and fails on the
    // rest; the second finds no room at all, so each gives a report line.
    const ScopedFileSizeLimit limit(65536);
    EXPECT_EQ(CallText("writefile", {Handle(*h), Text(bytes), Arg(std::to_string(bytes.size()))}), "empty");
    EXPECT_EQ(CallText("writefile", {Handle(*h), Text("more"), Arg("4")}), "empty");
  }
  EXPECT_EQ(report_.Lines(),
            (std::vector<std::string>{
                "In function writefile exist errors, Line: 7: the bytes were not written to the file: File too large",
                "In function writefile exist errors, Line: 7: the bytes were not written to the file: File too large"}));
  report_.Clear();
  EXPECT_EQ(CallText("closefile", {Handle(*h)}), "empty");
  EXPECT_TRUE(report_.Lines().empty());
  // The part that fitted stays in the file, and the close, made after the limit was lifted, added
  // nothing.
  EXPECT_EQ(fs::file_size(path), 65536u);
}

TEST_F(FileBuiltinsTest, WritingToAFileOpenedForReadingIsAnError) {
  const fs::path path = folder_.path() / "letters.txt";
  WriteBytes(path, "abcdefgh");
  for (const char* mode : {"r", "rb"}) {
    const auto h = Open(path, mode);
    // Removes the line that the previous mode left behind.
    report_.Clear();
    EXPECT_EQ(CallText("writefile", {Handle(*h), Text("xyz"), Arg("3")}), "empty");
    EXPECT_EQ(report_.Lines(), (std::vector<std::string>{"In function writefile exist errors, Line: 7: the file of "
                                                         "this handle is open for reading only"}));
    // The refused write did not move the position either, as the read starts at the first byte.
    EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("3")}), "text:abc") << "the handle still reads";
    Call("closefile", {Handle(*h)});
  }
  EXPECT_EQ(ReadBytes(path), "abcdefgh");
}

TEST_F(FileBuiltinsTest, AClosedHandleIsAScriptError) {
  const fs::path path = folder_.path() / "letters.txt";
  WriteBytes(path, "abcdefgh");
  const auto h = Open(path, "r+");
  // Made before the close and used after it: closing through one value closes the file for every
  // value that shares it.
  const ArgumentMaker copy = Handle(*h);  // a second value sharing the file
  EXPECT_EQ(CallText("closefile", {Handle(*h)}), "empty");
  EXPECT_TRUE(report_.Lines().empty());

  // Each call has the right number and kinds of arguments, so the closed file is the one reason
  // left for an error.
  const std::vector<std::pair<std::string, std::vector<ArgumentMaker>>> uses = {
      {"closefile", {copy}},
      {"readfile", {copy, Arg("3")}},
      {"writefile", {copy, Text("x"), Arg("1")}},
      {"seekfile", {copy, Arg("0")}},
  };
  for (const auto& [name, arguments] : uses) {
    report_.Clear();
    EXPECT_EQ(CallText(name, arguments), "empty") << name;
    EXPECT_EQ(report_.Lines(),
              (std::vector<std::string>{"In function " + name +
                                        " exist errors, Line: 7: the file of this handle was closed before"}));
  }
  // The file was opened with "r+", so a write that got through would show here.
  EXPECT_EQ(ReadBytes(path), "abcdefgh");
}

TEST_F(FileBuiltinsTest, CountsBelowZeroOrBeyondTheTextAreRefused) {
  const fs::path path = folder_.path() / "out.txt";
  WriteBytes(path, "abcdefgh");
  const auto h = Open(path, "r+");
  // A write may use the text and the two zero bytes after it, so the bound moves with the text: 6
  // bytes are too many for "xyz" but were accepted for "hello", which offers 7.
  const std::vector<std::pair<std::string, std::vector<ArgumentMaker>>> refused = {
      {"readfile", {Handle(*h), Arg("-1")}},
      {"writefile", {Handle(*h), Text("xyz"), Arg("-1")}},
      {"writefile", {Handle(*h), Text("xyz"), Arg("6")}},  // the text and its two zero bytes are 5
      {"writefile", {Handle(*h), Text("xyz"), Arg("2147483647")}},
  };
  for (const auto& [name, arguments] : refused) {
    report_.Clear();
    EXPECT_EQ(CallText(name, arguments), "empty") << name;
    EXPECT_EQ(report_.Lines(),
              (std::vector<std::string>{"In function " + name +
                                        " exist errors, Line: 7: the byte count is negative or goes beyond the text"}));
  }
  Call("closefile", {Handle(*h)});
  EXPECT_EQ(ReadBytes(path), "abcdefgh") << "nothing was written";
}

// A device never ends: /dev/zero would fill any count with zeros. A read of
// a file without a known end stops at the bound and says so; the text ends at
// its first zero byte, as always.
TEST_F(FileBuiltinsTest, AFileWithoutAnEndIsReadUpToTheBoundAndTheReportSaysSo) {
  const auto zeros = Open("/dev/zero", "r");
  // The count is the largest 32-bit integer, about 2 GiB. The result is empty since the very first
  // byte is zero, so the report is what shows that the read was cut short.
  EXPECT_EQ(CallText("readfile", {Handle(*zeros), Arg("2147483647")}), "text:");
  EXPECT_EQ(report_.Lines(),
            (std::vector<std::string>{
                "In function readfile exist errors, Line: 7: the read stops after 64 MiB: the file has no known end, "
                "or the memory cannot hold the bytes asked for"}));
  report_.Clear();
  // A count within the bound is read whole, without a word.
  EXPECT_EQ(CallText("readfile", {Handle(*zeros), Arg("1000")}), "text:");
  EXPECT_TRUE(report_.Lines().empty());

  // Uses the file class directly, because the script's text ends at the first zero byte and hides
  // how much was read.
  ScriptFile device("/dev/zero", FileMode{});
  bool bounded = false;
  // One byte more than the bound is enough to set the flag, and exactly the bound comes back.
  EXPECT_EQ(device.Read(static_cast<int32_t>(ScriptFile::kReadBound) + 1, &bounded).size(), ScriptFile::kReadBound);
  EXPECT_TRUE(bounded);
  EXPECT_EQ(device.Read(4096, &bounded), std::string(4096, '\0'));
  // A read within the bound sets the flag back to false, so one variable can serve several reads.
  EXPECT_FALSE(bounded);

  // A regular file ends where its size says: a large count reads it whole.
  const fs::path path = folder_.path() / "short.txt";
  WriteBytes(path, "abcdefgh");
  const auto file = Open(path, "r");
  // The same huge count raises no report here, because the known size limits the read to 8 bytes.
  EXPECT_EQ(CallText("readfile", {Handle(*file), Arg("2147483647")}), "text:abcdefgh");
  EXPECT_TRUE(report_.Lines().empty());
}

TEST_F(FileBuiltinsTest, FilesLeftOpenAreClosedAtTheEndOfTheRun) {
  const fs::path path = folder_.path() / "left.txt";
  const auto h = Open(path, "w");
  Call("writefile", {Handle(*h), Text("kept"), Arg("4")});
  // A second file on the same path, closed by the script itself, so that the count below shows
  // closed files are left out.
  const auto other = Open(path, "r");
  Call("closefile", {Handle(*other)});
  EXPECT_EQ(CloseScriptFilesLeftOpen(), 1) << "only the file still open";
  // The text is on disk after the clean-up, without a closefile call.
  EXPECT_EQ(ReadBytes(path), "kept");
  report_.Clear();
  EXPECT_EQ(CallText("readfile", {Handle(*h), Arg("1")}), "empty");
  EXPECT_EQ(report_.Lines().size(), 1u) << "the handle is closed now";
  // The first call emptied the list of open files, so calling again does no harm and finds none.
  EXPECT_EQ(CloseScriptFilesLeftOpen(), 0);

  // The interpreter closes them when a run ends.
  const auto again = Open(path, "a");
  // The file was opened by a direct call and not by a run, yet the end of the run closes it: open
  // files are tracked for the whole process.
  ScriptLibrary().EndRun();
  report_.Clear();
  Call("writefile", {Handle(*again), Text("lost"), Arg("4")});
  EXPECT_EQ(report_.Lines().size(), 1u);
  // The refused write added nothing, although the handle was in append mode.
  EXPECT_EQ(ReadBytes(path), "kept");
}

TEST_F(FileBuiltinsTest, WrongArgumentCountsDoNothingSilently) {
  // A wrong count gives the empty value and not even a handle, unlike a failed open.
  EXPECT_EQ(CallText("openfile", {Text("x")}), "empty");
  EXPECT_EQ(CallText("readfile", {Arg("1")}), "empty");
  EXPECT_EQ(CallText("writefile", {Arg("1"), Text("a")}), "empty");
  EXPECT_EQ(CallText("seekfile", {}), "empty");
  EXPECT_EQ(CallText("closefile", {Arg("1"), Arg("2")}), "empty");
  // The count is right here, but a number is no file reference.
  EXPECT_EQ(CallText("closefile", {Arg("1")}), "empty") << "no handle: nothing";
  EXPECT_TRUE(report_.Lines().empty());
}

}  // namespace
}  // namespace orbenta::test
