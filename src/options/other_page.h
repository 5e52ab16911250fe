#pragma once

// OptionsTab6, the Other page: the font scripts are printed in, the execution log's switch and
// largest size, and the deletion of the log's files.

#include "options/options_page.h"
#include "settings/log_font.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orbenta::options {

enum OtherControl : int {
  kExecutionLogBox = 1043,
  kFontButton = 1108,
  kFontLabel = 1109,
  kLogSizeUnitList = 1120,
  kClearLogButton = 1122,
  kLogSizeLabel = 1126,
  kLogSizeEdit = 1127,
};

class OptionsTab6 : public OptionsPage {
  Q_OBJECT

 public:
  OptionsTab6(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  void Store(ProgramOptions& options) const override;

  const OtherValues& Values() const { return values_; }

  void OnChooseFont();
  void OnExecutionLog();
  void OnClearLog();

 private:
  // Label 1109 shows the page's font in that font, with its size in points.
  void ShowFont(int32_t points);

  OtherValues values_;  // printFont is the page's working copy of the print font
  QLabel* fontLabel_ = nullptr;
  QPushButton* fontButton_ = nullptr;
  QCheckBox* executionLog_ = nullptr;
  QLineEdit* logSize_ = nullptr;
  QComboBox* logSizeUnit_ = nullptr;
  QPushButton* clearLog_ = nullptr;
};

}  // namespace orbenta::options
