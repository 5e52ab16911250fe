/*
 * Forwards the library's frame calls to stackStore, which applies them to the calling thread's raw
 * stack; text is accepted only for kFrameStageText.
 */
#include "funclib/operation_frame.h"

namespace orbenta {

void XFuncLib::PushStackFrame(int32_t op) { stackStore.PushRaw(op); }

void XFuncLib::PopStackFrame() { stackStore.PopRaw(); }

void XFuncLib::SetStackFrameField(int32_t kind, int32_t value) { stackStore.SetRawField(kind, value); }

void XFuncLib::SetStackFrameField(int32_t kind, const char* text) {
  if (kind == kFrameStageText) stackStore.SetRawText(text);
}

}  // namespace orbenta
