#pragma once

// OptionsTab7, the Threads page: whether long operations are spread over calculation threads, the
// largest number of threads, and four groups (power, root, logarithm, functions), each with its
// switch, thread count, stack size per thread and, for the first three, its method. The library
// takes these settings when it starts, so they need a restart.

#include <array>

#include "options/options_page.h"

class QComboBox;
class QGroupBox;

namespace orbenta::options {

enum ThreadsControl : int {
  kUseThreadsBox = 1043,
  kRestartLabel = 1143,
  kAllThreadsLabel = 1133,
  kAllThreadsEdit = 1134,
  kAllThreadsSpin = 1135,
  kPowerThreadsBox = 1118,
  kRootThreadsBox = 1119,
  kLogarithmThreadsBox = 1144,
  kFunctionThreadsBox = 1120,
};

// The controls of one thread group.
struct ThreadGroupControls {
  int box;
  int frame;
  int countLabel;
  int countEdit;
  int countSpin;
  int methodLabel;  // 0: the group has no method
  int methodList;
  int stackLabel;
  int stackList;
};

inline constexpr std::array<ThreadGroupControls, 4> kThreadGroupControls = {{
    {1118, 1139, 1128, 1146, 1132, 1137, 1122, 1141, 1123},
    {1119, 1033, 1129, 1140, 1069, 1151, 1131, 1124, 1125},
    {1144, 1039, 1130, 1142, 1070, 1152, 1150, 1126, 1127},
    {1120, 1147, 1148, 1145, 1071, 0, 0, 1149, 1138},
}};

class OptionsTab7 : public OptionsPage {
  Q_OBJECT

 public:
  OptionsTab7(const OptionsEnvironment& environment, QWidget* parent);

  void OnInitDialog() override;
  void Load(const ProgramOptions& options) override;
  void Store(ProgramOptions& options) const override;

  const ThreadsValues& Values() const { return values_; }

  void OnUseThreads();
  // A group's switch clicked (group 0 power, 1 root, 2 logarithm, 3 functions).
  void OnGroupThreads(int group);
  void OnStackSizeChange(int group, int index);
  uint64_t GetThreadProduct() const;

 private:
  // The switch's box is ticked on a machine with a single core: the warning, and the box is
  // cleared again. True when refused.
  bool RefusedOnSingleCore(QCheckBox& box);
  // The group's controls follow the master switch and the group's own.
  void EnableGroup(int group);

  ThreadsValues values_;
  bool pageReady_ = false;
  std::array<int32_t, 4> acceptedStack_{};  // the last accepted index of each stack list
  QCheckBox* useThreads_ = nullptr;
  UpDownEdit* allThreads_ = nullptr;
  std::array<QCheckBox*, 4> groupBoxes_{};
  std::array<UpDownEdit*, 4> counts_{};
  std::array<QComboBox*, 4> methods_{};
  std::array<QComboBox*, 4> stacks_{};
};

}  // namespace orbenta::options
