#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/clock.h"

namespace orbenta {

// The execution log: while enabled, trace calls append lines
// "H:M:S.ms text\r\n" (local time, no leading zeros) to a numbered file
// "<folder>N.dat". Nothing is written once the log files that existed when
// the file was chosen have reached the size limit.
class TraceLog {
 public:
  using Clock = std::function<platform::LocalTimeOfDay()>;

  explicit TraceLog(Clock clock = platform::LocalTimeNow);

  // Settings given by the options file loader. The folder ends in "/".
  void SetFolder(std::string folder);
  void SetEnabled(bool enabled);
  void SetSizeLimit(int64_t bytes);
  void SetCurrentFileName(std::string fileName);

  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  // Whether the process's log (GlobalTraceLog) is enabled, in one load: the
  // evaluation asks at every list.
  static bool GlobalEnabled() { return globalEnabled_.load(std::memory_order_relaxed); }
  int64_t SizeLimit() const;
  std::string Folder() const;
  std::string CurrentFileName() const;
  // Total size of the log files that existed when the file name was last chosen.
  int64_t ExistingSize() const;

  // Chooses the file name (NextFileName), unless the current one is the name
  // NextFileName last gave in the folder and nothing was written to it yet.
  // Each thread keeps its own line buffer, so `threadSlots` (the number of
  // threads the caller expects) is only a hint.
  void Init(int32_t threadSlots);

  // The first "<folder>N.dat", N = 0, 1, 2 ..., that does not exist; the
  // existing size becomes the sum of the sizes of the files passed. Nullopt
  // when no folder is set.
  std::optional<std::string> NextFileName();

  // Writes one line when enabled, the limit is above 0, the existing size is
  // below it and the text is not empty.
  void Write(std::string_view text);
  // Writes a followed by b as one line, when enabled.
  void WriteConcat(std::string_view a, std::string_view b);
  // When enabled, writes the format with every "[%]" replaced by a and every
  // "{%}" or "{ % }" replaced by b.
  void WriteFormatted(std::string_view format, std::string_view a, std::string_view b);

  // The steps of Write: append a line to the calling thread's buffer; write
  // the buffer to the file and clear it; clear it without writing.
  void FormatLine(std::string_view text);
  void Flush();
  void ClearBuffer();

  // The text of a line's time stamp, "9:5:3.7".
  static std::string FormatTimestamp(const platform::LocalTimeOfDay& time);

  // Holds back the lines the calling thread writes while it lives: the
  // outermost hold on the thread writes them when it ends. Drop takes back
  // the lines written since the hold began (a computation that gives its
  // work back to another that writes them again). Commit writes the lines
  // every open hold of the thread holds and ends their holding: a
  // computation that can no longer give its work back (it called a user
  // function, whose lines would otherwise wait for it).
  class Hold {
   public:
    explicit Hold(TraceLog& log);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void Drop();
    static void Commit(TraceLog& log);
    // Takes back the last `count` lines the calling thread wrote, where
    // holds still hold them all; false, with nothing taken back, where they
    // do not.
    static bool DropLast(TraceLog& log, uint64_t count);

   private:
    TraceLog& log_;
    size_t mark_;
    uint64_t lines_;
    uint64_t turn_;
  };

  // The lines the calling thread has written, less the dropped ones.
  static uint64_t LinesWritten();
  // The next `count` lines the calling thread writes are left out: lines
  // another computation already wrote for the same steps.
  static void SkipLines(uint64_t count);
  // How many of them are still to be left out.
  static uint64_t LinesToSkip();

 private:
  Clock clock_;
  std::atomic<bool> enabled_{false};
  static inline std::atomic<bool> globalEnabled_{false};

  mutable std::mutex settingsMutex_;  // guards folder_, currentFileName_, lastChosen_, existingSize_, sizeLimit_
  std::string folder_;
  std::string currentFileName_;
  // The name NextFileName last gave in the folder, until a line goes to it.
  std::string lastChosen_;
  int64_t existingSize_ = 0;
  int64_t sizeLimit_ = 0;

  std::mutex buffersMutex_;  // guards lineBuffers_
  std::unordered_map<uint32_t, std::string> lineBuffers_;  // by kernel thread id

  std::mutex fileMutex_;  // one line at a time reaches the file, so lines never interleave

  size_t BufferedSize();
  void TruncateBuffer(size_t size);
};

// The one execution log of the process.
TraceLog& GlobalTraceLog();

}  // namespace orbenta
