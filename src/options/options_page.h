#pragma once

// What the seven options pages share: the language section "options" / "window", controls found by
// their numbers, check boxes whose long texts wrap, and the page's questions through the dialog
// service.

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

#include "options/option_values.h"
#include "options/options_environment.h"
#include "platform/message_box.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QComboBox;
class QGridLayout;

namespace orbenta {
class ProgramOptions;
}

namespace orbenta::options {

class UpDownEdit;

class OptionsPage : public QWidget, public LangWindow {
  Q_OBJECT

 public:
  OptionsPage(const OptionsEnvironment& environment, QWidget* parent);

  // The page's initialisation at each opening of the dialog: its texts and the items of its lists.
  virtual void OnInitDialog() = 0;
  // Copies the page's settings out of the record and shows them.
  virtual void Load(const ProgramOptions& options) = 0;
  // Copies the page's values back into the record.
  virtual void Store(ProgramOptions& options) const = 0;

  // The control of that number (for a check box, the box itself; for an up-down edit, both its
  // edit number and its spin number name the one control); null for an unknown number.
  QWidget* Control(int id) const;
  template <typename T>
  T* ControlAs(int id) const {
    return qobject_cast<T*>(Control(id));
  }

  // Language text `index` of the section "options" / "window".
  QString Text(unsigned index) const;

 protected:
  // Registers the language section once per page object.
  void RegisterLanguage();
  // Control `id` takes language text `index`.
  void SetText(int id, unsigned index);

  QLabel* AddLabel(int id, const char16_t* initialText, bool wrap = false);
  // A check box; a wrapping one shows its text beside it in a label that wraps and toggles it.
  QCheckBox* AddCheckBox(int id, const char16_t* initialText, bool wrap = false);
  QComboBox* AddList(int id);
  UpDownEdit* AddUpDown(int editId, int spinId, CountRange range);
  // Registers a control made elsewhere.
  void AddControl(int id, QWidget* control);

  // The widget that holds the control in the layout (a wrapping check box's row, else the control).
  QWidget* Frame(int id) const;
  void SetEnabled(int id, bool enabled);
  void SetVisible(int id, bool visible);

  // A question or a warning of the page: language texts `text` and `caption`.
  platform::MessageAnswer Ask(unsigned text, unsigned caption, platform::MessageButtons buttons,
                              platform::MessageIcon icon);
  platform::MessageAnswer Ask(const QString& text, unsigned caption, platform::MessageButtons buttons,
                              platform::MessageIcon icon);

  const OptionsEnvironment& environment_;

 private:
  ui::ControlTexts texts_;
  std::map<int, QPointer<QWidget>> controls_;
  std::map<int, QPointer<QWidget>> frames_;
};

// A label that toggles its check box when clicked.
class CheckBoxLabel : public QLabel {
  Q_OBJECT

 public:
  CheckBoxLabel(const QString& text, QCheckBox* box, QWidget* parent);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCheckBox* box_;
};

// Fills a list with the memory-size labels.
void FillMemorySizes(QComboBox& list);

}  // namespace orbenta::options
