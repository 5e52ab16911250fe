#pragma once

// OptionsTab4, the Mathematics page: whether the trigonometric functions give extreme numbers, the
// methods of the digit loops (root method and iterations, series terms) and a note on when those
// run, what an integer or double overflow does, fast powers of extreme numbers and the quick
// calculation paths for roots and powers.

#include "options/options_page.h"

class QComboBox;

namespace orbenta::options {

enum MathematicsControl : int {
  kAlternativeRootsBox = 1043,
  kTaylorBox = 1065,
  kTaylorLabel = 1066,
  kTaylorEdit = 1067,
  kTaylorSpin = 1068,
  kIterationsLabel = 1069,
  kOverflowHeading = 1070,
  kIntegerOverflowLabel = 1071,
  kIntegerOverflowList = 1072,
  kDoubleOverflowLabel = 1073,
  kDoubleOverflowList = 1074,
  kIterationsEdit = 1075,
  kIterationsSpin = 1077,
  kQuickCalcBox = 1118,
  kQuickDegreeBox = 1134,
  kRootMethodList = 1135,
  kRootMethodLabel = 1136,
  kQuickCalcRootBox = 1144,
  kQuickCalcPowerBox = 1145,
  kDigitLoopsNote = 1146,
};

class OptionsTab4 : public OptionsPage {
  Q_OBJECT

 public:
  OptionsTab4(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  void Store(ProgramOptions& options) const override;

  const MathematicsValues& Values() const { return values_; }

  void OnAltRootsClicked();
  void OnRootMethodChanged();
  void OnTaylorClicked();
  void OnQuickCalcClicked();

 private:
  MathematicsValues values_;
  QCheckBox* alternativeRoots_ = nullptr;
  QComboBox* rootMethod_ = nullptr;
  UpDownEdit* iterations_ = nullptr;
  QCheckBox* taylor_ = nullptr;
  UpDownEdit* taylorTerms_ = nullptr;
  QComboBox* integerOverflow_ = nullptr;
  QComboBox* doubleOverflow_ = nullptr;
  QCheckBox* quickDegree_ = nullptr;
  QCheckBox* quickCalc_ = nullptr;
  QCheckBox* quickCalcRoot_ = nullptr;
  QCheckBox* quickCalcPower_ = nullptr;
};

}  // namespace orbenta::options
