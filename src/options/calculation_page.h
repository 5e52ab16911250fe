#pragma once

// OptionsTab5, the Calculations and graphics page: how graphs are drawn and how finely they are
// sampled, quotes around showvar's values, the script thread's stack size, the largest amount of
// memory the program takes and whether it may use more.

#include "options/options_page.h"

class QComboBox;
class QLineEdit;

namespace orbenta::options {

enum CalculationControl : int {
  kDrawModeLabel = 1054,
  kDrawModeList = 1055,
  kSaveCoordinatesBox = 1043,
  kDensityLabel = 1097,
  kDensityEdit = 1098,
  kShowvarQuoteBox = 1118,
  kStackSizeLabel = 1121,
  kStackSizeList = 1120,
  kGraphAsExtremeBox = 1123,
  kMemorySizeLabel = 1122,
  kMemorySizeList = 1124,
  kUseMoreMemoryBox = 1134,
  kUseMoreVirtualMemoryBox = 1148,
};

class OptionsTab5 : public OptionsPage {
  Q_OBJECT

 public:
  OptionsTab5(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  // Everything but the graph spacing (StoreDensity).
  void Store(ProgramOptions& options) const override;
  // Whether the spacing text is a number above 0; when it is not, the page says so and puts the
  // cursor into the edit.
  bool CheckDensity();
  void StoreDensity(ProgramOptions& options) const;

  const CalculationValues& Values() const { return values_; }

  void OnStackSizeChange(int index);
  void OnMemorySizeChange(int index);
  void OnUseMoreMemory();

 private:
  CalculationValues values_;
  int32_t acceptedStack_ = 0;   // the last accepted index of each size list
  int32_t acceptedMemory_ = 0;
  QComboBox* drawMode_ = nullptr;
  QCheckBox* saveCoordinates_ = nullptr;
  QLineEdit* density_ = nullptr;
  QCheckBox* showvarQuote_ = nullptr;
  QComboBox* stackSize_ = nullptr;
  QCheckBox* graphAsExtreme_ = nullptr;
  QComboBox* memorySize_ = nullptr;
  QCheckBox* useMoreMemory_ = nullptr;
  QCheckBox* useMoreVirtualMemory_ = nullptr;
};

}  // namespace orbenta::options
