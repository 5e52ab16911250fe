#include "settings/app_context.h"

namespace orbenta {

AppContext::AppContext() = default;
AppContext::~AppContext() = default;

AppContext& App() {
  static AppContext* const context = new AppContext;
  return *context;
}

}  // namespace orbenta
