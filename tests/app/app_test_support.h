#pragma once

// Fixtures of the desktop program's tests: the languages the windows take their texts from, and a
// registry and program state that every test leaves as it found them.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/orbenta_app.h"
#include "app/thread_views.h"
#include "editor/widget/ext_edit.h"
#include "funclib/xfunclib.h"
#include "platform/folders.h"
#include "platform/registry_store.h"
#include "qt_support/fake_dialog_service.h"
#include "runtime/lock_object.h"
#include "runtime/registry_helper.h"
#include "settings/app_context.h"
#include "settings/language_item.h"
#include "support/recording_message_boxes.h"
#include "support/scoped_languages.h"
#include "support/temp_dir.h"
#include "ui/qt_text.h"

namespace orbenta::test {

constexpr const char* kUserKey = "Software\\Orbenta";

// A value of the user's key "Software\Orbenta".
inline std::optional<std::string> UserValue(const char* name) {
  return App().registry.ReadString(HKEY_CURRENT_USER, kUserKey, name);
}

inline void WriteUser(const char* name, const char* value) {
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, name, value);
}

// An empty user registry for a scope (and, when given, a machine registry of the test's own).
class ScopedRegistry {
 public:
  ScopedRegistry() { std::filesystem::remove(UserFile()); }
  ~ScopedRegistry() {
    std::filesystem::remove(UserFile());
    platform::RegistryStore::SetLocalMachineFile({});
  }
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;

  static std::filesystem::path UserFile() { return platform::ConfigFolder() / "registry.xml"; }

  // Makes the machine store a file of the test with this XML content (inside <registry>).
  void SetMachine(const std::string& keys) {
    const std::filesystem::path file = folder_.path() / "machine-registry.xml";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>" << keys << "</registry>\n";
    platform::RegistryStore::SetLocalMachineFile(file);
  }

 private:
  TempDir folder_{"orbenta-machine-registry"};
};

// Whether the script thread's current operation is `operation` (a kOperation… code), as the
// scripts page shows it.
inline bool ScriptThreadIn(int32_t operation) {
  const XFuncLib* library = FuncLibInstance();
  if (library == nullptr) return false;
  const std::optional<std::vector<int32_t>> operations =
      app::CurrentSlotOperations(library->threads.stackStore, std::vector<int32_t>{kSlotScriptThread});
  return operations && operations->front() == operation;
}

// Whether the script thread computes a step of `operation`'s own loop: a frame of that operation
// lies below the top frame of its operation stack.
inline bool ScriptThreadInsideLoopOf(int32_t operation) {
  const XFuncLib* library = FuncLibInstance();
  const uint32_t thread = app::ThreadInSlot(kSlotScriptThread);
  if (library == nullptr || thread == 0) return false;
  const std::vector<RawStackFrame> frames = library->threads.stackStore.CopyRawStack(thread);
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    if (frames[i].op == operation) return true;
  }
  return false;
}

// The bytes of a file, and a file of given bytes.
inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

inline QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The program started, with its main window shown, for one test: a registry of its own, the fake
// dialogs, and the engine released again at the end.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    EXPECT_TRUE(app_.StartUp());
    window_ = &app_.CreateMainWindow(QString());
    window_->show();
  }
  // The recent files list keeps every script a test opens; the next test starts without it.
  ~ProgramTest() override {
    app_.ExitInstance();
    std::filesystem::remove(platform::DataFolder() / app::RecentFilesList::kFileName);
  }

  ScopedRegistry registry_;
  ScopedFakeDialogs dialogs_;
  app::COrbentaApp app_{App()};
  app::COrbentaDlg* window_ = nullptr;
};

// Types text into a script editor at its caret as one edit; "\n" stands for a line break (CR LF).
inline void TypeText(editor::ExtEdit& edit, QString text) {
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  edit.ReplaceSelection(ui::ToU16(text));
}

// Clicks the main toolbar's button of `command`, as a user does.
inline void ClickToolbarButton(app::COrbentaDlg& window, int command) {
  auto* button = qobject_cast<QAbstractButton*>(window.Toolbar().widgetForAction(window.Action(command)));
  ASSERT_NE(button, nullptr) << command;
  button->click();
}

}  // namespace orbenta::test
