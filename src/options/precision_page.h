#pragma once

// OptionsTab2, the Precision page: the seven precisions of extreme-number arithmetic, in fraction
// digits. Division, root and logarithm always apply; multiplication, power, addition and
// subtraction only while the keep-only box is on. A last box turns off the warnings message.

#include <array>

#include "options/options_page.h"

namespace orbenta::options {

enum PrecisionControl : int {
  kPrecisionHeading = 1029,
  kDivisionLabel = 1030,
  kDivisionEdit = 1031,
  kDivisionSpin = 1032,
  kRootLabel = 1033,
  kRootEdit = 1034,
  kRootSpin = 1035,
  kMultiplicationLabel = 1036,
  kLogarithmEdit = 1037,
  kLogarithmSpin = 1038,
  kLogarithmLabel = 1039,
  kMultiplicationEdit = 1040,
  kMultiplicationSpin = 1041,
  kPowerLabel = 1042,
  kKeepOnlyBox = 1043,
  kAdditionLabel = 1044,
  kSubtractionLabel = 1045,
  kPowerEdit = 1050,
  kPowerSpin = 1051,
  kAdditionEdit = 1054,
  kAdditionSpin = 1055,
  kSubtractionEdit = 1056,
  kSubtractionSpin = 1057,
  kNoWarningMessageBox = 1118,
};

class OptionsTab2 : public OptionsPage {
  Q_OBJECT

 public:
  // The rows in page order: division, root, logarithm, then the four that the keep-only box rules.
  static constexpr int kRows = 7;
  static constexpr int kFirstKeepOnlyRow = 3;

  OptionsTab2(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  void Store(ProgramOptions& options) const override;

  const PrecisionValues& Values() const { return values_; }

  void ShowPrecisions();
  void OnKeepOnlyClicked();

 private:
  int32_t& RowValue(int row);
  void ApplyKeepOnlyRule();

  PrecisionValues values_;
  std::array<UpDownEdit*, kRows> edits_{};
  QCheckBox* keepOnly_ = nullptr;
  QCheckBox* noWarningMessage_ = nullptr;
};

}  // namespace orbenta::options
