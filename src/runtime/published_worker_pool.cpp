/*
 * Shares one pool pointer, not owned here; the acquire load pairs with the release store across
 * threads.
 */
#include "runtime/published_worker_pool.h"

#include <atomic>

namespace orbenta {
namespace {
constinit std::atomic<WorkerPool*> gWorkerPool{nullptr};
}  // namespace

WorkerPool* CurrentWorkerPool() { return gWorkerPool.load(std::memory_order_acquire); }

void PublishWorkerPool(WorkerPool* pool) { gWorkerPool.store(pool, std::memory_order_release); }

}  // namespace orbenta
