#pragma once

// The windows that scripts make, as the desktop program makes them. The engine knows a window only
// by its number; here every number stands for a real window (a script window, or a graph window
// inside one), made, shown, painted and closed on the GUI thread whichever thread asks. A thread
// other than the GUI thread waits for its request to be carried out there; the GUI never waits
// for that thread, so the wait always ends.
//
// What happens to a window (mouse, keys, wheel, resizing, closing) is queued as messages with the
// codes and parameter layout of the system the scripts were written for, and a script takes them
// one by one with GetMessage. A window stays open after the run that made it until the user
// closes it; the program closes what is left when it ends.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "script/builtins/script_windows.h"

namespace orbenta::app {

// Message codes of the queue.
enum ScriptMessageCode : uint32_t {
  kMessageSize = 0x0005,
  kMessageClose = 0x0010,
  kMessageKeyDown = 0x0100,
  kMessageKeyUp = 0x0101,
  kMessageChar = 0x0102,
  kMessageMouseMove = 0x0200,
  kMessageLeftButtonDown = 0x0201,
  kMessageLeftButtonUp = 0x0202,
  kMessageLeftButtonDoubleClick = 0x0203,
  kMessageRightButtonDown = 0x0204,
  kMessageRightButtonUp = 0x0205,
  kMessageRightButtonDoubleClick = 0x0206,
  kMessageMiddleButtonDown = 0x0207,
  kMessageMiddleButtonUp = 0x0208,
  kMessageMiddleButtonDoubleClick = 0x0209,
  kMessageMouseWheel = 0x020A,
};

// The button and key flags of a mouse message's wParam.
enum ScriptMouseFlags : uint64_t {
  kMouseLeftButton = 0x01,
  kMouseRightButton = 0x02,
  kMouseShift = 0x04,
  kMouseControl = 0x08,
  kMouseMiddleButton = 0x10,
};

// The key code of a key message's wParam for a Qt key (letters and digits are their upper-case
// characters); 0 for a key that has none.
uint32_t VirtualKeyOf(int qtKey);

class QtScriptWindows : public QObject, public ScriptWindows {
  Q_OBJECT

 public:
  // At most this many messages wait in the queue; what comes beyond is dropped.
  static constexpr std::size_t kQueueLimit = 10000;
  // A key message's lParam carries the key's character (0 for none) in these bits, above the
  // 32 bits of repeat count and flags; TranslateMessage turns it into a character message.
  static constexpr int kCharacterShift = 32;

  // How graph windows are made inside script windows and drawn on; given by the graph area. Each
  // runs on the GUI thread. Without them no graph window can be made.
  struct GraphHooks {
    std::function<QWidget*(QWidget* parent, const QRect& frame)> create;
    std::function<void(QWidget* graph, double x, double y, uint32_t colour)> plotPoint;
    std::function<void(QWidget* graph, double xFrom, double xTo, double yFrom, double yTo)> setScale;
  };

  explicit QtScriptWindows(QObject* parent = nullptr);
  ~QtScriptWindows() override;

  // GUI thread only.
  void SetGraphHooks(GraphHooks hooks);
  // The window of a number; null when there is none (any more). GUI thread only.
  QWidget* Window(uint64_t window) const;
  // Closes every window scripts made and wakes whoever waits for their messages.
  void CloseAll();

  std::optional<uint64_t> CreateScriptWindow(int32_t x, int32_t y, int32_t w, int32_t h) override;
  std::optional<uint64_t> CreateGraphWindow(int32_t parentKind, uint64_t parent, int32_t x, int32_t y, int32_t w,
                                            int32_t h) override;
  std::optional<uint64_t> GraphWindowHandle(uint64_t graphWindow) override;
  void ShowWindow(uint64_t window) override;
  void HideWindow(uint64_t window) override;
  bool IsWindow(uint64_t window) override;
  bool UpdateWindow(uint64_t window) override;
  std::optional<ScriptMessage> GetMessage(uint64_t window) override;
  void DispatchMessage(const ScriptMessage& message) override;
  void TranslateMessage(const ScriptMessage& message) override;
  void PlotPoint(uint64_t graphWindow, double x, double y, uint32_t colour) override;
  void SetGraphScale(uint64_t graphWindow, double a, double b, double c, double d) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Record {
    QPointer<QWidget> widget;  // read and written on the GUI thread only
    uint64_t parent = 0;       // the window it lies in; 0 for a script window
    bool graph = false;
    bool alive = true;
  };
  struct Queued {
    ScriptMessage message;
    std::vector<uint64_t> windows;  // the message's window and the windows it lies in
  };

  // Runs `work` on the GUI thread and waits for it; false when it could not run there.
  bool OnGui(const std::function<void()>& work);
  uint64_t Register(QWidget* widget, uint64_t parent, bool graph);
  // The number of a widget; 0 for none. Takes mutex_.
  uint64_t NumberOf(const QObject* widget) const;
  // Queues a message of window `window`; at the front for a character made from a key.
  void Queue(ScriptMessage message, bool front);
  // Wakes every wait for a message, on any thread, to look again.
  void WakeWaits();
  std::vector<uint64_t> WindowChain(uint64_t window) const;  // under mutex_
  uint32_t Now() const;

  mutable std::mutex mutex_;  // guards windows_, queue_, nextNumber_ and closed_
  std::condition_variable arrived_;
  std::map<uint64_t, Record> windows_;
  std::deque<Queued> queue_;
  uint64_t nextNumber_ = 1;
  bool closed_ = false;
  GraphHooks hooks_;  // GUI thread
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace orbenta::app
