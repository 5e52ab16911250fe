/*
 * Turns script text into the interpreter's tables and hands those tables out to other threads.
 * Open runs the scanner and the linker over one text; LoadInclude finds, reads and checks an
 * included file and then calls Open again for it, so nested includes recurse and reading_ works as
 * a stack. The function and include tables and the call-frame array are looked up, changed and
 * replaced under tablesMutex_, and a change of the tables also takes a new generation number.
 * ClearRun and EndRun empty this state between runs.
 */
#include "script/interp/script_library.h"

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <system_error>

#include "runtime/alloc_strategy.h"
#include "runtime/file_helpers.h"
#include "runtime/record_arena.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "script/builtins/file_builtins.h"
#include "script/interp/function_copies.h"
#include "script/interp/script_file.h"
#include "script/interp/script_scanner.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {

namespace {
std::atomic<ScriptLibrary*> instance{nullptr};

// The file an include names: a relative name beside the including script
// first, then in the working folder. Empty when no regular file is there.
std::filesystem::path ResolveInclude(std::string_view fileName, const std::filesystem::path& folder) {
  const std::filesystem::path name = AnsiPathToFileSystem(fileName);
  std::vector<std::filesystem::path> candidates;
  // An absolute name has one candidate, itself. With folder "s" and name "a.txt", "s/a.txt" is
  // tried before "a.txt".
  if (name.is_relative() && !folder.empty()) candidates.push_back(folder / name);
  candidates.push_back(name);
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    // The error_code overload makes a failed lookup count as not found instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

// The name that tells whether two paths name one file.
std::filesystem::path FileIdentity(const std::filesystem::path& path) {
  std::error_code error;
  // Links and ".." are resolved so that different spellings of one file compare equal; on an error
  // the plain absolute path has to do.
  std::filesystem::path identity = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path, error) : identity;
}

}  // namespace

ScriptLibrary::ScriptLibrary() = default;
ScriptLibrary::~ScriptLibrary() = default;

// ---- Parsing ------------------------------------------------------------------------------------

bool ScriptLibrary::Open(const char* text, ScriptInclude* include) {
  // A string_view must not be built from a null pointer, so null is turned away first.
  if (text == nullptr) throw std::bad_alloc();
  return Open(std::string_view(text), include);
}

bool ScriptLibrary::Open(std::string_view text, ScriptInclude* include) {
  TraceLog& trace = GlobalTraceLog();
  trace.Write("ScriptLibrary: Open: init");
  trace.Write("ScriptLibrary: Open: load text");
  // A script's text ends at its first zero byte.
  text = text.substr(0, text.find('\0'));

  // The two stages run together: every item is linked as soon as it is
  // scanned, so a script's parsed form is never held twice.
  trace.Write("ScriptLibrary: Open: stage 1");
  // Both stage lines are written before scanning starts, so the trace does not show which stage a
  // failure came from.
  trace.Write("ScriptLibrary: Open: stage 2");
  // The statements' records are cut from one arena, not taken from the heap one by one.
  const ScopedRecordArena arena;
  ScriptLinker linker(*this, include);
  ScriptScanner scanner(*this, include);
  scanner.LinkAsScanned(&linker);
  // The linker's final check for blocks left open runs only when the whole text was scanned.
  if (!scanner.Scan(text) || !linker.Finish()) return false;

  // Set only on success: a file that failed, or is still being parsed, keeps 0.
  if (include != nullptr) include->loaded = 1;
  trace.Write("ScriptLibrary: Open: finish");
  return true;
}

bool ScriptLibrary::LoadInclude(std::string_view fileName, const std::filesystem::path& folder, int32_t line) {
  ScriptInclude* include = FindInclude(fileName);
  if (include == nullptr) return false;
  // A second include of a parsed file ends here, without reading it again. A file that includes
  // itself is not loaded yet, so it passes on to the cycle test below.
  if (include->loaded != 0) return true;
  const std::filesystem::path path = ResolveInclude(fileName, folder);
  ScriptFileText text;
  if (path.empty()) {
    text.problem = ScriptFileText::Problem::kUnreadable;
    text.reason = "the file does not exist";
  } else {
    // The reader is given the stop flag to poll, so a stop request can end a long read.
    text = ReadScriptFile(path, [this] { return stop.load(std::memory_order_relaxed) != 0; });
  }
  // What the reading met is an error of the include's line.
  ScriptErrorReporter& reporter = ApplicationErrorReporter();
  switch (text.problem) {
    case ScriptFileText::Problem::kNone:
      break;
    case ScriptFileText::Problem::kUnreadable:
      reporter.ReportScriptError(kErrorMessageIncludeUnreadable, line, std::string(fileName) + " (" + text.reason + ")");
      return false;
    case ScriptFileText::Problem::kStopped:
      reporter.ReportStructureError(kStructureReadingStopped, line, {});
      return false;
    case ScriptFileText::Problem::kZeroByte:
      // Open would silently cut the text at a zero byte, so an included file that holds one is
      // refused with the line where it stands.
      reporter.ReportFilledError(kErrorMessageIncludeZeroByte, line, {fileName, std::to_string(text.zeroLine)});
      return false;
  }
  // A file that is being read already would include itself without end.
  const std::filesystem::path identity = FileIdentity(path);
  // The running script is not in reading_, so it is compared separately.
  const bool cycle = (!scriptFile.empty() && identity == FileIdentity(scriptFile)) ||
                     std::find(reading_.begin(), reading_.end(), identity) != reading_.end();
  if (cycle) {
    ApplicationErrorReporter().ReportStructureError(kStructureIncludeCycle, line, IncludeChain(fileName));
    return false;
  }
  // Set before Open, because the includes inside this file are resolved while it is parsed.
  include->folder = path.parent_path();
  include->line = line;
  reading_.push_back(identity);
  readingNames_.emplace_back(fileName);
  bool opened = false;
  try {
    opened = Open(std::string_view(text.bytes), include);
  } catch (...) {
    // Both stacks are popped on an exception too, or a later include of this file would be taken
    // for a cycle.
    reading_.pop_back();
    readingNames_.pop_back();
    throw;
  }
  reading_.pop_back();
  readingNames_.pop_back();
  return opened;
}

std::string ScriptLibrary::IncludeChain(std::string_view fileName) const {
  std::string chain;
  // If main.txt includes b.txt and that includes main.txt, the result is "main.txt > b.txt >
  // main.txt".
  if (!scriptFile.empty()) chain = Utf8ToAnsi(scriptFile.filename().string()) + " > ";
  for (const std::string& name : readingNames_) chain += name + " > ";
  chain += fileName;
  return chain;
}

// ---- Tables -------------------------------------------------------------------------------------

std::shared_ptr<ScriptFunction> ScriptLibrary::FindFunction(std::string_view name) const {
  std::lock_guard lock(tablesMutex_);
  // The script's own table comes first, so its function hides one of the same name in an include.
  for (const std::shared_ptr<ScriptFunction>& function : functions_) {
    if (function && function->name == name) return function;
  }
  for (const std::unique_ptr<ScriptInclude>& include : includes_) {
    for (const std::shared_ptr<ScriptFunction>& function : include->functions) {
      if (function && function->name == name) return function;
    }
  }
  return nullptr;
}

namespace {

// Generations are numbered across every interpreter object of the process,
// so no two tables ever show the same one.
uint64_t NextFunctionsGeneration() {
  static std::atomic<uint64_t> last{0};
  // The first number given is 1, which leaves 0 for tables that were never changed.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

void ScriptLibrary::NewFunctionsGeneration() {
  functionsGeneration_.store(NextFunctionsGeneration(), std::memory_order_release);
}

ScriptFunction* ScriptLibrary::AddFunction(std::unique_ptr<ScriptFunction> function, ScriptInclude* include) {
  std::lock_guard lock(tablesMutex_);
  auto& table = include != nullptr ? include->functions : functions_;
  table.push_back(std::move(function));
  NewFunctionsGeneration();
  return table.back().get();
}

void ScriptLibrary::ClearFunctions() {
  std::lock_guard lock(tablesMutex_);
  functions_.clear();
  NewFunctionsGeneration();
}

std::shared_ptr<ScriptFunction> ScriptLibrary::CopyOfIncludeMain(const ScriptInclude& include) const {
  // Under the lock the run's clearing takes: the file's record stays while it is copied.
  std::lock_guard lock(tablesMutex_);
  for (const std::unique_ptr<ScriptInclude>& own : includes_) {
    // The address is matched before anything is read through the reference, so a record already
    // dropped is not touched.
    if (own.get() == &include) return CopyOfFunction(include.main);
  }
  return nullptr;
}

ScriptInclude* ScriptLibrary::FindInclude(std::string_view fileName) const {
  std::lock_guard lock(tablesMutex_);
  for (const std::unique_ptr<ScriptInclude>& include : includes_) {
    // Names are compared as written: two spellings of one file have separate records.
    if (include->fileName == fileName) return include.get();
  }
  return nullptr;
}

ScriptInclude* ScriptLibrary::AddInclude(std::unique_ptr<ScriptInclude> include) {
  std::lock_guard lock(tablesMutex_);
  includes_.push_back(std::move(include));
  NewFunctionsGeneration();
  // The table holds pointers, so the record keeps its address when the vector grows.
  return includes_.back().get();
}

void ScriptLibrary::GrowCallFrames() {
  // Room goes from 0 to 64, then 128, 256 and so on.
  const size_t room = std::max<size_t>(64, callFramesRoom_ * 2);
  auto frames = std::make_unique<std::atomic<ScriptFunction*>[]>(room);
  for (size_t i = 0; i < callFramesRoom_; ++i) {
    // Copying needs no lock, since only the run thread writes frames; the lock below covers the
    // exchange that readers could see.
    frames[i].store(callFrames_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
  }
  std::lock_guard lock(tablesMutex_);
  callFrames_.swap(frames);
  callFramesRoom_ = room;
}

std::vector<std::shared_ptr<ScriptFunction>> ScriptLibrary::CallStack() const {
  std::lock_guard lock(tablesMutex_);
  // The acquire pairs with PushCall's release, so the frames below this depth are visible here.
  const size_t depth = std::min(callDepth_.load(std::memory_order_acquire), callFramesRoom_);
  if (depth == 0) return {};
  // The frames' functions by their owners in the tables; a frame is only
  // compared, never read through.
  std::vector<const std::shared_ptr<ScriptFunction>*> owners;
  const auto add = [&owners](const std::vector<std::shared_ptr<ScriptFunction>>& table) {
    for (const std::shared_ptr<ScriptFunction>& function : table) owners.push_back(&function);
  };
  add(functions_);
  for (const std::unique_ptr<ScriptInclude>& include : includes_) add(include->functions);
  const auto byAddress = [](const std::shared_ptr<ScriptFunction>* a, const std::shared_ptr<ScriptFunction>* b) {
    return std::less<const ScriptFunction*>()(a->get(), b->get());
  };
  // Sorted by address, each frame is found by binary search; std::less orders unrelated pointers
  // reliably.
  std::sort(owners.begin(), owners.end(), byAddress);
  std::vector<std::shared_ptr<ScriptFunction>> calls;
  calls.reserve(depth);
  for (size_t i = 0; i < depth; ++i) {
    const ScriptFunction* frame = callFrames_[i].load(std::memory_order_relaxed);
    const auto found = std::lower_bound(owners.begin(), owners.end(), frame,
                                        [](const std::shared_ptr<ScriptFunction>* owner, const ScriptFunction* f) {
                                          return std::less<const ScriptFunction*>()(owner->get(), f);
                                        });
    // A recursive function appears once for each of its frames. A frame without an owner is
    // skipped, so the result can be shorter than the depth.
    if (found != owners.end() && (*found)->get() == frame) calls.push_back(**found);
  }
  return calls;
}

void ScriptLibrary::ClearRun() {
  std::vector<std::shared_ptr<ScriptFunction>> functions;
  std::vector<std::unique_ptr<ScriptInclude>> includes;
  {
    std::lock_guard lock(tablesMutex_);
    // The tables are moved out under the lock and destroyed after it, so readers do not wait for
    // the freeing.
    functions.swap(functions_);
    includes.swap(includes_);
    // The depth drops under the same lock as the tables, so CallStack sees both before or both
    // after.
    callDepth_.store(0, std::memory_order_release);
    NewFunctionsGeneration();
  }
  reading_.clear();
  readingNames_.clear();
  main.body.clear();
  // The compiled list was made from the body just emptied, so it goes too.
  main.ForgetProgram();
  // A function another thread still holds goes when that thread lets it go.
  functions.clear();
  includes.clear();
  // Declared after the tables are freed, so this strategy covers the globals' clearing alone.
  const ScopedAllocStrategy strategy(kStrategyProcessHeap);
  globals.Clear();
}

void ScriptLibrary::EndRun() {
  ClearRun();
  ReleaseKept();
  CloseScriptFilesLeftOpen();
  // The flags are reset last: a stop or pause requested during the clean-up ends with this run.
  stop.store(0);
  paused.store(0);
}

ScriptLibrary* ScriptLibraryInstance() noexcept { return instance.load(std::memory_order_acquire); }

void SetScriptLibraryInstance(ScriptLibrary* library) noexcept {
  // The pointer is published before the run control and script names are installed; null takes the
  // same path and removes all three.
  instance.store(library, std::memory_order_release);
  InstallRunControl(library);
  InstallScriptNames(library);
}

}  // namespace orbenta
