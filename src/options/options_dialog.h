#pragma once

// OptionsDlg, the settings dialog: seven pages in tabs over the settings record. It copies every
// setting it shows out of the record when it opens; OK copies them back, replaces the library's pi
// and e by the digits the General page shows and writes the options file; Cancel stores nothing;
// Defaults asks, stores nothing and closes, so that the caller re-initialises the library and opens
// the dialog again (RunOptionsDialog).

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

#include "options/options_environment.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QPushButton;
class QTabWidget;

namespace orbenta {
class ProgramOptions;
}

namespace orbenta::options {

class OptionsPage;
class OptionsTab1;
class OptionsTab2;
class OptionsTab3;
class OptionsTab4;
class OptionsTab5;
class OptionsTab6;
class OptionsTab7;

enum OptionsDialogControl : int {
  kOptionsOk = 1,
  kOptionsCancel = 2,
  kOptionsDefaults = 1116,
};

class OptionsDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  static constexpr int kPageCount = 7;

  OptionsDlg(ProgramOptions& options, OptionsEnvironment environment, QWidget* parent = nullptr);
  ~OptionsDlg() override;

  // The dialog's opening: its texts, the pages (made at the first opening only) loaded from the
  // record, page 1 in front. Runs before each modal run.
  void OnInitDialog();

  // 1 when the Defaults button closed the dialog, 0 after any other ending; read after the dialog.
  uint8_t restoreDefaults = 0;
  bool PagesCreated() const { return pagesCreated_; }

  // Page k (0: General ... 6: Threads); null before the first opening.
  OptionsPage* Page(int k) const { return pages_[static_cast<size_t>(k)]; }
  OptionsTab1* General() const;
  OptionsTab2* Precision() const;
  OptionsTab3* NumeralSystems() const;
  OptionsTab4* Mathematics() const;
  OptionsTab5* Calculations() const;
  OptionsTab6* Other() const;
  OptionsTab7* Threads() const;

  QTabWidget& Sheet() const { return *sheet_; }
  QPushButton& OkButton() const { return *ok_; }
  QPushButton& CancelButton() const { return *cancel_; }
  QPushButton& DefaultsButton() const { return *defaults_; }

 public Q_SLOTS:
  void OnOkClicked();
  void OnCancelClicked();
  void OnDefaults();

 private:
  ProgramOptions& options_;
  OptionsEnvironment environment_;
  std::array<OptionsPage*, kPageCount> pages_{};
  bool pagesCreated_ = false;
  QTabWidget* sheet_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* defaults_ = nullptr;
  ui::ControlTexts controls_;
};

// What the library does for the Settings command.
struct LibraryActions {
  // Defaults: the library starts again (its option copies, workers, constants and tables).
  std::function<void()> reinitialise;
  // After OK: the library takes the stored settings for what it computes next.
  std::function<void()> takeSettings;
};

// The Settings command's dialog: opens it; while Defaults closes it, the library is re-initialised
// and the same dialog opens again; after OK the library takes the settings. Answers the last
// modal result.
int RunOptionsDialog(OptionsDlg& dialog, const LibraryActions& library);

}  // namespace orbenta::options
