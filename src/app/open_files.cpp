#include "app/open_files.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/model/syntax_colouring.h"
#include "editor/widget/ext_edit.h"
#include "funclib/library_tables.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

QColor Lightened(const QColor& colour, int amount) {
  return QColor(std::min(colour.red() + amount, 255), std::min(colour.green() + amount, 255),
                std::min(colour.blue() + amount, 255));
}

// Captions are drawn white on dark tabs and black on light ones.
QColor CaptionColour(const QColor& background) {
  const int luminance = (background.red() * 299 + background.green() * 587 + background.blue() * 114) / 1000;
  return luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

// ---- ShadeTabButton

ShadeTabButton::ShadeTabButton(const QString& caption, int id, QWidget* parent)
    : QAbstractButton(parent), id_(id), colour_(BSTTabs::kOtherTabColour) {
  setText(caption);
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void ShadeTabButton::SetShadeColour(const QColor& colour) {
  if (colour_ == colour) return;
  colour_ = colour;
  update();
}

QSize ShadeTabButton::sizeHint() const { return size(); }

void ShadeTabButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ShadeTabButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void ShadeTabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  const QColor base = hovered_ ? Lightened(colour_, kHoverLightening) : colour_;
  QLinearGradient shade(area.topLeft(), area.bottomLeft());
  shade.setColorAt(0.0, Lightened(base, 70));
  shade.setColorAt(0.5, base);
  shade.setColorAt(1.0, base.darker(130));
  painter.fillRect(area, shade);
  if (isChecked()) {
    // The current tab lies flat and pressed in.
    painter.setPen(base.darker(200));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
  } else {
    painter.setPen(Lightened(base, 90));
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.setPen(base.darker(180));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
  }
  painter.setPen(CaptionColour(base));
  painter.drawText(area.adjusted(isChecked() ? 1 : 0, isChecked() ? 1 : 0, 0, 0), Qt::AlignCenter, text());
}

// ---- BSTTabs

const QColor BSTTabs::kCurrentTabColour(55, 55, 255);
const QColor BSTTabs::kOtherTabColour(155, 155, 55);

BSTTabs::BSTTabs(QWidget* parent) : QWidget(parent) { resize(0, kStripHeight); }

QSize BSTTabs::TabSize(const QString& caption) const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(caption) + kTabExtraWidth, metrics.height() + kTabExtraHeight);
}

void BSTTabs::AddTab(const QString& caption) {
  auto* button = new ShadeTabButton(caption, nextTabId_++, this);
  button->resize(TabSize(caption));
  for (ShadeTabButton* other : buttons_) other->SetShadeColour(kOtherTabColour);
  button->SetShadeColour(kCurrentTabColour);
  connect(button, &QAbstractButton::pressed, this, [this, button] {
    const auto found = std::find(buttons_.begin(), buttons_.end(), button);
    if (found == buttons_.end()) return;
    currentTab_ = static_cast<int>(found - buttons_.begin());
    Q_EMIT tabPressed();
  });
  // A click toggles a check box; the strip alone decides which tab is checked.
  connect(button, &QAbstractButton::clicked, this, [this] { SelectTab(currentTab_); });
  button->show();
  buttons_.push_back(button);
  previousTab_ = currentTab_;
  currentTab_ = GetTabCount() - 1;
}

void BSTTabs::SelectTab(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  previousTab_ = currentTab_;
  currentTab_ = index;
  for (int k = 0; k < GetTabCount(); ++k) {
    ShadeTabButton& button = TabButton(k);
    button.setChecked(k == index);
    button.SetShadeColour(k == index ? kCurrentTabColour : kOtherTabColour);
  }
}

void BSTTabs::RecalcLayout() {
  if (buttons_.empty()) return;
  int x = 0;
  for (ShadeTabButton* button : buttons_) {
    button->move(x, 0);
    x += button->width() + kTabSpacing;
  }
  // As wide as the tabs: the strip scrolls exactly to the last one.
  const int width = x - kTabSpacing;
  resize(width, kStripHeight);
  setMinimumSize(width, kStripHeight);
}

void BSTTabs::CloseCurrentTab() {
  if (buttons_.empty()) return;
  const auto index = static_cast<size_t>(std::clamp(currentTab_, 0, GetTabCount() - 1));
  ShadeTabButton* button = buttons_[index];
  buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(index));
  delete button;
  if (currentTab_ > 0) --currentTab_;
  RecalcLayout();
}

void BSTTabs::SetTabText(int index, const QString& caption) {
  if (index < 0 || index >= GetTabCount()) return;
  ShadeTabButton& button = TabButton(index);
  button.setText(caption);
  // The tab grows and shrinks with its caption, so a longer name or the mark of unsaved changes
  // is never cut off.
  button.resize(TabSize(caption));
}

// ---- CMainTextDlg

CMainTextDlg::CMainTextDlg(QWidget* parent) : QWidget(parent) {}

editor::ExtEdit& CMainTextDlg::AddEditor() {
  auto* edit = new editor::ExtEdit(this);
  edit->hide();
  edit->setGeometry(rect());
  if (const LibraryTables* tables = LibraryTablesInstance()) {
    edit->SetBuiltinNamesText(WordListText(tables->FunctionNames()));
    edit->SetColourNamesText(WordListText(tables->ColorNames()));
  }
  edit->SetSyntaxMode(kSyntaxScript);
  editors_.push_back({edit, nextEditorId_++});
  return *edit;
}

editor::ExtEdit* CMainTextDlg::Editor(int index) const {
  return index >= 0 && index < EditorCount() ? editors_[static_cast<size_t>(index)].editor : nullptr;
}

int CMainTextDlg::EditorId(int index) const {
  return index >= 0 && index < EditorCount() ? editors_[static_cast<size_t>(index)].id : 0;
}

void CMainTextDlg::ShowEditor(int index) {
  previousEditor_ = currentEditor_;
  currentEditor_ = index;
  for (int k = 0; k < EditorCount(); ++k) {
    editor::ExtEdit* edit = editors_[static_cast<size_t>(k)].editor;
    if (k == index) {
      edit->setGeometry(rect());
      edit->show();
    } else {
      edit->hide();
    }
  }
}

void CMainTextDlg::SetEditorText(std::u16string_view text, int index) {
  editor::ExtEdit* edit = Editor(index);
  if (edit == nullptr) return;
  currentEditor_ = index;
  edit->SetText(text);
}

void CMainTextDlg::CloseCurrentEditor() {
  if (editors_.empty()) return;
  const int index = std::clamp(currentEditor_, 0, EditorCount() - 1);
  editor::ExtEdit* edit = editors_[static_cast<size_t>(index)].editor;
  editors_.erase(editors_.begin() + index);
  delete edit;
  currentEditor_ = std::max(index - 1, 0);
  ShowEditor(currentEditor_);
}

void CMainTextDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (editor::ExtEdit* edit = Editor(currentEditor_)) edit->setGeometry(rect());
}

// ---- CListOpenFilesDlg

CListOpenFilesDlg::CListOpenFilesDlg(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // The strip scrolls sideways without a bar of its own (the editor's lies just below it): two
  // arrows at its right end appear while its tabs are wider than the dialog.
  auto* stripRow = new QHBoxLayout;
  stripRow->setContentsMargins(0, 0, 0, 0);
  stripRow->setSpacing(0);
  stripArea_ = new QScrollArea(this);
  stripArea_->setFrameShape(QFrame::NoFrame);
  stripArea_->setWidgetResizable(false);
  stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripArea_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  tabs_ = new BSTTabs;
  stripArea_->setWidget(tabs_);
  stripArea_->setFixedHeight(BSTTabs::kStripHeight);
  stripRow->addWidget(stripArea_, 1);
  for (const Qt::ArrowType arrow : {Qt::LeftArrow, Qt::RightArrow}) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kStripArrowWidth, BSTTabs::kStripHeight);
    button->hide();
    const int direction = arrow == Qt::LeftArrow ? -1 : 1;
    connect(button, &QToolButton::clicked, this, [this, direction] { ScrollStrip(direction); });
    stripRow->addWidget(button);
    (arrow == Qt::LeftArrow ? scrollLeft_ : scrollRight_) = button;
  }
  layout->addLayout(stripRow);
  host_ = new CMainTextDlg(this);
  layout->addWidget(host_, 1);
  connect(tabs_, &BSTTabs::tabPressed, this, [this] { OnTabSelected(); });
}

void CListOpenFilesDlg::FitStrip() {
  tabs_->RecalcLayout();
  const bool scrolls = GetTabCount() > 0 && tabs_->width() > width();
  scrollLeft_->setVisible(scrolls);
  scrollRight_->setVisible(scrolls);
  if (!scrolls) stripArea_->horizontalScrollBar()->setValue(0);
  // The strip's new width reaches its scroll bar once the layout has run.
  if (QLayout* outer = layout()) outer->activate();
  ShowCurrentTab();
}

void CListOpenFilesDlg::ShowCurrentTab() {
  const int index = CurrentIndex();
  if (index >= 0) stripArea_->ensureWidgetVisible(&tabs_->TabButton(index), 0, 0);
  UpdateStripArrows();
}

void CListOpenFilesDlg::UpdateStripArrows() {
  const QScrollBar& bar = *stripArea_->horizontalScrollBar();
  scrollLeft_->setEnabled(bar.value() > bar.minimum());
  scrollRight_->setEnabled(bar.value() < bar.maximum());
}

bool CListOpenFilesDlg::CurrentTabInSight() const {
  const int index = CurrentIndex();
  if (index < 0) return true;
  const ShadeTabButton& tab = tabs_->TabButton(index);
  const int left = stripArea_->horizontalScrollBar()->value();
  const int right = left + stripArea_->viewport()->width();
  return tab.isVisible() && tab.x() >= left && tab.x() + tab.width() <= right;
}

bool CListOpenFilesDlg::StripArrowsShown() const { return scrollLeft_->isVisible() && scrollRight_->isVisible(); }

void CListOpenFilesDlg::ScrollStrip(int direction) {
  QScrollBar& bar = *stripArea_->horizontalScrollBar();
  const int left = bar.value();
  const int right = left + stripArea_->viewport()->width();
  int target = left;
  if (direction < 0) {
    // The tab cut at the left edge, or the one before the first in full sight, comes in whole.
    for (int i = GetTabCount() - 1; i >= 0; --i) {
      if (tabs_->TabButton(i).x() < left) {
        target = tabs_->TabButton(i).x();
        break;
      }
    }
  } else {
    // The first tab that reaches past the right edge comes in whole.
    for (int i = 0; i < GetTabCount(); ++i) {
      const ShadeTabButton& tab = tabs_->TabButton(i);
      if (tab.x() + tab.width() > right) {
        target = tab.x() + tab.width() - (right - left);
        break;
      }
    }
  }
  bar.setValue(std::clamp(target, bar.minimum(), bar.maximum()));
  UpdateStripArrows();
}

int CListOpenFilesDlg::CurrentIndex() const { return GetTabCount() == 0 ? -1 : tabs_->GetCurrentTab(); }

int CListOpenFilesDlg::AddFile(const QString& name, ScriptFileRecord file, std::u16string_view text) {
  tabs_->AddTab(name);
  editor::ExtEdit& edit = host_->AddEditor();
  files_.push_back({std::move(file), name, {}, 0});
  const int index = GetTabCount() - 1;
  host_->SetEditorText(text, index);
  OpenFile& added = files_.back();
  added.savedText = edit.GetText();
  added.savedRevision = edit.Model().Revision();
  connect(&edit, &editor::ExtEdit::editRecorded, this, [this, &edit] { UpdateCaption(IndexOfEditor(&edit)); });
  OnTabSelected();
  FitStrip();
  Q_EMIT filesChanged();
  return index;
}

void CListOpenFilesDlg::SetEditorText(std::u16string_view text, int index) {
  host_->SetEditorText(text, index);
  UpdateCaption(index);
}

void CListOpenFilesDlg::ShowTab(int index) {
  tabs_->SelectTab(index);
  host_->ShowEditor(index);
  ShowCurrentTab();
  Q_EMIT currentChanged();
}

int CListOpenFilesDlg::OnTabSelected() {
  ShowTab(tabs_->GetCurrentTab());
  if (editor::ExtEdit* edit = CurrentEditor()) edit->Refresh();
  return 1;
}

void CListOpenFilesDlg::CloseCurrentFile() {
  const int index = CurrentIndex();
  if (index < 0) return;
  files_.erase(files_.begin() + index);
  tabs_->CloseCurrentTab();
  host_->CloseCurrentEditor();
  // The strip keeps its colours until told; the tab that is now current is drawn current.
  if (GetTabCount() > 0) {
    ShowTab(tabs_->GetCurrentTab());
  } else {
    Q_EMIT currentChanged();
  }
  FitStrip();
  Q_EMIT filesChanged();
}

void CListOpenFilesDlg::MarkSaved(int index, const QString& path) {
  if (index < 0 || index >= GetTabCount()) return;
  OpenFile& file = files_[static_cast<size_t>(index)];
  file.record.path = path;
  file.name = FileNameOf(path);
  const editor::ExtEdit* edit = Editor(index);
  file.savedText = edit->GetText();
  file.savedRevision = edit->Model().Revision();
  UpdateCaption(index);
  FitStrip();
}

bool CListOpenFilesDlg::IsModified(int index) const {
  const editor::ExtEdit* edit = Editor(index);
  if (edit == nullptr) return false;
  const OpenFile& file = files_[static_cast<size_t>(index)];
  // Undoing every change gives the saved text back: the script is then unchanged again.
  return edit->Model().Revision() != file.savedRevision && edit->Model().GetBuffer() != file.savedText;
}

void CListOpenFilesDlg::UpdateCaption(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  const OpenFile& file = files_[static_cast<size_t>(index)];
  const QString caption = IsModified(index) ? file.name + QLatin1String(kModifiedMark) : file.name;
  if (tabs_->TabButton(index).text() == caption) return;
  tabs_->SetTabText(index, caption);
  FitStrip();
}

int CListOpenFilesDlg::IndexOfEditor(const QObject* editor) const {
  for (int index = 0; index < host_->EditorCount(); ++index) {
    if (host_->Editor(index) == editor) return index;
  }
  return -1;
}

void CListOpenFilesDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitStrip();
}

}  // namespace orbenta::app
