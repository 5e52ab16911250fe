/*
 * Collects trace lines in one buffer per thread and appends them to a numbered log file. Write
 * checks the settings, formats the line into the calling thread's buffer and flushes it at once,
 * unless a Hold is open on that thread; then the lines wait for the outermost Hold to end or for
 * Commit. Thread-local counters record open holds, written lines and lines to skip, so they need
 * no lock. Separate mutexes guard settings, buffers and the file, and none is taken while another
 * of them is held.
 */
#include "runtime/trace_log.h"

#include <cstdio>
#include <memory>

#include "platform/file_status.h"
#include "platform/thread_id.h"
#include "runtime/file_helpers.h"
#include "runtime/number_text.h"

namespace orbenta {
namespace {

constexpr std::string_view kFileExtension = ".dat";
constexpr std::string_view kLineEnd = "\r\n";

void ReplaceAll(std::string& text, std::string_view marker, std::string_view replacement) {
  size_t at = 0;
  while ((at = text.find(marker, at)) != std::string::npos) {
    text.replace(at, marker.size(), replacement);
    // Continues after the inserted text, so a replacement that contains the marker is not replaced
    // again without end.
    at += replacement.size();
  }
}

// The holds open on this thread (TraceLog::Hold), and the turn they
// belong to: Commit ends a turn, and the holds of an ended turn hold nothing.
thread_local int tHolds = 0;
thread_local uint64_t tHoldTurn = 0;
// The lines this thread has written (dropped ones taken back), and the
// lines it is still to leave out (SkipLines).
thread_local uint64_t tLines = 0;
thread_local uint64_t tSkipped = 0;

}  // namespace

TraceLog::TraceLog(Clock clock) : clock_(std::move(clock)) {}

void TraceLog::SetFolder(std::string folder) {
  std::lock_guard lock(settingsMutex_);
  folder_ = std::move(folder);
  // Forgets the choice made in the old folder, so the next Init looks for a free name in the new
  // one.
  lastChosen_.clear();
}

void TraceLog::SetEnabled(bool enabled) {
  enabled_.store(enabled, std::memory_order_relaxed);
  // The static copy follows the process's log alone; other TraceLog objects leave it as it is.
  if (this == &GlobalTraceLog()) globalEnabled_.store(enabled, std::memory_order_relaxed);
}

void TraceLog::SetSizeLimit(int64_t bytes) {
  std::lock_guard lock(settingsMutex_);
  sizeLimit_ = bytes;
}

void TraceLog::SetCurrentFileName(std::string fileName) {
  std::lock_guard lock(settingsMutex_);
  currentFileName_ = std::move(fileName);
}

int64_t TraceLog::SizeLimit() const {
  std::lock_guard lock(settingsMutex_);
  return sizeLimit_;
}

std::string TraceLog::Folder() const {
  std::lock_guard lock(settingsMutex_);
  return folder_;
}

std::string TraceLog::CurrentFileName() const {
  std::lock_guard lock(settingsMutex_);
  return currentFileName_;
}

int64_t TraceLog::ExistingSize() const {
  std::lock_guard lock(settingsMutex_);
  return existingSize_;
}

void TraceLog::Init(int32_t threadSlots) {
  {
    // A name just chosen in this folder, to which nothing was written yet, is still the next one.
    std::lock_guard lock(settingsMutex_);
    if (!currentFileName_.empty() && currentFileName_ == lastChosen_) return;
  }
  // The lock above is released first because NextFileName takes the same mutex, which is not
  // recursive.
  std::optional<std::string> name = NextFileName();
  std::lock_guard lock(settingsMutex_);
  // Without a folder the name becomes empty, and Flush then leaves the lines in their buffers.
  currentFileName_ = name.value_or(std::string());
}

std::optional<std::string> TraceLog::NextFileName() {
  std::lock_guard lock(settingsMutex_);
  if (folder_.empty()) {
    return std::nullopt;
  }
  int64_t total = 0;
  for (int64_t n = 0;; ++n) {
    std::string name = folder_ + std::to_string(n) + std::string(kFileExtension);
    const std::filesystem::path file = AnsiPathToFileSystem(name);
    int error = 0;
    // The first number for which no size can be read ends the search. If 0.dat has 100 bytes,
    // 1.dat has 50 and 2.dat is absent, the name is 2.dat and the existing size 150.
    const std::optional<int64_t> size = platform::SizeAt(file, error);
    if (!size) {
      existingSize_ = total;
      lastChosen_ = name;
      return name;
    }
    total += *size;
  }
}

void TraceLog::Write(std::string_view text) {
  if (!Enabled()) {
    return;
  }
  {
    std::lock_guard lock(settingsMutex_);
    // The existing size does not grow with the lines written now, so the limit is not applied to
    // the current file's growth; that file counts when a later name is chosen. A limit of 0 turns
    // writing off.
    if (sizeLimit_ <= 0 || existingSize_ >= sizeLimit_) {
      return;
    }
  }
  if (text.empty()) {
    return;
  }
  // Comes after the other tests, so a line that would not have been written anyway does not use up
  // the count. Skipped lines are not added to tLines.
  if (tSkipped != 0) {
    --tSkipped;
    return;
  }
  FormatLine(text);
  ++tLines;
  if (tHolds == 0) Flush();
}

void TraceLog::WriteConcat(std::string_view a, std::string_view b) {
  // Saves building the joined text while the log is off; Write tests again.
  if (!Enabled()) {
    return;
  }
  std::string line(a);
  line += b;
  Write(line);
}

void TraceLog::WriteFormatted(std::string_view format, std::string_view a, std::string_view b) {
  if (!Enabled()) {
    return;
  }
  std::string line(format);
  ReplaceAll(line, "[%]", a);
  ReplaceAll(line, "{%}", b);
  ReplaceAll(line, "{ % }", b);
  Write(line);
}

std::string TraceLog::FormatTimestamp(const platform::LocalTimeOfDay& time) {
  return IntToAnsiText(time.hour) + ":" + IntToAnsiText(time.minute) + ":" + IntToAnsiText(time.second) + "." +
         IntToAnsiText(time.millisecond);
}

void TraceLog::FormatLine(std::string_view text) {
  std::string line = FormatTimestamp(clock_());
  line += ' ';
  line += text;
  line += kLineEnd;
  // The line is complete before the lock is taken, so other threads wait just for the append.
  std::lock_guard lock(buffersMutex_);
  lineBuffers_[platform::CurrentThreadId()] += line;
}

void TraceLog::Flush() {
  const std::string fileName = CurrentFileName();
  if (fileName.empty()) {
    return;
  }
  std::string pending;
  {
    std::lock_guard lock(buffersMutex_);
    auto found = lineBuffers_.find(platform::CurrentThreadId());
    if (found == lineBuffers_.end()) {
      return;
    }
    // Takes the text out under the lock, so the slow file write below does not hold up threads
    // that are adding lines.
    pending.swap(found->second);
    lineBuffers_.erase(found);  // threads come and go; an empty buffer is not kept
  }
  if (pending.empty()) {
    return;
  }
  {
    std::lock_guard lock(settingsMutex_);
    // From here the name counts as used, even if opening the file fails, and the next Init chooses
    // again.
    if (lastChosen_ == fileName) lastChosen_.clear();
  }
  std::lock_guard lock(fileMutex_);
  // Binary append mode keeps the "\r\n" bytes unchanged. The file is declared after the lock and
  // so is closed before the lock is released.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(AnsiPathToFileSystem(fileName).c_str(), "ab"),
                                                       &std::fclose);
  if (!file) {
    return;  // the log loses the line; a log must never stop the program
  }
  std::fwrite(pending.data(), 1, pending.size(), file.get());
}

void TraceLog::ClearBuffer() {
  std::lock_guard lock(buffersMutex_);
  lineBuffers_.erase(platform::CurrentThreadId());
}

size_t TraceLog::BufferedSize() {
  std::lock_guard lock(buffersMutex_);
  const auto found = lineBuffers_.find(platform::CurrentThreadId());
  return found == lineBuffers_.end() ? 0 : found->second.size();
}

void TraceLog::TruncateBuffer(size_t size) {
  std::lock_guard lock(buffersMutex_);
  const auto found = lineBuffers_.find(platform::CurrentThreadId());
  // Can only shorten: a buffer that was flushed since the size was taken stays as it is.
  if (found != lineBuffers_.end() && found->second.size() > size) found->second.resize(size);
}

uint64_t TraceLog::LinesWritten() { return tLines; }

void TraceLog::SkipLines(uint64_t count) { tSkipped = count; }

uint64_t TraceLog::LinesToSkip() { return tSkipped; }

// Remembers the buffer size and line count at the start, so that Drop can return to both.
TraceLog::Hold::Hold(TraceLog& log) : log_(log), mark_(log.BufferedSize()), lines_(tLines), turn_(tHoldTurn) {
  ++tHolds;
}

TraceLog::Hold::~Hold() {
  // A hold whose turn was ended by Commit must not count down: Commit already set the count to 0,
  // and it would go below zero.
  if (turn_ == tHoldTurn && --tHolds == 0) log_.Flush();
}

void TraceLog::Hold::Drop() {
  if (turn_ != tHoldTurn) return;
  // Buffer and line count go back together, or DropLast would later work with a wrong count. The
  // hold itself stays open.
  log_.TruncateBuffer(mark_);
  tLines = lines_;
}

bool TraceLog::Hold::DropLast(TraceLog& log, uint64_t count) {
  // Without an open hold the lines may already be in the file; the second test keeps tLines from
  // wrapping below zero.
  if (tHolds == 0 || count > tLines) return false;
  if (count == 0) return true;
  std::lock_guard lock(log.buffersMutex_);
  const auto found = log.lineBuffers_.find(platform::CurrentThreadId());
  if (found == log.lineBuffers_.end()) return false;
  std::string& buffer = found->second;
  // Each line ends with kLineEnd: the start of the last `count` lines.
  size_t start = buffer.size();
  for (uint64_t i = 0; i < count; ++i) {
    if (start < kLineEnd.size()) return false;
    const size_t before = start - kLineEnd.size();
    // The search starts just before the line's own ending, to find the ending of the line in
    // front. In "x\r\ny\r\n" start is 6 and before is 4; the ending found at 1 makes the new start
    // 3.
    const size_t end = before == 0 ? std::string::npos : buffer.rfind(kLineEnd, before - 1);
    start = end == std::string::npos ? 0 : end + kLineEnd.size();
    // The buffer's beginning is reached with lines still to take back. Nothing has been changed
    // yet, since the resize comes after the loop.
    if (start == 0 && i + 1 < count) return false;
  }
  buffer.resize(start);
  tLines -= count;
  return true;
}

void TraceLog::Hold::Commit(TraceLog& log) {
  if (tHolds == 0) return;
  tHolds = 0;
  // Marks the holds still open as ended, so their Drop and destructor do nothing from now on.
  ++tHoldTurn;
  log.Flush();
}

TraceLog& GlobalTraceLog() {
  // Never destroyed: destructors of other statics may still trace at exit.
  static TraceLog& log = *new TraceLog();
  return log;
}

}  // namespace orbenta
