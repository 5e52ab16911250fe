/*
 * Keeps three tables by control number for the derived pages: the widget itself, the widget that
 * carries its text, and the row around it where there is one. The Add methods fill them while a
 * page is built; SetText, Control, SetEnabled and SetVisible then work from the number alone.
 * RegisterLanguage has to run before texts are asked for, since Text and SetText pass on the
 * section's ID.
 */
#include "options/options_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "options/up_down_edit.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::options {

OptionsPage::OptionsPage(const OptionsEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {}

void OptionsPage::RegisterLanguage() {
  // The dialog initialises its pages at each opening, so an ID other than 0 means that the section
  // is already loaded.
  if (GetID() != 0) return;
  std::u16string caption;
  SetID(LoadWindow(u"options", u"window", caption));
}

QString OptionsPage::Text(unsigned index) const { return ui::LangText(*this, index, GetID()); }

void OptionsPage::SetText(int id, unsigned index) {
  SetControlText(texts_, id, index, kLanguageText, GetID());
}

QWidget* OptionsPage::Control(int id) const {
  const auto found = controls_.find(id);
  // The table holds QPointers, so a widget that has been destroyed also comes back as null.
  return found == controls_.end() ? nullptr : found->second.data();
}

QWidget* OptionsPage::Frame(int id) const {
  const auto found = frames_.find(id);
  return found == frames_.end() ? Control(id) : found->second.data();
}

void OptionsPage::AddControl(int id, QWidget* control) {
  controls_[id] = control;
  texts_.Add(id, control);
}

QLabel* OptionsPage::AddLabel(int id, const char16_t* initialText, bool wrap) {
  auto* label = new QLabel(ui::ToQString(initialText), this);
  label->setWordWrap(wrap);
  AddControl(id, label);
  return label;
}

QCheckBox* OptionsPage::AddCheckBox(int id, const char16_t* initialText, bool wrap) {
  if (!wrap) {
    auto* box = new QCheckBox(ui::ToQString(initialText), this);
    AddControl(id, box);
    return box;
  }
  auto* row = new QWidget(this);
  auto* box = new QCheckBox(row);
  auto* label = new CheckBoxLabel(ui::ToQString(initialText), box, row);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box, 0, Qt::AlignTop);
  layout->addWidget(label, 1);
  // The three tables part ways here: Control finds the box, language texts go to the label, and
  // enabling or hiding acts on the row and so takes both along.
  controls_[id] = box;
  frames_[id] = row;
  texts_.Add(id, label);
  return box;
}

QComboBox* OptionsPage::AddList(int id) {
  auto* list = new QComboBox(this);
  AddControl(id, list);
  return list;
}

UpDownEdit* OptionsPage::AddUpDown(int editId, int spinId, CountRange range) {
  auto* edit = new UpDownEdit(range, this);
  controls_[editId] = edit;
  // The spin number is only a second key to the same widget. Neither number enters the text table.
  controls_[spinId] = edit;
  return edit;
}

void OptionsPage::SetEnabled(int id, bool enabled) {
  if (QWidget* frame = Frame(id)) frame->setEnabled(enabled);
}

void OptionsPage::SetVisible(int id, bool visible) {
  if (QWidget* frame = Frame(id)) frame->setVisible(visible);
}

platform::MessageAnswer OptionsPage::Ask(unsigned text, unsigned caption, platform::MessageButtons buttons,
                                         platform::MessageIcon icon) {
  return Ask(Text(text), caption, buttons, icon);
}

platform::MessageAnswer OptionsPage::Ask(const QString& text, unsigned caption, platform::MessageButtons buttons,
                                         platform::MessageIcon icon) {
  platform::MessageBoxRequest request;
  request.text = text.toStdString();
  request.caption = Text(caption).toStdString();
  request.buttons = buttons;
  request.icon = icon;
  return ui::Dialogs().MessageBox(this, request);
}

CheckBoxLabel::CheckBoxLabel(const QString& text, QCheckBox* box, QWidget* parent)
    : QLabel(text, parent), box_(box) {
  setWordWrap(true);
  setBuddy(box);
}

void CheckBoxLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the label, so dragging off it before letting go toggles nothing.
  // click() is used because it emits clicked, which setChecked would not, and the pages' handlers
  // listen for that signal.
  if (event->button() == Qt::LeftButton && box_->isEnabled() && rect().contains(event->position().toPoint())) {
    box_->click();
  }
  QLabel::mouseReleaseEvent(event);
}

void FillMemorySizes(QComboBox& list) {
  // Without clearing, each further opening of the dialog would append the labels again.
  list.clear();
  for (const char* label : MemorySizeLabels()) list.addItem(QString::fromLatin1(label));
}

}  // namespace orbenta::options
