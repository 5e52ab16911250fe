#include "app/scripts_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>

#include "app/output_pane.h"
#include "app/ui/common_dialogs.h"
#include "app/ui/qt_text.h"
#include "platform/message_box.h"
#include "runtime/file_helpers.h"

namespace orbenta::app {
namespace {

// Texts of the "window" "main" section that the page uses.
constexpr unsigned kToggleTexts[CMainTab1::kViewCount] = {2, 3, 28, 29};
constexpr unsigned kVariablesColumns[] = {4, 5};
constexpr unsigned kStackColumns[] = {16, 17, 34, 35};
constexpr unsigned kThreadsColumns[] = {30, 31, 32};
constexpr unsigned kSaveTitleText = 9;

QTreeWidget* MakeList(QWidget* parent, int columns) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setColumnCount(columns);
  list->setAlternatingRowColors(true);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(true);
  return list;
}

template <size_t N>
void SetColumns(QTreeWidget& list, const LangWindow& texts, int entry, const unsigned (&indexes)[N]) {
  QStringList headers;
  for (unsigned index : indexes) headers.append(ui::LangText(texts, index, entry));
  list.setHeaderLabels(headers);
  for (int column = 0; column + 1 < list.columnCount(); ++column) list.setColumnWidth(column, 180);
}

}  // namespace

CMainTab1::CMainTab1(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter_);

  files_ = new QTabWidget(splitter_);
  files_->setDocumentMode(true);
  files_->setMovable(false);
  splitter_->addWidget(files_);

  auto* lower = new QWidget(splitter_);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 4, 0, 0);
  lowerLayout->setSpacing(4);
  auto* toggleRow = new QHBoxLayout;
  toggleRow->setSpacing(4);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  const char16_t* const initialTexts[kViewCount] = {u"Отчет", u"Переменные", u"Стек", u"Поток"};
  const int toggleIds[kViewCount] = {kReportToggle, kVariablesToggle, kStackToggle, kThreadsToggle};
  for (int view = 0; view < kViewCount; ++view) {
    auto* toggle = new QPushButton(ui::ToQString(initialTexts[view]), lower);
    toggle->setCheckable(true);
    toggle->setFlat(false);
    toggle->setMinimumWidth(110);
    group->addButton(toggle, view);
    toggleRow->addWidget(toggle);
    toggles_[static_cast<size_t>(view)] = toggle;
    controls_.Add(toggleIds[view], toggle);
  }
  toggleRow->addStretch(1);
  lowerLayout->addLayout(toggleRow);
  connect(group, &QButtonGroup::idClicked, this, &CMainTab1::ShowView);

  views_ = new QStackedWidget(lower);
  report_ = new OutputPane(views_);
  views_->addWidget(report_);
  variables_ = MakeList(views_, 2);
  views_->addWidget(variables_);
  auto* stackView = new QWidget(views_);
  auto* stackLayout = new QVBoxLayout(stackView);
  stackLayout->setContentsMargins(0, 0, 0, 0);
  threadSelector_ = new QComboBox(stackView);
  threadSelector_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  threadSelector_->setMinimumWidth(220);
  auto* selectorRow = new QHBoxLayout;
  selectorRow->addWidget(threadSelector_);
  selectorRow->addStretch(1);
  stackLayout->addLayout(selectorRow);
  stack_ = MakeList(stackView, 4);
  stackLayout->addWidget(stack_);
  views_->addWidget(stackView);
  threads_ = MakeList(views_, 3);
  views_->addWidget(threads_);
  lowerLayout->addWidget(views_, 1);
  splitter_->addWidget(lower);
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 2);

  controls_.Add(kReportPane, report_);
  controls_.Add(kVariablesList, variables_);
  controls_.Add(kStackList, stack_);
  controls_.Add(kThreadsList, threads_);
  controls_.Add(kThreadSelector, threadSelector_);
  ShowView(0);
}

void CMainTab1::LoadLanguage() {
  std::u16string caption;
  SetID(LoadWindow(u"main", u"window", caption));
  const int toggleIds[kViewCount] = {kReportToggle, kVariablesToggle, kStackToggle, kThreadsToggle};
  for (int view = 0; view < kViewCount; ++view) {
    SetControlText(controls_, toggleIds[view], kToggleTexts[view], kLanguageText, GetID());
  }
  SetColumns(*variables_, *this, GetID(), kVariablesColumns);
  SetColumns(*stack_, *this, GetID(), kStackColumns);
  SetColumns(*threads_, *this, GetID(), kThreadsColumns);
}

void CMainTab1::ShowView(int view) {
  viewIndex_ = view;
  const bool known = view >= 0 && view < kViewCount;
  for (int i = 0; i < kViewCount; ++i) {
    QAbstractButton* toggle = toggles_[static_cast<size_t>(i)];
    // An exclusive group keeps one button checked; it is lifted while none is to be.
    toggle->group()->setExclusive(known);
    toggle->setChecked(i == view);
    toggle->group()->setExclusive(true);
  }
  views_->setVisible(known);
  if (known) views_->setCurrentIndex(view);
}

void CMainTab1::AddScriptTab(const QString& caption, const QString& text, const std::filesystem::path& path) {
  auto* editor = new QPlainTextEdit(files_);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor->setPlainText(text);
  editor->document()->setModified(false);
  paths_.push_back(path);
  const int index = files_->addTab(editor, caption);
  files_->setCurrentIndex(index);
  connect(editor->document(), &QTextDocument::modificationChanged, this, [this, editor](bool modified) {
    const int tab = files_->indexOf(editor);
    if (tab < 0) return;
    QString caption = files_->tabText(tab);
    if (caption.endsWith(QLatin1Char('*'))) caption.chop(1);
    files_->setTabText(tab, modified ? caption + QLatin1Char('*') : caption);
  });
  Q_EMIT scriptsChanged();
}

void CMainTab1::NewScript() {
  AddScriptTab(QStringLiteral("file%1.orbscr").arg(files_->count()), QString(), std::filesystem::path());
}

bool CMainTab1::OpenScript(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  // The read routine shows its own box when the file cannot be read.
  const std::optional<std::string> bytes = ReadWholeFile(path.string());
  if (!bytes) return false;
  std::string_view text(*bytes);
  text = text.substr(0, text.find('\0'));
  QString wide = ui::AnsiToQString(text);
  wide.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  AddScriptTab(ui::Utf8ToQString(path.filename().string()), wide, path);
  return true;
}

int CMainTab1::CurrentScript() const { return files_->currentIndex(); }

QPlainTextEdit* CMainTab1::ScriptEditor(int index) const {
  return qobject_cast<QPlainTextEdit*>(files_->widget(index));
}

std::filesystem::path CMainTab1::ScriptPath(int index) const {
  return index >= 0 && static_cast<size_t>(index) < paths_.size() ? paths_[static_cast<size_t>(index)]
                                                                   : std::filesystem::path();
}

int CMainTab1::DocumentCount() const { return files_->count(); }

bool CMainTab1::IsModified(int index) const {
  const QPlainTextEdit* editor = ScriptEditor(index);
  return editor != nullptr && editor->document()->isModified();
}

QString CMainTab1::DocumentName(int index) const {
  QString caption = files_->tabText(index);
  if (caption.endsWith(QLatin1Char('*'))) caption.chop(1);
  return caption;
}

bool CMainTab1::SaveDocument(int index) {
  QPlainTextEdit* editor = ScriptEditor(index);
  if (editor == nullptr) return false;
  std::filesystem::path path = ScriptPath(index);
  if (path.empty()) {
    const QString chosen =
        ui::SaveFileName(QString(), {ui::ScriptFileFilter()}, window(), ui::LangText(*this, kSaveTitleText, GetID()));
    if (chosen.isEmpty()) return false;
    path = ui::ToU16(chosen);
  }
  QString text = editor->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const std::string bytes = ui::QStringToAnsi(text);
  // The old file stays whole until the new one is complete.
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                              static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    platform::ShowMessageBox("Error Opening file " + path.string() + ": " + file.errorString().toStdString(),
                             "Orbenta", platform::MessageButtons::Ok, platform::MessageIcon::Error);
    return false;
  }
  paths_[static_cast<size_t>(index)] = path;
  files_->setTabText(index, ui::Utf8ToQString(path.filename().string()));
  editor->document()->setModified(false);
  return true;
}

}  // namespace orbenta::app
