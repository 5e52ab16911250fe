#include "extnum/ext_number_operation.h"

#include "funclib/xfunclib.h"
#include "script/interp/script_error_reporter.h"

namespace orbenta {

int ExtNumberOperation::SetErrorCode(int32_t code) const {
  ApplicationErrorReporter().SetErrorCode(code);
  return 0;
}

int32_t ExtNumberOperation::ResolveBaseCode(int32_t baseCode) const {
  const int32_t resolved = baseCode == kDigitCapacityLibrary ? FuncLib().DigitCapacity.load() : baseCode;
  DigitBase(resolved);  // refuses codes without a base
  return resolved;
}

}  // namespace orbenta
