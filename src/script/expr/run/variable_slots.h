#pragma once

// The variables of compiled lists read and stored where their slots keep
// them (CompiledOperand::slot): while no table changed which names stand
// where since the slot was kept, the entry is taken at its place and
// position, without walking the lookup order or searching a table; else the
// lookup order is walked as every other lookup walks it (variable_lookup.cpp)
// and what it finds is kept. Inline: the machine programs read and store
// their variables here.

#include <cstddef>
#include <cstdint>

#include "runtime/function_ref.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_names.h"
#include "script/values/frame_owner.h"
#include "script/values/machine_number.h"
#include "script/values/variable_table.h"

namespace orbenta {

namespace expr_detail {

// Works on the entry at a position of a table: kAbsent where it holds
// another name.
using SlotAccess = FunctionRef<VariableTable::Access(VariableTable&, std::size_t)>;

// The access on the first table of the lookup order that holds the
// variable, and the slot keeps where it was found while the layout is
// `layout`.
VariableTable::Access LookUpAndKeepSlot(const EquationItem& expression, const CompiledOperand& variable,
                                        uint64_t layout, SlotAccess access);

// The function whose names a scope's slots are kept for.
[[gnu::always_inline]] inline const void* SlotFunction(const FunctionScope* scope) {
  return scope != nullptr ? scope->Function() : nullptr;
}

// The places of the scope's own tables in the lookup order
// (variable_lookup.cpp): a slot keeps them by place, the other tables as
// they are.
inline constexpr uint32_t kLocalsPlace = 1;
inline constexpr uint32_t kParamsPlace = 2;

// The table and position the slot keeps for the expression's scope; null
// where it keeps none.
[[gnu::always_inline]] inline VariableTable* SlotTable(const EquationItem& expression, const CompiledOperand& variable,
                                                       uint64_t layout, std::size_t& position) {
  FunctionScope* scope = expression.scope;
  return variable.slot.Find(layout, scope, position,
                            [scope](const void* function, uint32_t place, VariableTable* kept) -> VariableTable* {
                              if (scope == nullptr || scope->Function() != function) return nullptr;
                              if (place == kLocalsPlace) return &scope->locals;
                              if (place == kParamsPlace) return &scope->params;
                              return kept;
                            });
}

template <class AtPosition>
[[gnu::always_inline]] inline VariableTable::Access AccessSlot(const EquationItem& expression,
                                                               const CompiledOperand& variable,
                                                               AtPosition atPosition) {
  // Read before the slot and any lookup: a change after it is seen next time.
  const uint64_t layout = VariableTable::Layout();
  std::size_t position = 0;
  if (VariableTable* table = SlotTable(expression, variable, layout, position)) [[likely]] {
    const VariableTable::Access answer = atPosition(*table, position);
    if (answer != VariableTable::Access::kAbsent) [[likely]] return answer;
  }
  return LookUpAndKeepSlot(expression, variable, layout, atPosition);
}

inline constinit thread_local uint64_t tKeptWindows = 0;
inline constinit thread_local uint64_t tFrameWindows = 0;

// Notes whether the list's variables stand where their slots keep them for
// the expression's scope (KeptSlots), after a run of its program: a
// variable the run did not fetch is looked up and kept now.
void NoteKeptSlots(const EquationItem& expression, const CompiledList& list);

}  // namespace expr_detail

// Runs of compiled lists' programs on the thread that owns the tables,
// taking their variables where their slots keep them (KeptSlots) inside one
// window of the owner (OwnerStep) instead of one per access: opened where
// a list's slots hold for the expression's scope and no other thread
// looks. Only programs whose operands are literals and variables run in
// it, so nothing in the window waits or takes long; a variable whose
// number is not held beside its entry closes it, and the accesses after
// that take their own steps. The caller looked at the stop just before.
// The programs of consecutive steps of a body, and of a loop's passes
// between two turns of the throttle, run in one window: each run that ran
// leaves it open for the next, whose list's slots hold too; a list whose
// slots do not hold, a run that did not run, any other step and anything
// that may wait (a pause, the throttle, the stop's answer) close it first.
class KeptWindow {
 public:
  KeptWindow() = default;
  ~KeptWindow() { Close(); }
  KeptWindow(const KeptWindow&) = delete;
  KeptWindow& operator=(const KeptWindow&) = delete;

  // Opens the window, or keeps it open, where the list's slots hold, else
  // closes it; the state found (kUnknown: NoteKeptSlots after a run that
  // ran). While it is open, the slots of the last list it was opened for
  // hold.
  [[gnu::always_inline]] KeptSlots::State Open(const EquationItem& expression, const CompiledList& list) noexcept {
    if (list.keptSlots.Holds(expression.scope, VariableTable::Layout())) [[likely]] {
      // Open only on the owner's thread.
      if (open_) [[likely]] {
        ++expr_detail::tKeptWindows;
        return KeptSlots::State::kHold;
      }
      if (OwnsFrames()) [[likely]] {
        open_ = OwnerStep::Open(depth_);
        expr_detail::tKeptWindows += open_ ? 1 : 0;
        return KeptSlots::State::kHold;
      }
    }
    Close();
    if (list.keptSlots.Rests()) return KeptSlots::State::kNot;
    return Look(expression, list);
  }
  // Opens the window on the frame of the running depth of the expression's
  // function, whose locals and parameters are read by PeekFrame: where no
  // priority variable stands before them in the lookup order, on the
  // owner's thread. False, the window closed, elsewhere.
  // A window open already (for other programs' kept slots) serves as it is.
  [[gnu::always_inline]] bool OpenFrame(const EquationItem& expression) noexcept {
    const FunctionScope* scope = expression.scope;
    const ScriptNames* names = ScriptNamesInstance();
    if (scope == nullptr || names == nullptr || !names->priorityVariables.Empty() || !OwnsFrames()) [[unlikely]] {
      Close();
      return false;
    }
    // Only this thread changes the frame's locals, and not while the window is open.
    frameLocals_ = !scope->locals.Empty();
    if (!open_) open_ = OwnerStep::Open(depth_);
    expr_detail::tFrameWindows += open_ ? 1 : 0;
    return open_;
  }
  // The number held beside the entry of a local or a parameter in the
  // frame OpenFrame opened the window on, looked up in the order of every
  // lookup (the locals before the parameters); false, the window closed,
  // where the frame does not hold the name or its number is not held.
  [[gnu::always_inline]] bool PeekFrame(const EquationItem& expression, const CompiledOperand& variable,
                                        MachineNumber& number, int32_t& tokenPosition) noexcept {
    const FunctionScope& scope = *expression.scope;
    if (frameLocals_) [[unlikely]] {
      const std::size_t local = scope.locals.OwnedPositionOf(variable.id);
      if (local != VariableTable::kNoPosition) {
        if (scope.locals.OwnedHeldNumberAt(local, number, tokenPosition)) return true;
        Close();
        return false;
      }
    }
    const std::size_t position = scope.params.OwnedPositionOf(variable.id);
    if (position != VariableTable::kNoPosition && scope.params.OwnedHeldNumberAt(position, number, tokenPosition))
        [[likely]] {
      return true;
    }
    Close();
    return false;
  }
  // The runs on this thread that took their variables in a window: the
  // tests count them.
  static uint64_t Opened() noexcept { return expr_detail::tKeptWindows; }
  // The windows on frames (OpenFrame) opened or taken on this thread: the tests count them.
  static uint64_t FramesOpened() noexcept { return expr_detail::tFrameWindows; }
  [[gnu::always_inline]] bool IsOpen() const noexcept { return open_; }
  [[gnu::always_inline]] void Close() noexcept {
    if (open_) {
      OwnerStep::Close(depth_);
      open_ = false;
    }
  }

  // PeekHeldSlotNumber, StorePendingSlotNumber and StepPendingSlotNumber
  // inside the open window; false, the window closed, where those are to be
  // asked.
  [[gnu::always_inline]] bool PeekHeld(const CompiledOperand& variable, MachineNumber& number,
                                       int32_t& tokenPosition) noexcept {
    if (variable.slot.Table()->OwnedHeldNumberAt(variable.slot.Position(), number, tokenPosition)) [[likely]] {
      return true;
    }
    Close();
    return false;
  }
  [[gnu::always_inline]] bool StorePending(const CompiledOperand& variable, const MachineNumber& number,
                                           int32_t tokenPosition) noexcept {
    if (variable.slot.Table()->OwnedStorePendingAt(variable.slot.Position(), number, tokenPosition)) [[likely]] {
      return true;
    }
    Close();
    return false;
  }
  [[gnu::always_inline]] bool StepPending(const CompiledOperand& variable, int32_t step, MachineNumber& number,
                                          int32_t& tokenPosition) noexcept {
    if (variable.slot.Table()->OwnedStepPendingAt(variable.slot.Position(), step, number, tokenPosition)) [[likely]] {
      return true;
    }
    Close();
    return false;
  }

 private:
  // Open's answer where the list does not hold: only the owner notes.
  [[gnu::noinline]] static KeptSlots::State Look(const EquationItem& expression, const CompiledList& list) noexcept {
    if (!OwnsFrames()) return KeptSlots::State::kNot;
    return list.keptSlots.Look(expression.scope, VariableTable::Layout());
  }

  uint32_t depth_ = 0;
  bool open_ = false;
  bool frameLocals_ = false;  // the frame OpenFrame opened the window on holds locals
};

// A local's or a parameter's number read from the frame of the running
// depth of the expression's function, in a window of its own
// (KeptWindow::OpenFrame, PeekFrame): false, with nothing read, where it is
// to be asked another way.
[[gnu::always_inline]] inline bool PeekFrameVariable(const EquationItem& expression, const CompiledOperand& variable,
                                                     MachineNumber& number, int32_t& tokenPosition) {
  KeptWindow window;
  return window.OpenFrame(expression) && window.PeekFrame(expression, variable, number, tokenPosition);
}

// PeekVariableNumber, StoreVariableNumber and StepVariableNumber
// (operator_application.h) of a compiled variable operand.
[[gnu::always_inline]] inline VariableTable::Access PeekSlotNumber(const EquationItem& expression, const CompiledOperand& variable,
                                            VariableTable::NumberEntry& out) {
  return expr_detail::AccessSlot(expression, variable, [&](VariableTable& table, std::size_t position) {
    return table.PeekNumberAt(position, variable.id, *variable.name, out);
  });
}

// PeekSlotNumber's answer where the slot keeps the variable and its number
// is held beside its entry: true with the number, which carries the
// variable's name; false where PeekSlotNumber is to be asked.
[[gnu::always_inline]] inline bool PeekHeldSlotNumber(const EquationItem& expression, const CompiledOperand& variable,
                                                      MachineNumber& number, int32_t& tokenPosition) {
  std::size_t position = 0;
  const VariableTable* table = expr_detail::SlotTable(expression, variable, VariableTable::Layout(), position);
  return table != nullptr && table->HeldNumberAt(position, variable.id, number, tokenPosition);
}

// StoreSlotNumber and StepSlotNumber (`number` the stepped copy) where the
// slot keeps the variable and its entry waits for its number already: false
// where they are to be asked.
[[gnu::always_inline]] inline bool StorePendingSlotNumber(EquationItem& expression, const CompiledOperand& variable,
                                                          const MachineNumber& number, int32_t tokenPosition) {
  std::size_t position = 0;
  VariableTable* table = expr_detail::SlotTable(expression, variable, VariableTable::Layout(), position);
  return table != nullptr && table->StorePendingNumberAt(position, variable.id, number, tokenPosition);
}

[[gnu::always_inline]] inline bool StepPendingSlotNumber(EquationItem& expression, const CompiledOperand& variable,
                                                         int32_t step, MachineNumber& number, int32_t& tokenPosition) {
  std::size_t position = 0;
  VariableTable* table = expr_detail::SlotTable(expression, variable, VariableTable::Layout(), position);
  return table != nullptr && table->StepPendingNumberAt(position, variable.id, step, number, tokenPosition);
}

[[gnu::always_inline]] inline VariableTable::Access StoreSlotNumber(EquationItem& expression, const CompiledOperand& variable,
                                             const MachineNumber& number, int32_t tokenPosition,
                                             VariableTable::StoreMode mode) {
  return expr_detail::AccessSlot(expression, variable, [&](VariableTable& table, std::size_t position) {
    return table.StoreNumberAt(position, variable.id, *variable.name, number, tokenPosition, mode);
  });
}

[[gnu::always_inline]] inline VariableTable::Access StepSlotNumber(EquationItem& expression, const CompiledOperand& variable, int32_t step,
                                            VariableTable::NumberEntry& out) {
  return expr_detail::AccessSlot(expression, variable, [&](VariableTable& table, std::size_t position) {
    return table.StepNumberAt(position, variable.id, *variable.name, step, out);
  });
}

}  // namespace orbenta
