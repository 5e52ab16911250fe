/*
 * Ties command numbers to actions and handlers in two separate maps, so either may be set first. A
 * triggered action carries its number into Run, which looks up the handler at that moment and
 * calls it unless the GUI thread is waiting.
 */
#include "app/action_registry.h"

#include <utility>

#include "app/command_ids.h"
#include "ui/event_wait.h"

namespace orbenta::app {

QAction* ActionRegistry::Add(int command) {
  // A second call returns the same action and so makes no second connection.
  if (QAction* action = Action(command)) return action;
  auto* action = new QAction(owner_);
  Connect(command, action);
  return action;
}

void ActionRegistry::Adopt(int command, QAction* action) { Connect(command, action); }

void ActionRegistry::Connect(int command, QAction* action) {
  action->setData(command);
  actions_[command] = action;
  // The lambda holds this registry by pointer, so the registry has to live as long as its actions
  // can be triggered; the connection itself ends with owner_.
  QObject::connect(action, &QAction::triggered, owner_, [this, command] { Run(command); });
}

QAction* ActionRegistry::Action(int command) const {
  const auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

void ActionRegistry::SetHandler(int command, std::function<void()> handler) {
  handlers_[command] = std::move(handler);
}

bool ActionRegistry::HasHandler(int command) const { return handlers_.count(command) != 0; }

void ActionRegistry::SetEnabled(int command, bool enabled) {
  // A command without an action is passed over.
  if (QAction* action = Action(command)) action->setEnabled(enabled);
}

void ActionRegistry::SetEnabled(std::initializer_list<int> commands, bool enabled) {
  for (const int command : commands) SetEnabled(command, enabled);
}

bool ActionRegistry::MayStart(int command) {
  // Inside a wait (a run's or the calculator's end) no command starts work; Stop only asks.
  return !ui::GuiWaiting() || command == kCmdStop;
}

void ActionRegistry::Run(int command) {
  if (!MayStart(command)) return;
  const auto found = handlers_.find(command);
  // An empty function counts as no handler; calling it would throw.
  if (found == handlers_.end() || !found->second) return;
  // A copy: the handler may replace itself.
  const std::function<void()> handler = found->second;
  handler();
}

}  // namespace orbenta::app
