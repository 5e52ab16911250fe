#pragma once

#include <QObject>

#include <functional>

namespace orbenta::ui {

// Work carried to the thread of a QObject (the GUI thread, as a rule) through Qt's event queue.
// Qt's queue and its blocking call synchronise with futexes inside Qt, which the thread sanitizer
// does not see; these hand the work over through a lock and a condition variable of ours as well,
// so the sanitizer sees that what the sender wrote comes before the work, and the work before
// what the sender reads after the wait.

// Queues work to run on receiver's thread and returns at once. False: Qt refused the call (the
// work is dropped). Work still queued when receiver goes is dropped unrun.
bool PostToThreadOf(QObject* receiver, std::function<void()> work);

// Runs work on receiver's thread and waits until it has run, or was dropped unrun because
// receiver went first; true when it ran. On receiver's own thread, work runs at once. The thread
// of receiver must never wait for the calling thread.
bool RunOnThreadOf(QObject* receiver, const std::function<void()>& work);

}  // namespace orbenta::ui
