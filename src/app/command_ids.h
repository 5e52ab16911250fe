#pragma once

// The main window's command numbers: each names one action of the window's action registry (its
// data()) in the tables that tie menu items, toolbar buttons and shortcuts to their language texts.

namespace orbenta::app {

enum CommandId : int {
  kCmdNone = 0,
  // File
  kCmdNew = 32820,
  kCmdOpen = 32814,
  kCmdSave = 32780,
  kCmdSaveAs = 32824,
  kCmdSaveAll = 32885,
  kCmdClose = 32886,
  kCmdCloseAll = 32887,
  kCmdRecentFirst = 33838,  // recent file i is kCmdRecentFirst + i
  kCmdRecentLast = 33958,
  kCmdPrint = 32870,
  kCmdExit = 32822,
  // Edit
  kCmdUndo = 32790,
  kCmdRedo = 32791,
  kCmdCut = 32792,
  kCmdCopy = 32793,
  kCmdPaste = 32794,
  kCmdDelete = 32795,  // toolbar only
  kCmdFind = 32874,
  kCmdReplace = 32802,
  // View
  kCmdFont = 32821,
  kCmdGraphScale = 32869,
  // Service
  kCmdRun = 32796,
  kCmdPause = 32827,
  kCmdStop = 32797,
  kCmdSettings = 32812,
  kCmdCalculator = 32817,
  kCmdGraphConstructor = 32826,
  kCmdLanguages = 32825,
  // Help
  kCmdHelp = 32785,
  kCmdNews = 32876,
  kCmdAbout = 32815,
  // The variables list's menu.
  kCmdCopyVariableName = 32894,
  kCmdCopyVariableValue = 32895,
  kCmdCopyVariableBlock = 32896,
};

constexpr int kRecentFileCommands = kCmdRecentLast - kCmdRecentFirst + 1;

}  // namespace orbenta::app
