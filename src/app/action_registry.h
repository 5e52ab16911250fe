#pragma once

// The main window's commands: one QAction per command, shared by the menu, the toolbar, the
// shortcuts and the scripts page's variables menu. Enabling an action enables its menu item, its
// toolbar button and its shortcut at once. The areas of the program set the handlers of their
// commands; a command without a handler does nothing. A command's number (command_ids.h) names it
// in the tables that tie it to its language texts, and is its action's data().

#include <QAction>

#include <functional>
#include <initializer_list>
#include <map>

namespace orbenta::app {

class ActionRegistry {
 public:
  // Actions are made as children of `owner`.
  explicit ActionRegistry(QObject* owner) : owner_(owner) {}

  // The action of `command`, made on the first ask.
  QAction* Add(int command);
  // Registers an action made elsewhere (a page's own menu) as the one of `command`.
  void Adopt(int command, QAction* action);
  // The action of `command`; null when it has none.
  QAction* Action(int command) const;

  void SetHandler(int command, std::function<void()> handler);
  bool HasHandler(int command) const;
  void SetEnabled(int command, bool enabled);
  void SetEnabled(std::initializer_list<int> commands, bool enabled);

  // Whether a command may start now: not inside a wait of the GUI thread, except Stop, which
  // only asks.
  static bool MayStart(int command);

 private:
  void Connect(int command, QAction* action);
  void Run(int command);

  QObject* owner_;
  std::map<int, QAction*> actions_;
  std::map<int, std::function<void()>> handlers_;
};

}  // namespace orbenta::app
