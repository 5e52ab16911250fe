/*
 * Runs the two shared lock checks on LightMutex: one covers try_lock and unlock, the other has
 * threads contend for one or two locks.
 */
#include "runtime/light_mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "runtime/mutex_contention.h"

namespace orbenta {
namespace {

TEST(LightMutex, TryLockFailsWhileTakenAndSucceedsOnceGivenBack) {
  test::ExpectTryLockFailsWhileTakenAndSucceedsOnceGivenBack<LightMutex>();
}

TEST(LightMutex, ContendingThreadsEachGetTheSectionToThemselves) {
  test::ExpectContendingThreadsEachGetTheSectionToThemselves<LightMutex>();
}

}  // namespace
}  // namespace orbenta
