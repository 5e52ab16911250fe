#pragma once

// Fixtures of the desktop program's tests: the languages the windows take their texts from, and a
// registry and program state that every test leaves as it found them.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/folders.h"
#include "platform/registry_store.h"
#include "qt_support/fake_dialog_service.h"
#include "runtime/app_context.h"
#include "settings/language_item.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta::test {

// The language files beside the test programs (build/bin/Data/Languages).
inline std::filesystem::path ShippedLanguage(const char* file) {
  return platform::ProgramFolder() / "Data" / "Languages" / file;
}

// Loads the two languages of App() for a scope and gives the previous ones back afterwards.
class ScopedLanguages {
 public:
  ScopedLanguages(const std::filesystem::path& current, const std::filesystem::path& defaults) {
    previous_ = std::move(App().language);
    previousDefault_ = std::move(App().defaultLanguage);
    App().language = std::make_unique<CLanguageItem>();
    App().language->Load(current);
    App().defaultLanguage = std::make_unique<CLanguageItem>();
    App().defaultLanguage->Load(defaults);
  }
  explicit ScopedLanguages(const std::filesystem::path& both) : ScopedLanguages(both, both) {}
  ~ScopedLanguages() {
    App().language = std::move(previous_);
    App().defaultLanguage = std::move(previousDefault_);
  }
  ScopedLanguages(const ScopedLanguages&) = delete;
  ScopedLanguages& operator=(const ScopedLanguages&) = delete;

 private:
  std::unique_ptr<CLanguageItem> previous_;
  std::unique_ptr<CLanguageItem> previousDefault_;
};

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

}  // namespace orbenta::test
