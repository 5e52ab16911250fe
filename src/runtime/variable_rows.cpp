/*
 * Passes each shown variable to whichever list is installed, or to a default that discards it. The
 * installed list is a shared pointer behind its own mutex, while VariableRowTable guards its rows
 * with another.
 */
#include "runtime/variable_rows.h"

namespace orbenta {
namespace {

// Headless without a list: the rows go nowhere.
class DroppedVariableRows : public VariableRows {
 public:
  int ShowRow(std::string_view, std::string_view) override { return 1; }
};

// Guards `installedRows`; held only to copy or swap the pointer, never while a row is shown.
std::mutex rowsMutex;
std::shared_ptr<VariableRows> installedRows;  // null: the default

std::shared_ptr<VariableRows> DefaultRows() {
  static const auto dropped = std::make_shared<DroppedVariableRows>();
  return dropped;
}

}  // namespace

int VariableRowTable::ShowRow(std::string_view name, std::string_view valueText) {
  std::lock_guard lock(mutex_);
  for (Row& row : rows_) {
    if (row.name == name) {
      // Changes the value in place, so the row keeps its index.
      row.value.assign(valueText);
      return 1;
    }
  }
  rows_.push_back(Row{std::string(name), std::string(valueText)});
  return 1;
}

int32_t VariableRowTable::FindVariableRow(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

std::vector<VariableRowTable::Row> VariableRowTable::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

void VariableRowTable::Clear() {
  std::lock_guard lock(mutex_);
  rows_.clear();
}

std::shared_ptr<VariableRows> InstallVariableRows(std::shared_ptr<VariableRows> rows) {
  std::lock_guard lock(rowsMutex);
  // After the swap the parameter holds the previous list, so it is handed to the caller and not
  // destroyed under the lock.
  installedRows.swap(rows);
  return rows;
}

int ShowVariableRow(std::string_view name, std::string_view valueText) {
  std::shared_ptr<VariableRows> rows;
  {
    std::lock_guard lock(rowsMutex);
    // This copy keeps the list alive if another thread installs a new one while the row is being
    // shown.
    rows = installedRows;
  }
  if (!rows) rows = DefaultRows();
  return rows->ShowRow(name, valueText);
}

}  // namespace orbenta
