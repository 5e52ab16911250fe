#pragma once

// The variables list as the engine's show-variable built-in fills it: each row is carried to the
// GUI thread by a queued call and shown in the scripts page's variables list. The calling thread
// (the script thread) never waits for the GUI.

#include <QPointer>

#include <mutex>
#include <string_view>

#include "runtime/variable_rows.h"

namespace orbenta::app {

class CMainTab1;

class QtVariableRows : public VariableRows {
 public:
  // The page the rows go to; null drops them (before the window, after it has gone).
  void SetPage(CMainTab1* page);

  int ShowRow(std::string_view name, std::string_view valueText) override;

 private:
  std::mutex pageMutex_;  // guards page_
  QPointer<CMainTab1> page_;
};

}  // namespace orbenta::app
