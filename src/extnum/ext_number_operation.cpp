/*
 * Reports error codes, settles which base a base code stands for, and supplies one shared
 * operation set, built on the first call of NumberOps.
 */
#include "extnum/ext_number_operation.h"

#include "extnum/calculation_errors.h"
#include "extnum/operation_context.h"

namespace orbenta {

int ExtNumberOperation::SetErrorCode(int32_t code) const {
  ReportErrorCode(code);
  return 0;
}

int32_t ExtNumberOperation::ResolveBaseCode(int32_t baseCode) const {
  const int32_t resolved = baseCode == kDigitCapacityLibrary ? RunningDigitCapacity() : baseCode;
  // Called only for its DigitBaseError; the base is dropped.
  DigitBase(resolved);  // refuses codes without a base
  return resolved;
}

const ExtNumberOperation& NumberOps() {
  static const ExtNumberOperation ops;
  return ops;
}

}  // namespace orbenta
