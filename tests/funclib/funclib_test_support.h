#pragma once

// Fixtures for the library's long operations: a published library object and
// interpreter object, the collected warnings, and a library that lets a test
// look in on its operations.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "extnum/ext_test_support.h"
#include "funclib/operation_stack.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"
#include "platform/thread_id.h"
#include "runtime/cpu_throttle.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"
#include "support/waits.h"

namespace orbenta::test {

// The library's calculation workers, started for a test and stopped at its
// end. A fixture declares it after its other members, so that the workers
// start last and stop first.
class ScopedWorkers {
 public:
  ScopedWorkers(XFuncLib& library, int count) : library_(library) {
    WorkerThreadOptions threads;
    threads.usingThreads = true;
    threads.allThreadsCount = count;
    threads.monitorPeriod = std::chrono::milliseconds(20);
    library_.threads.StartThreads(threads);
  }
  ~ScopedWorkers() { library_.threads.StopThreads(); }
  ScopedWorkers(const ScopedWorkers&) = delete;
  ScopedWorkers& operator=(const ScopedWorkers&) = delete;

 private:
  XFuncLib& library_;
};

// A library whose two virtual operations let a test look in before they run.
class SpyLibrary : public XFuncLib {
 public:
  std::unique_ptr<ExtNumber> Summation(const ExtNumber* a, const ExtNumber* b, int32_t flags) override {
    summationFlags.push_back(flags);
    if (beforeSummation) beforeSummation();
    return XFuncLib::Summation(a, b, flags);
  }
  std::unique_ptr<ExtNumber> Multiplication(const ExtNumber* a, const ExtNumber* b, int32_t flags) override {
    if (beforeMultiplication) beforeMultiplication();
    return XFuncLib::Multiplication(a, b, flags);
  }

  std::vector<int32_t> summationFlags;
  std::function<void()> beforeSummation;
  std::function<void()> beforeMultiplication;
};

// The digit setting of the settings record for a scope: the start of a run
// (BuildDigitProductTable) copies it into the library.
class ScopedDigitSetting {
 public:
  explicit ScopedDigitSetting(int32_t baseCode) : previous_(App().options.TypeNumber) {
    App().options.TypeNumber = baseCode;
  }
  ~ScopedDigitSetting() { App().options.TypeNumber = previous_; }
  ScopedDigitSetting(const ScopedDigitSetting&) = delete;
  ScopedDigitSetting& operator=(const ScopedDigitSetting&) = delete;

 private:
  int32_t previous_;
};

// Publishes a library object for a scope. It computes on the arithmetic of
// the library it stands in for, so a test's choice of arithmetic reaches it.
class ScopedLibrary {
 public:
  explicit ScopedLibrary(XFuncLib& library) : previous_(FuncLibInstance()) {
    if (previous_ != nullptr) library.arithmetic = previous_->arithmetic.load();
    SetFuncLibInstance(&library);
  }
  ~ScopedLibrary() { SetFuncLibInstance(previous_); }
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;

 private:
  XFuncLib* previous_;
};

// Lets a library's stack store record the calling thread's frames (as the
// script thread's).
inline void RecordFramesOfThisThread(XFuncLib& library) {
  library.threads.stackStore.SetSlotCount(4);
  library.threads.stackStore.SetThreadIndex(0, 3);
}

// Waits until the top frame of a thread's operation stack is one `reached`
// says is, at most the waits' patience; false when it never comes.
template <typename Reached>
bool WaitForTopFrame(const XFuncLib& library, uint32_t threadId, Reached reached) {
  return WaitUntil([&] {
    const std::vector<RawStackFrame> frames = library.threads.stackStore.CopyRawStack(threadId);
    return !frames.empty() && reached(frames.back());
  });
}

inline bool IsKernelCall(const RawStackFrame& frame) {
  return frame.text != nullptr && std::string(frame.text) == "kernel";
}

// Runs `operation` on the calling thread, its frames recorded, and `control`
// on another thread once the operation's frame shows the kernel call (or the
// waits' patience has run out, a failure); answers the operation's value.
template <typename Operation, typename Control>
auto RunWhileInKernelCall(XFuncLib& library, Operation operation, Control control) {
  RecordFramesOfThisThread(library);
  const uint32_t self = platform::CurrentThreadId();
  std::thread watcher([&] {
    EXPECT_TRUE(WaitForTopFrame(library, self, &IsKernelCall)) << "the operation never reached the kernel call";
    control();
  });
  auto value = operation();
  watcher.join();
  return value;
}

// What a test reads of a collected record.
struct SeenRecord {
  int32_t type = 0;
  std::string text;
  int32_t line = 0;
  std::string number;  // Layout of the record's number
  int32_t value = 0;
};

// A library and an interpreter object published for one test, no cuts, an
// empty warning list.
class ArithmeticTest : public LibraryTest {
 protected:
  ArithmeticTest()
      : previousScript_(ScriptLibraryInstance()),
        previousThrottle_(GlobalCpuThrottle().Threshold()),
        previousClock_(App().cpuMhz.load()) {
    SetScriptLibraryInstance(&script_);
    ApplicationErrorReporter().ClearErrorRecords();
    // The digit loops yield the processor once the throttle's count has passed
    // its threshold; the tests are not about that.
    GlobalCpuThrottle().SetThreshold(std::numeric_limits<int64_t>::max());
    // An ordinary clock: the stage texts and progress of the frames are
    // refreshed as rarely as in a real run.
    App().cpuMhz = 3000;
  }
  ~ArithmeticTest() override {
    GlobalCpuThrottle().SetThreshold(previousThrottle_);
    App().cpuMhz = previousClock_;
    SetScriptLibraryInstance(previousScript_);
    ApplicationErrorReporter().ClearErrorRecords();
  }

  std::unique_ptr<ExtNumber> Apply(char operation, const ExtNumber* a, const ExtNumber* b, int32_t flags = 0) {
    switch (operation) {
      case '+':
        return library_.Summation(a, b, flags);
      case '-':
        return library_.Subtraction(a, b);
      case '*':
        return library_.Multiplication(a, b, flags);
      default:
        throw std::invalid_argument("unknown operation");
    }
  }

  // The records collected so far; the reporter is emptied.
  std::vector<SeenRecord> Warnings() {
    std::vector<SeenRecord> seen;
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
      seen.push_back({record.type, record.text.value_or(""), record.line,
                      record.number ? Layout(*record.number) : "null", record.value});
    });
    ApplicationErrorReporter().ClearErrorRecords();
    return seen;
  }

  ScriptLibrary script_;

 private:
  ScriptLibrary* previousScript_;
  int64_t previousThrottle_;
  int32_t previousClock_;
};

// Compact notation of the long golden cases: [-] digits [. digits], one
// character per digit in bases 10 and 16, two hexadecimal characters per digit
// in base 256.
inline std::unique_ptr<ExtNumber> FromCompact(std::string_view text, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  number->sign = 1;
  if (!text.empty() && text[0] == '-') {
    number->sign = -1;
    text.remove_prefix(1);
  }
  const size_t width = baseCode == kDigitCapacity256 ? 2 : 1;
  auto read = [&](std::string_view digits, DigitArray& out) {
    for (size_t i = 0; i + width <= digits.size(); i += width) {
      out.push_back(std::stoll(std::string(digits.substr(i, width)), nullptr, 16));
    }
  };
  const size_t point = text.find('.');
  read(text.substr(0, point), number->MutableLeft());
  if (point != std::string_view::npos) read(text.substr(point + 1), number->right.Mutable());
  number->SetLeftL(number->Left().size());
  number->rightL = number->right.size();
  return number;
}

inline std::string ToCompact(const ExtNumber& number) {
  std::string text = number.sign < 0 ? "-" : "";
  const bool wide = number.DigitCapacity == kDigitCapacity256;
  auto put = [&](int64_t d) {
    static const char* hex = "0123456789ABCDEF";
    if (wide) text += hex[(d >> 4) & 15];
    text += hex[d & 15];
  };
  for (uint64_t i = 0; i < number.LeftL(); ++i) put(number.Left().at(i).value);
  if (number.rightL > 0) {
    text += '.';
    for (uint64_t i = 0; i < number.rightL; ++i) put(number.right.at(i).value);
  }
  return text;
}

// Digit searches (roots, logarithms) driven against a known digit: how the
// number compares with candidate c's power when the true digit is `digit`
// (exact: the digit's power equals the number), and the candidates a search
// tries before it finishes.
inline ExtNumberCompare Against(int64_t c, int64_t digit, bool exact) {
  if (c < digit) return kExtGreater;
  if (c > digit) return kExtLess;
  return exact ? kExtEqual : kExtGreater;
}

template <class Search>
std::vector<int64_t> CandidatesTried(Search search, int64_t digit, bool exact, int32_t limit = 100) {
  std::vector<int64_t> tried;
  while (!search.Finished() && static_cast<int32_t>(tried.size()) < limit) {
    tried.push_back(search.Candidate());
    search.Take(Against(search.Candidate(), digit, exact));
  }
  return tried;
}

}  // namespace orbenta::test
