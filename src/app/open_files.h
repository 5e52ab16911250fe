#pragma once

// The open scripts of the scripts page. Every open script has a tab in the tab strip (BSTTabs), an
// editor in the editor host (CMainTextDlg) and a file record in the open-files dialog
// (CListOpenFilesDlg), which keeps the three in step: tab i, editor i and file i belong to the same
// script, and they are only ever added and removed together.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

#include "app/script_file.h"

class QScrollArea;
class QToolButton;

namespace orbenta::editor {
class ExtEdit;
}

namespace orbenta::app {

// One tab of the strip: a shaded button in its colour, drawn flat and pressed while it is checked,
// lighter while the mouse is over it.
class ShadeTabButton : public QAbstractButton {
  Q_OBJECT

 public:
  // How much lighter (in each of red, green and blue) the tab is under the mouse.
  static constexpr int kHoverLightening = 30;

  ShadeTabButton(const QString& caption, int id, QWidget* parent);

  int Id() const { return id_; }
  void SetShadeColour(const QColor& colour);
  const QColor& ShadeColour() const { return colour_; }
  bool Hovered() const { return hovered_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int id_;
  QColor colour_;
  bool hovered_ = false;
};

// The tab strip: tab buttons side by side in tab order, the current one in the current colour.
class BSTTabs : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFirstTabId = 32980;
  static constexpr int kStripHeight = 30;
  static constexpr int kTabSpacing = 2;
  // A tab is as wide as its caption plus this, and as high as the caption plus kTabExtraHeight.
  static constexpr int kTabExtraWidth = 30;
  static constexpr int kTabExtraHeight = 10;
  static const QColor kCurrentTabColour;  // RGB(55, 55, 255)
  static const QColor kOtherTabColour;    // RGB(155, 155, 55)

  explicit BSTTabs(QWidget* parent = nullptr);

  // Appends a tab and makes it current (in the index; the owner shows it).
  void AddTab(const QString& caption);
  // Makes tab `index` current and recolours every tab; an index outside the tabs is ignored.
  void SelectTab(int index);
  // Places the tabs from the left, kTabSpacing apart, and sizes the strip to them.
  void RecalcLayout();
  // Removes the current tab; the tab before it becomes current (tab 0 stays current).
  void CloseCurrentTab();
  // A new caption; the tab takes the caption's width at the next RecalcLayout.
  void SetTabText(int index, const QString& caption);

  int GetCurrentTab() const { return currentTab_; }
  int PreviousTab() const { return previousTab_; }
  int GetTabCount() const { return static_cast<int>(buttons_.size()); }
  ShadeTabButton& TabButton(int index) const { return *buttons_.at(static_cast<size_t>(index)); }
  // The control number the next tab gets; numbers are never used twice.
  int NextTabId() const { return nextTabId_; }

 Q_SIGNALS:
  // The user pressed a tab, which is now the current tab of the strip.
  void tabPressed();

 private:
  QSize TabSize(const QString& caption) const;

  std::vector<ShadeTabButton*> buttons_;
  int currentTab_ = 0;
  int previousTab_ = 0;
  int nextTabId_ = kFirstTabId;
};

// The editor host: one script editor per tab, of which only the current one is shown, filling the
// host.
class CMainTextDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFirstEditorId = 1132;

  explicit CMainTextDlg(QWidget* parent = nullptr);

  // Appends an editor for the script language, with the library's function and colour names; the
  // current editor does not change.
  editor::ExtEdit& AddEditor();
  // Shows editor `index` and hides every other one (all, for an index outside the list).
  void ShowEditor(int index);
  // Editor `index` becomes current and takes the text; what is shown does not change.
  void SetEditorText(std::u16string_view text, int index);
  // Removes the current editor; the one before it (the first, when the first went) is shown.
  void CloseCurrentEditor();

  int EditorCount() const { return static_cast<int>(editors_.size()); }
  editor::ExtEdit* Editor(int index) const;
  int CurrentEditor() const { return currentEditor_; }
  int PreviousEditor() const { return previousEditor_; }
  // The control number of an editor; numbers are never used twice.
  int EditorId(int index) const;
  int NextEditorId() const { return nextEditorId_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    editor::ExtEdit* editor;
    int id;
  };
  std::vector<Entry> editors_;
  int currentEditor_ = 0;
  int previousEditor_ = 0;
  int nextEditorId_ = kFirstEditorId;
};

// The file behind a tab.
struct ScriptFileRecord {
  // The file's full path; empty for a script that was never saved, which Save sends through Save as.
  QString path;
  LineEnds lineEnds = LineEnds::kCrLf;
};

// The open-files dialog: the strip above the editor host, and the file record of every tab.
class CListOpenFilesDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CListOpenFilesDlg(QWidget* parent = nullptr);

  // Adds a tab named `name`, its editor holding `text` and the file record; the three become
  // current and the text counts as saved. Returns the new index.
  int AddFile(const QString& name, ScriptFileRecord file, std::u16string_view text);
  // Gives editor `index` a new text (which then counts as changed).
  void SetEditorText(std::u16string_view text, int index);
  // Shows tab `index` and its editor.
  void ShowTab(int index);
  // Shows the strip's current tab.
  int OnTabSelected();
  // Removes the current file, its tab and its editor; the text is gone.
  void CloseCurrentFile();

  int GetTabCount() const { return tabs_->GetTabCount(); }
  // The current tab's index; -1 while no tab is open.
  int CurrentIndex() const;
  editor::ExtEdit* Editor(int index) const { return host_->Editor(index); }
  editor::ExtEdit* CurrentEditor() const { return Editor(CurrentIndex()); }
  BSTTabs& Tabs() const { return *tabs_; }
  CMainTextDlg& EditorHost() const { return *host_; }

  const ScriptFileRecord& File(int index) const { return files_.at(static_cast<size_t>(index)).record; }
  // The name the tab shows, without the mark of unsaved changes.
  QString FileName(int index) const { return files_.at(static_cast<size_t>(index)).name; }
  // After the text of `index` was written to `path`: the path, the name and the saved text.
  void MarkSaved(int index, const QString& path);
  // True when the editor's text differs from the text last opened or saved.
  bool IsModified(int index) const;

  // The mark a tab's caption carries while its script has unsaved changes.
  static constexpr const char* kModifiedMark = " *";
  // The width of each of the strip's two arrows.
  static constexpr int kStripArrowWidth = 18;

  // Whether the current tab lies wholly in the strip's visible part, and whether the strip shows
  // its arrows.
  bool CurrentTabInSight() const;
  bool StripArrowsShown() const;
  // The arrows' steps, as their clicks make them.
  void ScrollStripLeft() { ScrollStrip(-1); }
  void ScrollStripRight() { ScrollStrip(1); }

 Q_SIGNALS:
  // A tab was added or removed.
  void filesChanged();
  // Another script is shown (or none is left).
  void currentChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct OpenFile {
    ScriptFileRecord record;
    QString name;
    std::u16string savedText;
    unsigned savedRevision = 0;
  };

  void UpdateCaption(int index);
  // Lays the tabs out, shows the strip's arrows while the tabs are wider than the dialog, and
  // scrolls the current tab into sight.
  void FitStrip();
  void ShowCurrentTab();
  void UpdateStripArrows();
  // One arrow's step: the next tab cut off on that side comes into sight whole.
  void ScrollStrip(int direction);
  int IndexOfEditor(const QObject* editor) const;

  QScrollArea* stripArea_ = nullptr;
  QToolButton* scrollLeft_ = nullptr;
  QToolButton* scrollRight_ = nullptr;
  BSTTabs* tabs_ = nullptr;
  CMainTextDlg* host_ = nullptr;
  std::vector<OpenFile> files_;
};

}  // namespace orbenta::app
