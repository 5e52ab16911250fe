#pragma once

// What the scripts page's call-stack and threads views show of the library's operation stacks:
// the rows of the program's threads, the names of the operations, the progress of a frame, and
// the copies taken from the stack store.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "funclib/operation_stack.h"

namespace orbenta::app {

// Texts of the "window" "main" section for the thread rows.
inline constexpr unsigned kMainThreadText = 37;
inline constexpr unsigned kStackMonitorText = 38;
inline constexpr unsigned kPlottingThreadText = 36;
inline constexpr unsigned kScriptThreadText = 39;
inline constexpr unsigned kWorkerPrefixText = 33;
// The call-stack view's "done" column for an operation whose steps are not counted ("%1" the
// seconds it has been at work).
inline constexpr unsigned kStackWorkingText = 60;
// The same while the run is paused ("%1" the seconds it worked before).
inline constexpr unsigned kStackPausedText = 65;

// One row of the threads list and of the call-stack view's thread selector: the thread slot it
// stands for and its name (a text, followed by the worker's number for a worker).
struct ThreadRow {
  int32_t slot = 0;
  unsigned textIndex = 0;
  int32_t worker = -1;  // -1 for the fixed threads
};

// The rows, slot by slot: the main window, the stack monitor, the plotting thread, the script
// thread, then one row per calculation worker.
std::vector<ThreadRow> ThreadRows(int32_t workerCount);

// The text index of an operation's name; 0 for an operation without a name.
unsigned OperationTextIndex(int32_t operation);

// progress / total as a whole percentage, cut (computed in single precision), followed by "%".
QString ProgressPercentText(int32_t progress, int32_t total);

// The thread registered in a slot of the general lock; 0 when the slot is free or does not exist.
uint32_t ThreadInSlot(int32_t slot);

// A copy of the operation frames of the thread in `slot`, bottom first, taken under the general
// lock; none when the lock is held by another thread at the moment (the caller never waits). A
// free slot or a thread without frames gives no frames.
std::optional<std::vector<StackFrame>> CopySlotFrames(const ThreadStackStore& store, int32_t slot);

// The current operation of the thread of each slot, or -1 for a thread that runs none, taken under
// the general lock; none when the lock is held by another thread at the moment.
std::optional<std::vector<int32_t>> CurrentSlotOperations(const ThreadStackStore& store,
                                                          const std::vector<int32_t>& slots);

}  // namespace orbenta::app
