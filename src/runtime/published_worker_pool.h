#pragma once

// The process's calculation worker pool as the layers below the number core
// see it: an object they only hand on (the global locks record the pool that
// was current when they started). The pool itself is the number core's
// (funclib/worker_pool.h), which publishes it when its workers start.

namespace orbenta {

class WorkerPool;

// Null until a pool is published; null again once it is withdrawn.
WorkerPool* CurrentWorkerPool();
void PublishWorkerPool(WorkerPool* pool);

}  // namespace orbenta
