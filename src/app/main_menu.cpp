/*
 * Holds the main window's menu, shortcuts, toolbar and menu pictures as constant tables and hands
 * them out as spans. The command number is what links the tables: the same kCmd value marks an
 * action's menu row, its key, its button and its picture, so a new command may need a row in
 * several of them. The built-in captions are templates; PopupCaptions cuts the popup titles of a
 * language out of a single text.
 */
#include "app/main_menu.h"

#include <array>

#include "settings/lang_window.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

using K = MenuEntryKind;

// Rows of one popup stand together, in the order of the popups. The last number belongs to the
// entry and not to its position: kCmdSaveAll has 30 between 4 and 31, so a row that moves must
// take its number along. The key after the tab is only part of the caption; AcceleratorTable lists
// the keys themselves, and a changed shortcut needs both places. Separators and the recent files
// row carry command 0.
constexpr MenuEntry kMenu[] = {
    {kPopupFile, K::Command, kCmdNew, u"Новый\tCtrl+N", 1},
    {kPopupFile, K::Command, kCmdOpen, u"Открыть\tCtrl+O", 2},
    {kPopupFile, K::Command, kCmdSave, u"Сохранить\tCtrl+S", 3},
    {kPopupFile, K::Command, kCmdSaveAs, u"Сохранить как...", 4},
    {kPopupFile, K::Command, kCmdSaveAll, u"Сохранить все", 30},
    {kPopupFile, K::Command, kCmdClose, u"Закрыть", 31},
    {kPopupFile, K::Command, kCmdCloseAll, u"Закрыть все", 32},
    {kPopupFile, K::Separator, 0, nullptr, -1},
    {kPopupFile, K::RecentFiles, 0, u"Используемые файлы", 5},
    {kPopupFile, K::Separator, 0, nullptr, -1},
    {kPopupFile, K::Command, kCmdPrint, u"Печать\tCtrl + P", 26},
    {kPopupFile, K::Separator, 0, nullptr, -1},
    {kPopupFile, K::Command, kCmdExit, u"Выход", 7},
    {kPopupEdit, K::Command, kCmdUndo, u"Отменить\tCtrl+Z", 8},
    {kPopupEdit, K::Command, kCmdRedo, u"Повторить\tCtrl+Y", 9},
    {kPopupEdit, K::Separator, 0, nullptr, -1},
    {kPopupEdit, K::Command, kCmdCut, u"Вырезать\tCtrl+X", 10},
    {kPopupEdit, K::Command, kCmdCopy, u"Копировать\tCtrl+C", 11},
    {kPopupEdit, K::Command, kCmdPaste, u"Вставить\tCtrl+V", 12},
    {kPopupEdit, K::Separator, 0, nullptr, -1},
    {kPopupEdit, K::Command, kCmdFind, u"Найти\tCtrl+F", 13},
    {kPopupEdit, K::Command, kCmdReplace, u"Заменить\tCtrl+H", 14},
    {kPopupView, K::Command, kCmdFont, u"Шрифт\tCtrl+I", 15},
    {kPopupView, K::Command, kCmdGraphScale, u"Изменить масштаб графика", 27},
    {kPopupService, K::Command, kCmdRun, u"Запустить выполнение\tF5", 16},
    {kPopupService, K::Command, kCmdPause, u"Приостановить выполнение", 24},
    {kPopupService, K::Command, kCmdStop, u"Остановить выполнение\tF6", 17},
    {kPopupService, K::Separator, 0, nullptr, -1},
    {kPopupService, K::Command, kCmdSettings, u"Настройки\tCtrl+T", 18},
    {kPopupService, K::Command, kCmdCalculator, u"Калькулятор", 25},
    {kPopupService, K::Command, kCmdGraphConstructor, u"Конструктор графиков", 19},
    {kPopupService, K::Separator, 0, nullptr, -1},
    {kPopupService, K::Command, kCmdLanguages, u"Languages", 20},
    {kPopupHelp, K::Command, kCmdHelp, u"Вызов Справки", 21},
    {kPopupHelp, K::Command, kCmdNews, u"Что нового...", 28},
    {kPopupHelp, K::Command, kCmdAbout, u"О программе...\tCtrl+F1", 22},
};

// Same order as the popups in kMenu. The array size catches a caption too many at compile time,
// but one too few would leave a null pointer at the end.
constexpr std::array<const char16_t*, kPopupCount> kPopupCaptions = {u"Файл", u"Правка", u"Вид", u"Сервис",
                                                                     u"Помощь"};

// The table is a static local: it is built at the first call, not during program start, and lives
// on afterwards, so the span made from it stays valid.
const Accelerator* AcceleratorTable(size_t& count) {
  static const Accelerator table[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_N), kCmdNew},       {QKeySequence(Qt::CTRL | Qt::Key_Z), kCmdUndo},
      {QKeySequence(Qt::CTRL | Qt::Key_O), kCmdOpen},      {QKeySequence(Qt::CTRL | Qt::Key_Y), kCmdRedo},
      {QKeySequence(Qt::CTRL | Qt::Key_S), kCmdSave},      {QKeySequence(Qt::CTRL | Qt::Key_X), kCmdCut},
      {QKeySequence(Qt::CTRL | Qt::Key_P), kCmdPrint},     {QKeySequence(Qt::CTRL | Qt::Key_C), kCmdCopy},
      {QKeySequence(Qt::ALT | Qt::Key_F4), kCmdExit},      {QKeySequence(Qt::CTRL | Qt::Key_V), kCmdPaste},
      {QKeySequence(Qt::CTRL | Qt::Key_F), kCmdFind},      {QKeySequence(Qt::CTRL | Qt::Key_H), kCmdReplace},
      {QKeySequence(Qt::CTRL | Qt::Key_I), kCmdFont},      {QKeySequence(Qt::Key_F5), kCmdRun},
      {QKeySequence(Qt::CTRL | Qt::Key_T), kCmdSettings},  {QKeySequence(Qt::Key_F6), kCmdStop},
      {QKeySequence(Qt::CTRL | Qt::Key_L), kCmdLanguages}, {QKeySequence(Qt::Key_F1), kCmdHelp},
  };
  count = std::size(table);
  return table;
}

// Rows with command 0 stand between groups of buttons and have -1 for both numbers. The numbering
// runs on across them: kCmdUndo, after the first such row, has 3 and not 4.
constexpr ToolbarItem kToolbar[] = {
    {kCmdNew, 0, 0},             {kCmdOpen, 1, 1},         {kCmdSave, 2, 2},  {0, -1, -1},
    {kCmdUndo, 3, 3},            {kCmdRedo, 4, 4},         {0, -1, -1},              {kCmdCut, 5, 5},
    {kCmdCopy, 6, 6},            {kCmdPaste, 7, 7},        {kCmdDelete, 8, 8},       {0, -1, -1},
    {kCmdRun, 9, 9},             {kCmdPause, 10, 10},      {kCmdStop, 11, 11},       {0, -1, -1},
    {kCmdFind, 12, 12},          {kCmdReplace, 13, 13},    {0, -1, -1},              {kCmdSettings, 14, 14},
};

// Picture 12 of the strip belongs to no menu item.
constexpr int kMenuImages[] = {kCmdNew,   kCmdOpen, kCmdSave,  kCmdUndo, kCmdRedo,    kCmdCut,     kCmdCopy, kCmdPaste,
                               kCmdDelete, kCmdRun, kCmdPause, kCmdStop, kCmdNone, kCmdReplace, kCmdSettings};

}  // namespace

std::span<const MenuEntry> MainMenuEntries() { return kMenu; }

std::span<const char16_t* const> PopupTemplateCaptions() { return kPopupCaptions; }

std::span<const Accelerator> MainAccelerators() {
  size_t count = 0;
  const Accelerator* table = AcceleratorTable(count);
  // The array's length is lost in the returned pointer, which is why the count comes back
  // separately.
  return {table, count};
}

std::span<const ToolbarItem> MainToolbarItems() { return kToolbar; }

int ToolbarCommandId(int i) {
  for (const ToolbarItem& item : kToolbar) {
    // The command test keeps the group gaps out, so -1 finds nothing and gives 0 like any other
    // unknown index; 12 gives kCmdFind.
    if (item.command != 0 && item.tipIndex == i) return item.command;
  }
  return 0;
}

// The position in the list is the picture's number, as with kCmdReplace at 13, so an entry may not
// be removed without a placeholder.
std::span<const int> MenuImageCommands() { return kMenuImages; }

// Splits at semicolons and drops empty pieces: "File;;Edit" gives two captions. After a dropped
// piece the later captions move up, so an index in the result need not be the piece's number in
// the text.
QStringList PopupCaptions(std::u16string_view text0) {
  QStringList captions;
  size_t start = 0;
  // When start equals the size, after a closing semicolon or for an empty text, the round finds an
  // empty piece and adds nothing.
  while (start <= text0.size()) {
    size_t end = text0.find(u';', start);
    if (end == std::u16string_view::npos) end = text0.size();
    // Escapes are converted after the split, so a character they produce cannot act as a
    // separator.
    if (end > start) captions.append(ui::ToQString(LangWindow::ConvertEscapes(text0.substr(start, end - start))));
    start = end + 1;
  }
  return captions;
}

}  // namespace orbenta::app
