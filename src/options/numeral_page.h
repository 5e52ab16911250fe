#pragma once

// OptionsTab3, the Numeral systems page: the exponent kind of extreme numbers, the fraction digits
// a conversion into another numeral system converts (or the precision settings instead), and the
// fraction digits printed for large numbers with an exponent.

#include "options/options_page.h"

class QComboBox;

namespace orbenta::options {

enum NumeralControl : int {
  kConversionLabel = 1048,
  kConversionEdit = 1052,
  kConversionSpin = 1053,
  kOutputEdit = 1058,
  kOutputSpin = 1059,
  kMantissaLabel = 1074,
  kMantissaList = 1075,
  kUsePrecisionBox = 1118,
  kOutputLabel = 1133,
};

class OptionsTab3 : public OptionsPage {
  Q_OBJECT

 public:
  OptionsTab3(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  void Store(ProgramOptions& options) const override;

  const NumeralValues& Values() const { return values_; }

  void TakeDigitsSpin();
  void TakeOutputSpin();
  void ShowValues();
  void OnUsePrecisionClicked();

 private:
  NumeralValues values_;
  QCheckBox* usePrecision_ = nullptr;
  UpDownEdit* conversion_ = nullptr;
  UpDownEdit* output_ = nullptr;
  QComboBox* mantissa_ = nullptr;
};

}  // namespace orbenta::options
