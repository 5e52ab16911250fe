/*
 * These tests check that allocations are counted and that blocks go back to the place they came
 * from. They cover the class-level operators of CXAllocator, StrategyAllocator, the new handler
 * and, when ORBENTA_REPLACE_NEW is set, the global operators. Counters are shared by the whole
 * process, so a test takes a reading before its work and compares differences, not absolute
 * numbers. The strategy mode, the new handler and the attempt filter are process-wide too, and a
 * test that changes one puts it back for the tests that follow.
 */
#include "runtime/cx_allocator.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "runtime/alloc_statistics.h"
#include "runtime/alloc_strategy_allocator.h"
#include "runtime/memory_manager.h"

namespace orbenta {
namespace {

// Has no destructor and holds 48 bytes of cells. The byte expectations are written with sizeof, so
// the number of cells can change freely.
struct Digits : CXAllocator {
  int64_t cells[6] = {};
};

// Adds one to the caller's counter when destroyed. It keeps only the pointer, so the counter must
// outlive the object.
struct WithDestructor : CXAllocator {
  explicit WithDestructor(int* destroyed) : destroyed(destroyed) {}
  ~WithDestructor() { ++*destroyed; }
  int* destroyed;
};

// Model objects come from the memory manager with the calling thread's
// strategy; this fixture sets the one strategy of all threads and restores mode 0.
class ModelStrategy : public ::testing::Test {
 protected:
  // The mode reset has to come last, because UseForAllThreads itself switches to the one-for-all
  // mode. GoogleTest runs this after a failed assertion as well, so a failing test does not leave
  // its strategy to the next one.
  void TearDown() override {
    UseForAllThreads(kStrategyOfCaller);
    SetAllocMode(AllocRegistry(), kAllocModeNone);
  }
  // The mode is set before the push, so the strategy is pushed with one-for-all already in force.
  static void UseForAllThreads(AllocStrategy strategy) {
    SetAllocMode(AllocRegistry(), kAllocModeOneForAll);
    PushAllocStrategy(AllocRegistry(), 0, strategy);
  }
};

TEST(CXAllocator, ObjectsAndArraysAreCountedApartFromGlobalAllocations) {
  const AllocationStatistics before = CXAllocator::Statistics();
  auto* one = new Digits;
  auto* many = new Digits[5];
  const AllocationStatistics during = CXAllocator::Statistics();
  // The array of five counts as one allocation, so one object and one array make 2, not 6.
  EXPECT_EQ(during.allocations - before.allocations, 2);
  EXPECT_EQ(during.live - before.live, 2);
  // Only a lower bound: an array form may ask for more than its elements need, and the manager's
  // figure may include that.
  EXPECT_GE(during.bytes - before.bytes, static_cast<int64_t>(6 * sizeof(Digits)));
  EXPECT_NE(AllocatedBlockStrategy(one), 0) << "a block of the memory manager";
  delete one;
  delete[] many;
  const AllocationStatistics after = CXAllocator::Statistics();
  EXPECT_EQ(after.releases - before.releases, 2);
  EXPECT_EQ(after.live, before.live);
}

TEST(CXAllocator, DeletingNullCountsARelease) {
  const AllocationStatistics before = CXAllocator::Statistics();
  // The operators are called directly because the language leaves it open whether a delete
  // expression on a null pointer calls them at all.
  CXAllocator::operator delete(nullptr);
  CXAllocator::operator delete[](nullptr);
  EXPECT_EQ(CXAllocator::Statistics().releases - before.releases, 2);
}

TEST(CXAllocator, CountAllocationCountsOnlyFlagsZeroAndOne) {
  const AllocationStatistics before = CXAllocator::Statistics();
  CXAllocator::CountAllocation(1, 100);
  CXAllocator::CountAllocation(0, 0);
  CXAllocator::CountAllocation(7, 5);
  const AllocationStatistics after = CXAllocator::Statistics();
  // Flag 1 adds an allocation and flag 0 a release, while flag 7 adds neither. The bytes are added
  // whatever the flag is: 100 + 0 + 5 = 105.
  EXPECT_EQ(after.allocations - before.allocations, 1);
  EXPECT_EQ(after.releases - before.releases, 1);
  EXPECT_EQ(after.bytes - before.bytes, 105);
}

TEST(CXAllocator, EveryThreadsCountsAreSummedWhileItRunsAndAfterItEnded) {
  // Each thread counts for itself; a reading adds up the running threads and
  // the ones that have ended.
  const AllocationStatistics before = CXAllocator::Statistics();
  // Guards stage. Both sides wait with a predicate on it, so a notification sent before the other
  // side starts waiting is not lost.
  std::mutex mutex;
  std::condition_variable changed;
  int stage = 0;  // 1: the worker holds its objects; 2: it may let them go
  std::thread worker([&] {
    std::vector<Digits*> held;
    for (int i = 0; i < 5; ++i) held.push_back(new Digits);
    {
      std::unique_lock<std::mutex> lock(mutex);
      stage = 1;
      changed.notify_all();
      // Waiting releases the mutex, which lets the main thread see stage 1 and take its reading
      // while this thread is alive and holds five objects.
      changed.wait(lock, [&] { return stage == 2; });
    }
    for (Digits* object : held) delete object;
    // These three objects are made and released after the middle reading, so they show up only in
    // the final totals.
    for (int i = 0; i < 3; ++i) delete new Digits;
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return stage == 1; });
  }
  const AllocationStatistics during = CXAllocator::Statistics();
  EXPECT_EQ(during.allocations - before.allocations, 5);
  EXPECT_EQ(during.live - before.live, 5);
  {
    std::lock_guard<std::mutex> lock(mutex);
    stage = 2;
  }
  changed.notify_all();
  // The join makes sure that the thread has ended before the last reading, which therefore covers
  // the counts of a finished thread.
  worker.join();
  const AllocationStatistics after = CXAllocator::Statistics();
  // Five held objects and three short-lived ones make 8.
  EXPECT_EQ(after.allocations - before.allocations, 8);
  EXPECT_EQ(after.releases - before.releases, 8);
  EXPECT_EQ(after.live, before.live);
  // Exact here, unlike the array case above, since single objects are requested at just their own
  // size.
  EXPECT_EQ(after.bytes - before.bytes, static_cast<int64_t>(8 * sizeof(Digits)));
}

// An operator new declared in a class hides the global forms, placement included. This compiles
// only as long as CXAllocator offers a placement form of its own.
TEST(CXAllocator, PlacementNewStillWorksForDerivedClasses) {
  alignas(WithDestructor) unsigned char storage[sizeof(WithDestructor)];
  int destroyed = 0;
  auto* object = new (storage) WithDestructor(&destroyed);
  // The storage is a local array, so the object is ended by an explicit destructor call; a delete
  // would hand stack memory to the allocator.
  object->~WithDestructor();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ModelStrategy, ObjectsTakeTheCallingThreadsStrategy) {
  const uint64_t mappedBefore = VirtualMemoryBytes();
  UseForAllThreads(kStrategyVirtualMemory);
  auto* object = new Digits;
  EXPECT_EQ(AllocatedBlockStrategy(object), kStrategyVirtualMemory);
  // The strategy is changed between new and delete on purpose: a release that followed the current
  // strategy instead of the block's own would leave the mapped byte count raised.
  UseForAllThreads(kStrategyProcessHeap);
  delete object;  // released to virtual memory, where it came from
  EXPECT_EQ(VirtualMemoryBytes(), mappedBefore);
}

TEST(StrategyAllocator, CountsTooLargeForTheAddressSpaceAreRefusedNotCut) {
  StrategyAllocator<int> allocator;
  // The smallest count whose byte size no longer fits. With a 4-byte int and a 64-bit size_t it is
  // 2^62, and 2^62 x 4 wraps to 0, so an unchecked product would ask for an empty block.
  const std::size_t tooMany = std::numeric_limits<std::size_t>::max() / sizeof(int) + 1;
  EXPECT_THROW(static_cast<void>(allocator.allocate(tooMany)), badmemory_alloc);
  int* block = allocator.allocate(3);
  EXPECT_EQ(AllocatedBlockStrategy(block), kStrategyRuntimeHeap);
  allocator.deallocate(block, 3);
}

TEST(NewHandler, ReportsTheSizeAndAsksForNoRetry) {
  ::testing::internal::CaptureStderr();
  const int answer = NewHandler(4096);
  const std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(text, "Allocation false. Bad alloc size: 4096\n");
}

TEST(NewHandler, InstalledHandlerEndsAFailedStandardAllocationWithBadMemory) {
  const std::new_handler previous = std::get_new_handler();
  InstallNewHandler();
  const std::new_handler installed = std::get_new_handler();
  // The previous handler is restored before the assertions, as ASSERT_NE may leave the test early.
  // The installed one is then called directly. Standard operator new retries for as long as its
  // handler returns, so throwing is what ends the loop.
  std::set_new_handler(previous);
  ASSERT_NE(installed, nullptr);
  EXPECT_THROW(installed(), badmemory_alloc);
}

#if ORBENTA_REPLACE_NEW

// Taken while this file's objects are initialised, before main: global new
// already goes through the memory manager then.
const int gStrategyOfAStaticInitBlock = [] {
  auto* block = new int(1);
  // Must be read before the delete, while the block still exists.
  const int strategy = AllocatedBlockStrategy(block);
  delete block;
  return strategy;
}();

TEST(GlobalNew, WorksDuringStaticInitialisation) {
  EXPECT_EQ(gStrategyOfAStaticInitBlock, kStrategyRuntimeHeap);
}

// The registry's own tables must not come from global new: that would recurse
// into the registry.
TEST(GlobalNew, TheStrategyRegistryNeverAllocatesThroughGlobalNew) {
  const AllocationStatistics before = GlobalAllocationStatistics();
  {
    // The inner scope puts the registry's destructor between the two readings, so its clean-up is
    // checked as well as the 100 pushes, the removal and the clearing.
    AllocStrategyRegistry registry;
    SetAllocMode(registry, kAllocModePerThread);
    for (uint32_t thread = 1; thread <= 50; ++thread) {
      PushAllocStrategy(registry, thread, kStrategyProcessHeap);
      PushAllocStrategy(registry, thread, kStrategyRuntimeHeap);
    }
    RemoveAllocThread(registry, 7);
    ClearAllocRegistry(registry);
  }
  const AllocationStatistics after = GlobalAllocationStatistics();
  EXPECT_EQ(after.allocations, before.allocations);
  EXPECT_EQ(after.releases, before.releases);
}

constexpr std::size_t kRefusedSize = 555'555;

// Refuses by size alone, whichever allocator asks. The range of 64 sizes, 555,555 to 555,618,
// still catches a request that was rounded up: to a multiple of 64 it would be 555,584.
bool RefuseEveryAllocator(int, uint64_t size) { return size >= kRefusedSize && size < kRefusedSize + 64; }

TEST(GlobalNew, EveryFormGoesThroughTheMemoryManagerAndIsCounted) {
  // An alignment of 256 is above the default of operator new, so new Wide selects the overload
  // taking std::align_val_t. The 300 bytes are padded to a sizeof of 512.
  struct alignas(256) Wide {
    char bytes[300];
  };
  const AllocationStatistics before = GlobalAllocationStatistics();
  int* single = new int(5);
  char* array = new char[40];
  Wide* wide = new Wide;
  int* quiet = new (std::nothrow) int(6);
  std::vector<double> fromTheLibrary(1000);
  // 200 characters are too long for the string's internal buffer, so its data is a heap block that
  // can be checked below.
  std::string text(200, 'x');
  const AllocationStatistics during = GlobalAllocationStatistics();
  // Six is the minimum: four new expressions, the vector and the string. Debug builds of the
  // library may allocate more.
  EXPECT_GE(during.allocations - before.allocations, 6);
  for (const void* block : {static_cast<const void*>(single), static_cast<const void*>(array),
                            static_cast<const void*>(wide), static_cast<const void*>(quiet),
                            static_cast<const void*>(fromTheLibrary.data()),
                            static_cast<const void*>(text.data())}) {
    EXPECT_NE(AllocatedBlockStrategy(block), 0);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 256, 0u);
  delete single;
  delete[] array;
  delete wide;
  delete quiet;
  // Only the four explicit deletes are counted on; the vector and the string still own their
  // blocks here.
  EXPECT_GE(GlobalAllocationStatistics().releases - during.releases, 4);
}

TEST(GlobalNew, DeletingNullCountsARelease) {
  const AllocationStatistics before = GlobalAllocationStatistics();
  ::operator delete(nullptr);
  EXPECT_EQ(GlobalAllocationStatistics().releases - before.releases, 1);
}

TEST(GlobalNew, ExhaustionThrowsBadMemoryOrAnswersNullForNothrow) {
  SetAllocAttemptFilter(&RefuseEveryAllocator);
  const AllocationStatistics before = GlobalAllocationStatistics();
  EXPECT_THROW(static_cast<void>(::operator new(kRefusedSize)), badmemory_alloc);
  // EXPECT_THROW also accepts derived types, so this checks that an ordinary handler for
  // std::bad_alloc catches the failure.
  EXPECT_THROW(static_cast<void>(::operator new[](kRefusedSize)), std::bad_alloc);
  EXPECT_EQ(::operator new(kRefusedSize, std::nothrow), nullptr);
  EXPECT_EQ(::operator new(kRefusedSize, std::align_val_t{64}, std::nothrow), nullptr);
  const AllocationStatistics after = GlobalAllocationStatistics();
  // The filter is removed before the final check, and the checks above are non-fatal, so this line
  // is reached even when one of them fails.
  SetAllocAttemptFilter(nullptr);
  EXPECT_EQ(after.allocations, before.allocations) << "a failed allocation is not counted";
}

#endif

}  // namespace
}  // namespace orbenta
