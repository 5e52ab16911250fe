#pragma once

// The tables of the main window's menu, shortcuts and toolbar, and the rules by which the language
// texts reach them. The main window builds its widgets from these tables.

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

#include "app/command_ids.h"

namespace orbenta::app {

// The popups of the menu bar, in order.
enum MenuPopup : int { kPopupFile = 0, kPopupEdit, kPopupView, kPopupService, kPopupHelp, kPopupCount };

// Position of the recent-files submenu inside the File popup.
constexpr int kRecentFilesPosition = 8;

enum class MenuEntryKind { Command, Separator, RecentFiles };

// One entry of a popup. `textIndex` is the entry's text in the language section "menu" "main";
// the template text is what it shows when the language has none.
struct MenuEntry {
  MenuPopup popup;
  MenuEntryKind kind;
  int command;
  const char16_t* templateText;
  int textIndex;
};

// Index in "menu" "main" of the recent-files submenu's placeholder item ("empty").
constexpr int kRecentPlaceholderTextIndex = 6;

std::span<const MenuEntry> MainMenuEntries();
// The popups' template captions.
std::span<const char16_t* const> PopupTemplateCaptions();

// One shortcut of the main window.
struct Accelerator {
  QKeySequence keys;
  int command;
};
std::span<const Accelerator> MainAccelerators();

// One item of the main toolbar: a button (command, tool-tip index, image index in the toolbar
// strip) or a separator (command 0).
struct ToolbarItem {
  int command;
  int tipIndex;
  int imageIndex;
};
std::span<const ToolbarItem> MainToolbarItems();

constexpr int kToolbarTipCount = 15;
constexpr int kToolbarImageSize = 16;

// The command of tool tip i: the toolbar's commands read in tip order; 0 for any other i.
int ToolbarCommandId(int i);

// The commands whose menu items carry the images of the menu-image strip, in image order.
std::span<const int> MenuImageCommands();

// The popup captions of menu text 0: split at every ";", empty pieces skipped, each piece with its
// escapes converted. Piece i is the caption of popup i; popups without a piece keep theirs.
QStringList PopupCaptions(std::u16string_view text0);

}  // namespace orbenta::app
