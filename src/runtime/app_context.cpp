/*
 * Builds the process's one AppContext on first use and never destroys it, even at exit.
 */
#include "runtime/app_context.h"

#include "funclib/xfunclib.h"
#include "script/interp/script_library.h"

namespace orbenta {

AppContext::AppContext() = default;
AppContext::~AppContext() = default;

AppContext& App() {
  static AppContext* const context = new AppContext;
  return *context;
}

}  // namespace orbenta
