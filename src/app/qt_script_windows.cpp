/*
 * Gives scripts numbered windows and a queue of messages made from those windows' Qt events. Work
 * on widgets goes through OnGui to the GUI thread, while the records and the queue are shared
 * between threads under mutex_. Register numbers a widget and installs the event filter, which
 * turns its input, close and resize events into messages; GetMessage takes them out again, waiting
 * on either kind of thread. TranslateMessage and DispatchMessage then act on a message the script
 * has taken. CloseAll bars new windows, ends the waits and deletes the windows that have no
 * parent.
 */
#include "app/qt_script_windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "app/run_dialog.h"
#include "runtime/run_control.h"
#include "script/values/xvariable.h"
#include "ui/event_wait.h"
#include "ui/thread_handoff.h"

namespace orbenta::app {
namespace {

// How long a wait for a message off the GUI thread sleeps before it looks at the stop flag again.
constexpr std::chrono::milliseconds kMessageRecheck{20};

using ui::OnGuiThread;

// Two 16-bit words in one parameter: `low` in bits 0 to 15, `high` in bits 16 to 31.
uint64_t Words(int low, int high) {
  // The casts to 16 bits stop a negative low word from spilling into the high one: Words(-1, 2) is
  // 0x2FFFF.
  return (static_cast<uint64_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}

// The flags tell what is held at the event, so a left press carries the left flag, while the
// release of that button no longer does.
uint64_t MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint64_t flags = 0;
  if (buttons & Qt::LeftButton) flags |= kMouseLeftButton;
  if (buttons & Qt::RightButton) flags |= kMouseRightButton;
  if (buttons & Qt::MiddleButton) flags |= kMouseMiddleButton;
  if (modifiers & Qt::ShiftModifier) flags |= kMouseShift;
  if (modifiers & Qt::ControlModifier) flags |= kMouseControl;
  return flags;
}

// The code of a button's press, release or double click; 0 for another button.
uint32_t ButtonMessage(Qt::MouseButton button, QEvent::Type type) {
  // Relies on each button's codes following one another in the order press, release, double click.
  const int step = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
  switch (button) {
    case Qt::LeftButton: return kMessageLeftButtonDown + step;
    case Qt::RightButton: return kMessageRightButtonDown + step;
    case Qt::MiddleButton: return kMessageMiddleButtonDown + step;
    default: return 0;
  }
}

ScriptPoint PointOf(const QPointF& global) {
  // The casts cut towards zero rather than round: 10.7 becomes 10 and -0.5 becomes 0.
  return ScriptPoint{static_cast<int32_t>(global.x()), static_cast<int32_t>(global.y())};
}

}  // namespace

// Maps a Qt key to the Windows virtual-key code by its offset within a run or by the table, so F5
// gives 0x70 + 4 = 0x74. Letters give their capital's code whatever the Shift state; a key outside
// the table gives 0, and its message is still queued.
uint32_t VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint32_t>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<uint32_t>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<uint32_t>(0x70 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

QtScriptWindows::QtScriptWindows(QObject* parent) : QObject(parent) {}

QtScriptWindows::~QtScriptWindows() {
  // Widgets may be deleted only on the GUI thread. Closing them here, while the mutex and the
  // records still exist, matters because each widget's destroyed handler uses both.
  if (OnGuiThread()) CloseAll();
}

// The hooks are read on the GUI thread without mutex_, so they must be set there or before any
// script can use them.
void QtScriptWindows::SetGraphHooks(GraphHooks hooks) { hooks_ = std::move(hooks); }

// Runs the work on the GUI thread and returns after it, which is why callers may capture their
// locals by reference. Without an application the work does not run, and the caller's preset
// result (false or empty) stands.
bool QtScriptWindows::OnGui(const std::function<void()>& work) {
  if (OnGuiThread()) {
    work();
    return true;
  }
  if (QCoreApplication::instance() == nullptr) return false;
  // The GUI thread never waits for the asking thread, so this wait ends.
  return ui::RunOnThreadOf(this, work);
}

// Numbers come from a rising counter, and a record outlives its widget with `alive` cleared. An
// old number therefore finds a dead record, not some newer window.
uint64_t QtScriptWindows::Register(QWidget* widget, uint64_t parent, bool graph) {
  uint64_t number = 0;
  {
    const std::lock_guard hold(mutex_);
    number = nextNumber_++;
    windows_[number] = Record{widget, parent, graph, true};
  }
  widget->installEventFilter(this);
  connect(widget, &QObject::destroyed, this, [this, number] {
    {
      const std::lock_guard hold(mutex_);
      const auto found = windows_.find(number);
      if (found != windows_.end()) found->second.alive = false;
    }
    // A script may be waiting for a message of this window; it must look again to find that the
    // window is gone.
    WakeWaits();
  });
  return number;
}

// The bare pointer is used after the lock is released, so call this on the GUI thread, where the
// widget cannot be deleted in between.
QWidget* QtScriptWindows::Window(uint64_t window) const {
  const std::lock_guard hold(mutex_);
  const auto found = windows_.find(window);
  return found == windows_.end() || !found->second.alive ? nullptr : found->second.widget.data();
}

uint64_t QtScriptWindows::NumberOf(const QObject* widget) const {
  const std::lock_guard hold(mutex_);
  for (const auto& [number, record] : windows_) {
    if (record.alive && record.widget == widget) return number;
  }
  // No match gives 0, which also marks "no parent" in a record, so 0 must not be a window's
  // number.
  return 0;
}

void QtScriptWindows::CloseAll() {
  std::vector<QPointer<QWidget>> open;
  {
    const std::lock_guard hold(mutex_);
    // Set before the deletions, so that no create request served during them adds a window and
    // waiting GetMessage calls end.
    closed_ = true;
    for (const auto& [number, record] : windows_) {
      if (record.alive && record.parent == 0) open.push_back(record.widget);
    }
  }
  WakeWaits();
  // Deleted outside the lock, because the destroyed handler takes mutex_ again. The QPointers skip
  // a window that has gone as a consequence of an earlier deletion.
  for (const QPointer<QWidget>& window : open) {
    if (!window.isNull()) delete window.data();
  }
}

std::optional<uint64_t> QtScriptWindows::CreateScriptWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::optional<uint64_t> made;
  OnGui([&] {
    {
      const std::lock_guard hold(mutex_);
      if (closed_) return;
    }
    auto* window = new CRunDlg(nullptr);
    window->move(x, y);
    // Negative sizes from a script count as 0.
    window->resize(std::max(w, 0), std::max(h, 0));
    window->update();
    made = Register(window, 0, false);
  });
  return made;
}

std::optional<uint64_t> QtScriptWindows::CreateGraphWindow(int32_t parentKind, uint64_t parent, int32_t x, int32_t y,
                                                          int32_t w, int32_t h) {
  std::optional<uint64_t> made;
  OnGui([&] {
    if (!hooks_.create) return;
    bool parentIsGraph = false;
    QWidget* host = nullptr;
    {
      const std::lock_guard hold(mutex_);
      const auto found = windows_.find(parent);
      if (closed_ || found == windows_.end() || !found->second.alive) return;
      parentIsGraph = found->second.graph;
      host = found->second.widget.data();
    }
    // The caller's idea of the parent must agree with the record: a graph window's number passed
    // with another kind, or the reverse, makes nothing.
    if (host == nullptr || parentIsGraph != (parentKind == kRefGraphWindow)) return;
    QWidget* graph = hooks_.create(host, QRect(x, y, std::max(w, 0), std::max(h, 0)));
    if (graph == nullptr) return;
    // Shown before Register installs the filter, so events sent during this call do not reach the
    // script's queue.
    graph->show();
    made = Register(graph, parent, true);
  });
  return made;
}

// The handle is the window's own number. The check looks at the record's graph flag, not at
// `alive`; PlotPoint and SetGraphScale use it to turn away numbers of ordinary windows.
std::optional<uint64_t> QtScriptWindows::GraphWindowHandle(uint64_t graphWindow) {
  const std::lock_guard hold(mutex_);
  const auto found = windows_.find(graphWindow);
  if (found == windows_.end() || !found->second.graph) return std::nullopt;
  return graphWindow;
}

void QtScriptWindows::ShowWindow(uint64_t window) {
  OnGui([&] {
    QWidget* widget = Window(window);
    if (widget == nullptr) return;
    if (widget->isWindow()) {
      widget->showNormal();
    } else {
      widget->show();
    }
    // Paints at once instead of leaving it to the event loop, so the content is up to date when
    // the script goes on.
    widget->repaint();
  });
}

void QtScriptWindows::HideWindow(uint64_t window) {
  OnGui([&] {
    if (QWidget* widget = Window(window)) widget->hide();
  });
}

bool QtScriptWindows::IsWindow(uint64_t window) {
  // Any thread: only the record's flag is read, never the widget.
  const std::lock_guard hold(mutex_);
  const auto found = windows_.find(window);
  return found != windows_.end() && found->second.alive;
}

bool QtScriptWindows::UpdateWindow(uint64_t window) {
  bool painted = false;
  OnGui([&] {
    if (QWidget* widget = Window(window)) {
      widget->repaint();
      painted = true;
    }
  });
  return painted;
}

// Lists the window and its ancestors, nearest first: graph window 2 inside window 1 gives {2, 1}.
// The caller must hold mutex_. The size test bounds the walk even if the parent numbers formed a
// ring.
std::vector<uint64_t> QtScriptWindows::WindowChain(uint64_t window) const {
  std::vector<uint64_t> chain;
  for (uint64_t number = window; number != 0 && chain.size() <= windows_.size();) {
    chain.push_back(number);
    const auto found = windows_.find(number);
    number = found == windows_.end() ? 0 : found->second.parent;
  }
  return chain;
}

void QtScriptWindows::Queue(ScriptMessage message, bool front) {
  {
    const std::lock_guard hold(mutex_);
    // At the limit the new message is dropped and the older ones stay, even when it was meant for
    // the front.
    if (queue_.size() >= kQueueLimit) return;
    // The chain is stored with the message, so a wait on a parent window also receives what
    // happens in the windows inside it.
    Queued queued{message, WindowChain(message.window)};
    if (front) {
      queue_.push_front(std::move(queued));
    } else {
      queue_.push_back(std::move(queued));
    }
  }
  WakeWaits();
}

// Two kinds of wait need waking: threads sleeping on the condition variable and the GUI thread
// serving events inside GetMessage.
void QtScriptWindows::WakeWaits() {
  arrived_.notify_all();
  ui::WakeGuiWaits();
}

// Milliseconds on a clock that ignores changes of the system time; the 32-bit count wraps to 0
// after about 49.7 days.
uint32_t QtScriptWindows::Now() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  return static_cast<uint32_t>(elapsed.count());
}

// Sorts out other event types before NumberOf, which locks and searches all records. Events are
// only watched: each path hands them to the base filter.
bool QtScriptWindows::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close:
    case QEvent::Resize: break;
    default: return QObject::eventFilter(watched, event);
  }
  const uint64_t window = NumberOf(watched);
  if (window == 0) return QObject::eventFilter(watched, event);

  ScriptMessage message;
  message.window = window;
  message.time = Now();
  // A default for key, close and resize messages; wheel and mouse events replace it with their own
  // position.
  message.point = PointOf(QCursor::pos());
  if (type == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    message.message = kMessageMouseWheel;
    // The turn is signed in the high word: -120 with nothing held gives 0xFF880000. Unlike the
    // mouse messages below, lParam holds the global position, not the one in the window.
    message.wParam = Words(static_cast<int>(MouseFlags(wheel->buttons(), wheel->modifiers())), wheel->angleDelta().y());
    const QPoint global = wheel->globalPosition().toPoint();
    message.lParam = Words(global.x(), global.y());
    message.point = PointOf(wheel->globalPosition());
  } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    message.message = type == QEvent::KeyPress ? kMessageKeyDown : kMessageKeyUp;
    message.wParam = VirtualKeyOf(key->key());
    const QString text = key->text();
    // Keys whose text is empty or longer than one UTF-16 unit carry 0, and TranslateMessage makes
    // no character of them.
    const uint64_t character = text.size() == 1 ? text.at(0).unicode() : 0;
    // Repeat count 1; a release has the previous-state and transition bits set.
    const uint64_t flags = type == QEvent::KeyPress ? (key->isAutoRepeat() ? 0x40000000u : 0u) : 0xC0000000u;
    // The character travels in the upper part of lParam until TranslateMessage takes it out. An
    // auto-repeated press has 0x40000001 in the low 32 bits.
    message.lParam = 1 | flags | (type == QEvent::KeyPress ? character << kCharacterShift : 0);
  } else if (type == QEvent::Close) {
    message.message = kMessageClose;
  } else if (type == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    message.message = kMessageSize;
    message.lParam = Words(size.width(), size.height());
  } else {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    message.message = type == QEvent::MouseMove ? kMessageMouseMove : ButtonMessage(mouse->button(), type);
    if (message.message == 0) return QObject::eventFilter(watched, event);
    message.wParam = MouseFlags(mouse->buttons(), mouse->modifiers());
    const QPoint position = mouse->position().toPoint();
    message.lParam = Words(position.x(), position.y());
    message.point = PointOf(mouse->globalPosition());
  }
  Queue(message, false);
  // The window handles the event as it would anyway.
  return QObject::eventFilter(watched, event);
}

// Takes the oldest message of the window or of one inside it, leaving other windows' messages in
// their order. The queue is searched before the end conditions, so messages left by a closed
// window are still handed out; the result is empty only once none is left and none can come.
std::optional<ScriptMessage> QtScriptWindows::GetMessage(uint64_t window) {
  std::optional<ScriptMessage> message;
  bool ended = false;
  // Under mutex_: takes the window's first message, or finds that none can come any more (the
  // window is gone, the program is ending or the run stops).
  const auto look = [&] {
    const auto found = std::find_if(queue_.begin(), queue_.end(), [window](const Queued& queued) {
      return std::find(queued.windows.begin(), queued.windows.end(), window) != queued.windows.end();
    });
    if (found != queue_.end()) {
      message = found->message;
      queue_.erase(found);
      return true;
    }
    const auto record = windows_.find(window);
    ended = record == windows_.end() || !record->second.alive || closed_ || RunStopRequested();
    return ended;
  };
  if (ui::OnGuiThread()) {
    // The messages come from this thread's own events: they are served until one is queued.
    ui::ServeEventsUntil([&] {
      // Locked anew for each look, since the events served in between reach eventFilter, which
      // needs the mutex.
      const std::lock_guard hold(mutex_);
      return look();
    });
    return message;
  }
  std::unique_lock hold(mutex_);
  // A stop wakes no one here: it is seen at the next recheck.
  while (!look()) arrived_.wait_for(hold, kMessageRecheck);
  return message;
}

void QtScriptWindows::DispatchMessage(const ScriptMessage& message) {
  // The window has handled its event already; closing is what a script's own loop decides.
  if (message.message != kMessageClose) return;
  OnGui([&] {
    if (QWidget* widget = Window(message.window)) {
      // An embedded graph window is not a top-level window and is left open.
      if (widget->isWindow()) widget->close();
    }
  });
}

// Puts a character message in front of the queue for a key press that carried a character: a press
// of "a" gives wParam 0x61, and the next GetMessage for that window returns it.
void QtScriptWindows::TranslateMessage(const ScriptMessage& message) {
  if (message.message != kMessageKeyDown) return;
  const uint64_t character = (message.lParam >> kCharacterShift) & 0xFFFF;
  if (character == 0) return;
  ScriptMessage made = message;
  made.message = kMessageChar;
  made.wParam = character;
  // Keeps the repeat count and key flags and strips the character stored above them.
  made.lParam = message.lParam & 0xFFFFFFFFu;
  // The character comes before any later key message of the queue.
  Queue(made, true);
}

void QtScriptWindows::PlotPoint(uint64_t graphWindow, double x, double y, uint32_t colour) {
  OnGui([&] {
    QWidget* graph = Window(graphWindow);
    // Window releases the mutex before GraphWindowHandle locks it again. An unknown, dead or
    // ordinary window, or a hook that is not set, makes the call do nothing.
    if (graph != nullptr && hooks_.plotPoint && GraphWindowHandle(graphWindow)) hooks_.plotPoint(graph, x, y, colour);
  });
}

void QtScriptWindows::SetGraphScale(uint64_t graphWindow, double a, double b, double c, double d) {
  OnGui([&] {
    QWidget* graph = Window(graphWindow);
    if (graph != nullptr && hooks_.setScale && GraphWindowHandle(graphWindow)) hooks_.setScale(graph, a, b, c, d);
  });
}

}  // namespace orbenta::app
