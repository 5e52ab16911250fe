// The library's start-up: the run's digit base, threads, constants, tables, pi and e,
// and the library's texts.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "funclib/constant_digits.h"
#include "funclib/kernel_work.h"
#include "funclib/prime_table.h"
#include "funclib/xfunclib.h"
#include "platform/bounded_read.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "runtime/alloc_strategy.h"
#include "runtime/number_text.h"
#include "runtime/system_info.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

// Stamps of the script constants: one counter for every library object, so
// that a stamp names one making of one constant.
std::atomic<uint64_t> constantStamps{0};

uint64_t NextConstantStamp() { return constantStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

constexpr const char* kDataFileCaption = "Orbenta error";

// The digits of pi or e from their data file beside the program, checked against the constant
// computed on the kernels for the `digits` fraction digits that the start-up takes. A file that is
// missing, cannot be read, is empty or damaged is reported once and the constant is computed
// instead: the program needs none of them.
std::string ReadDigitFile(const char* name, LibraryConstants::Constant which, int32_t digits) {
  const std::filesystem::path path = platform::PathBelow(App().programFolder, {"Data", name});
  platform::BoundedRead file = platform::ReadFileWithin(path, kDigitFileLimit);
  // One digit past the count: the script number keeps the count's digits after a cut.
  const int64_t used = int64_t{std::max<int32_t>(digits, 0)} + 1;
  std::string text = std::move(file.bytes);
  std::optional<DigitFileFault> fault;
  bool unread = false;
  if (file.problem == platform::ReadProblem::kTooLarge) {
    fault = OversizedDigitFile();
  } else if (!file) {
    fault = DigitFileFault{file.Reason(), "его не удаётся прочитать: " + file.Reason()};
    unread = true;
  } else if (text.empty()) {
    fault = DigitFileFault{"it is empty", "он пуст"};
    unread = true;
  } else {
    fault = CheckDigitText(text, which, used);
  }
  if (!fault) return text;
  const std::string shown = std::string("Data/") + name;
  const bool pi = which == LibraryConstants::kPi;
  const char* english = unread ? " cannot be read (" : " is damaged (";
  const char* russian = unread ? " не читается (" : " повреждён (";
  platform::ShowMessageBox("The file " + shown + english + fault->english + "); " + (pi ? "pi" : "e") +
                               " is computed instead.\r\nФайл " + shown + russian + fault->russian + "); " +
                               (pi ? "число пи" : "число e") + " вычисляется.",
                           kDataFileCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  return ConstantDigitText(which, used);
}

// The digits of a constant with at least `digits` fraction digits: the file's
// text when it holds them, else (on the kernels) computed, every digit right,
// into `computed`.
const std::string& ConstantDigits(const std::string& fileText, LibraryConstants::Constant which, int32_t digits,
                                  LongArithmetic arithmetic, std::string& computed) {
  if (digits < 0 || static_cast<size_t>(digits) < fileText.size() || arithmetic != LongArithmetic::kKernels) {
    return fileText;
  }
  computed = ComputedDigitText(which, static_cast<int64_t>(digits) + 1);
  return computed;
}

WorkerThreadOptions ThreadOptionsOf(const ProgramOptions& o) {
  WorkerThreadOptions options;
  options.usingThreads = o.UsingThreads;
  options.allThreadsCount = o.AllThreadsCount;
  options.kinds = {WorkerKind{o.StepThreads, o.StepThreadsMemoryIndex},
                   WorkerKind{o.RadicalThreads, o.RadicalThreadsMemoryIndex},
                   WorkerKind{o.LogarifmThreads, o.LogarifmThreadsMemoryIndex},
                   WorkerKind{o.FuncThreads, o.FuncThreadsMemoryIndex}};
  return options;
}

}  // namespace

bool XFuncLib::Init(bool /*flag*/) {
  AppContext& app = App();
  LoadOptions();

  WorkerThreadOptions threadOptions = ThreadOptionsOf(app.options);
  threadOptions.stackMonitor = app.showsThreadStacks;
  const int32_t workers = threadOptions.usingThreads ? std::max<int32_t>(threadOptions.allThreadsCount, 0) : 0;
  app.workerCount = workers;
  app.fixedThreadSlots = AppContext::kFixedThreadSlots;
  threads.StartThreads(threadOptions);
  GlobalTraceLog().Init(workers + 3);

  // Only the count, when first asked for: packages and cores are read where they are shown.
  CountLogicalProcessorsWhenAsked();

  if (app.programFolder.empty()) app.programFolder = platform::ProgramFolder();

  BuildSharedConstants();
  tables.InitTables();
  tables.RegisterFunctionNames();
  tables.RegisterColorNames();
  CheckSimpleNumberFile(tables);

  // A file's text goes once its constant is built: the second file is read into the first one's memory.
  const auto buildFromFile = [&](MathConstant& constant, const char* file, LibraryConstants::Constant which,
                                 int32_t digits) {
    const std::string text = ReadDigitFile(file, which, digits);
    std::string computed;
    BuildConstantFromFileText(constant, ConstantDigits(text, which, digits, arithmetic.load(), computed), digits);
  };
  MathConstant pi;
  MathConstant e;
  buildFromFile(pi, "pi.txt", LibraryConstants::kPi, app.options.PiCount);
  buildFromFile(e, "eln.txt", LibraryConstants::kE, app.options.ExpCount);
  {
    std::lock_guard lock(mathConstantsMutex_);
    pi_ = std::move(pi);
    e_ = std::move(e);
  }
  if (constantsForSettings_) InstallLibraryConstants(constantsForSettings_);

  BuildProductTable();
  return true;
}

void XFuncLib::LoadOptions() { DigitCapacity = App().options.TypeNumber.get(); }

int XFuncLib::LoadMessages() {
  const std::lock_guard lock(messagesMutex_);
  return RegisterMessages();
}

int XFuncLib::RegisterMessages() const {
  // The entry is the library's cache of the language files' section: a lookup may fill it.
  auto& self = const_cast<XFuncLib&>(*this);
  std::u16string caption;
  self.SetID(self.LoadWindow(u"funclib", u"messages", caption));
  messagesRegistered_ = true;
  return GetID();
}

std::string XFuncLib::MessageText(int32_t index) const {
  if (index < 0) return std::string();
  std::u16string text;
  {
    const std::lock_guard lock(messagesMutex_);
    if (!messagesRegistered_) RegisterMessages();
    text = GetString(static_cast<unsigned>(index), GetLanguageId());
  }
  return WideToAnsi(text);
}

void XFuncLib::BuildDigitProductTable() {
  ScopedAllocStrategy strategy(kStrategyRuntimeHeap);
  LoadOptions();
  // Numbers of one run share one base: the constants follow a changed setting.
  if (ExtZero().DigitCapacity != DigitCapacity.load()) {
    BuildSharedConstants();
    std::lock_guard lock(mathConstantsMutex_);
    pi_.formsMade = false;
    e_.formsMade = false;
  }
  BuildProductTable();
}

// ---- pi and e ----------------------------------------------------------------------

// The script number keeps the point and `digits` fraction digits of the text,
// the extreme number one digit fewer. A text of no more than `digits`
// characters gives neither.
void XFuncLib::BuildConstantFromFileText(MathConstant& constant, const std::string& text, int32_t digits) const {
  constant = MathConstant();
  if (digits < 0 || static_cast<size_t>(digits) >= text.size()) return;
  const size_t point = text.find('.');
  const size_t end = point == std::string::npos ? text.size() : point + 1 + static_cast<size_t>(digits);
  constant.number.text = text.substr(0, std::min(end, text.size()));
  constant.extremeText = CutFractionDigits(constant.number.text, digits);
  constant.formsMade = false;
}

void XFuncLib::MakeConstantForms(MathConstant& constant) const {
  if (!constant.number.text.empty()) {
    // The script number holds what its text reads as: a double, or this number.
    const std::string& text = constant.number.text;
    constant.number.value =
        ShortNumberTextValue(text) ? nullptr : numberOps->FromText(text, kDigitCapacityLibrary);
    constant.number.stamp = NextConstantStamp();
  }
  if (!constant.extremeText.empty()) {
    constant.extreme = numberOps->FromText(constant.extremeText, kDigitCapacityLibrary);
  }
}

XFuncLib::MathConstant& XFuncLib::WithForms(MathConstant& constant) const {
  if (!constant.formsMade) {
    // The library's own numbers: from the heap every thread shares, whichever thread asks first.
    ScopedAllocStrategy strategy(kStrategyRuntimeHeap);
    MakeConstantForms(constant);
    constant.formsMade = true;
  }
  return constant;
}

XFuncLib::ScriptConstant XFuncLib::ScriptConstantOf(LibraryConstants::Constant which) const {
  std::lock_guard lock(mathConstantsMutex_);
  return WithForms(which == LibraryConstants::kPi ? pi_ : e_).number;
}

void XFuncLib::SetSettingsConstants(std::shared_ptr<LibraryConstants> constants) {
  constantsForSettings_ = std::move(constants);
}

std::shared_ptr<const ExtNumber> XFuncLib::PiExtreme() const {
  std::lock_guard lock(mathConstantsMutex_);
  return WithForms(pi_).extreme;
}

std::shared_ptr<const ExtNumber> XFuncLib::EExtreme() const {
  std::lock_guard lock(mathConstantsMutex_);
  return WithForms(e_).extreme;
}

void XFuncLib::SetConstantFromText(LibraryConstants::Constant which, std::string_view digits) {
  std::shared_ptr<const ExtNumber> value = numberOps->FromText(digits, kDigitCapacityLibrary);
  std::lock_guard lock(mathConstantsMutex_);
  // The extreme number stays the one of the constant's own text.
  MathConstant& constant = WithForms(which == LibraryConstants::kPi ? pi_ : e_);
  // The script number becomes this extreme number, however short the text.
  constant.number.value = std::move(value);
  constant.number.text.assign(digits);
  constant.number.stamp = NextConstantStamp();
}

}  // namespace orbenta
