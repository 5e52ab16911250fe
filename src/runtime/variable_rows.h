#pragma once

// The variables list of the scripts page: rows of a name and a value text,
// filled by the show-variable built-in. The engine never draws the list; the
// desktop program installs a VariableRows that delivers each row to its GUI
// thread, orbenta-run and tests install a VariableRowTable, and without any
// the rows are dropped.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

class VariableRows {
 public:
  virtual ~VariableRows() = default;
  // Sets the value text of the row whose name equals `name`, appending a row
  // of that name when there is none. Both texts are ANSI and are copied.
  // May be called from any thread. Answers 1.
  virtual int ShowRow(std::string_view name, std::string_view valueText) = 0;
};

// The list itself, kept in memory: rows in the order they first appeared.
class VariableRowTable : public VariableRows {
 public:
  struct Row {
    std::string name;
    std::string value;
  };

  int ShowRow(std::string_view name, std::string_view valueText) override;

  // The index of the first row of that name; -1 when there is none.
  int32_t FindVariableRow(std::string_view name) const;
  // A copy of the rows.
  std::vector<Row> Rows() const;
  void Clear();

 private:
  mutable std::mutex mutex_;  // guards rows_
  std::vector<Row> rows_;
};

// Installs the list that ShowVariableRow fills and returns the previous one;
// null installs the default, which keeps nothing.
std::shared_ptr<VariableRows> InstallVariableRows(std::shared_ptr<VariableRows> rows);

// Shows one row in the installed list; the list's answer (1).
int ShowVariableRow(std::string_view name, std::string_view valueText);

// Installs a list for the life of the object and restores the previous one.
class ScopedVariableRows {
 public:
  explicit ScopedVariableRows(std::shared_ptr<VariableRows> rows) : previous_(InstallVariableRows(std::move(rows))) {}
  ~ScopedVariableRows() { InstallVariableRows(std::move(previous_)); }
  ScopedVariableRows(const ScopedVariableRows&) = delete;
  ScopedVariableRows& operator=(const ScopedVariableRows&) = delete;

 private:
  std::shared_ptr<VariableRows> previous_;
};

}  // namespace orbenta
