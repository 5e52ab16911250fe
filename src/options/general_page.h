#pragma once

// OptionsTab1, the General page: how many fraction digits of pi and e the library holds (with the
// digits shown as the digit files give them), constants as extreme numbers, the digit base of
// extreme numbers and whether extreme numbers take part in calculations.

#include <string>

#include "options/options_page.h"

class QComboBox;
class QPlainTextEdit;

namespace orbenta::options {

enum GeneralControl : int {
  kPiCountEdit = 1025,
  kPiCountLabel = 1026,
  kPiCountSpin = 1027,
  kPiDigitsBox = 1028,
  kECountLabel = 1033,
  kECountEdit = 1034,
  kECountSpin = 1035,
  kEDigitsBox = 1036,
  kConstantsAsExtremeBox = 1043,
  kEnableExtremeBox = 1118,
  kNumberTypeLabel = 1119,
  kNumberTypeList = 1120,
};

class OptionsTab1 : public OptionsPage {
  Q_OBJECT

 public:
  OptionsTab1(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  // Also replaces the library's pi and e by the digits shown, when they are a number of the
  // configured length.
  void Store(ProgramOptions& options) const override;

  const GeneralValues& Values() const { return values_; }

  void ShowCounts();
  void TakePiSpin();
  void TakeESpin();
  void UpdatePiText();
  void UpdateEText();
  void OnNumberTypeChanged(int index);

 private:
  GeneralValues values_;
  std::string piText_;  // the whole digit files, read at each opening
  std::string eText_;
  UpDownEdit* piCount_ = nullptr;
  UpDownEdit* eCount_ = nullptr;
  QPlainTextEdit* piDigits_ = nullptr;
  QPlainTextEdit* eDigits_ = nullptr;
  QCheckBox* constantsAsExtreme_ = nullptr;
  QComboBox* numberType_ = nullptr;
  QCheckBox* enableExtreme_ = nullptr;
};

}  // namespace orbenta::options
