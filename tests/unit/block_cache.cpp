// The static mutex and the memory block cache, on a single thread and under
// contention.
#include <morvik/regex/pending/static_mutex.hpp>
#include <morvik/regex/v4/mem_block_cache.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>
#include <vector>

using morvik::scoped_static_mutex_lock;
using morvik::static_mutex;
using morvik::re_detail::mem_block_cache;

// The replacement below pairs malloc with free, which GCC cannot see
// through once it has inlined both sides.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Lets a test make the next block allocation of this thread fail.
static thread_local bool fail_next_block_allocation = false;

// Replaces the global allocator for the whole test program, so a block request made inside the
// cache can be made to fail.
void* operator new(std::size_t n)
{
   // Requests of other sizes pass through and leave the flag set, so it waits for the block
   // itself. It is cleared before the throw, which makes the failure happen once.
   if (n == morvik::re_detail::mem_block_size && fail_next_block_allocation) {
      fail_next_block_allocation = false;
      throw std::bad_alloc();
   }
   // malloc(0) may return null, which would be taken for exhaustion here; asking for one byte
   // avoids that.
   if (void* p = std::malloc(n ? n : 1))
      return p;
   throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Counts the nodes by walking the list without taking the lock, so no other thread may use the
// cache meanwhile. The result is checked against the separately kept cached_blocks.
static std::size_t list_length(const mem_block_cache& c)
{
   std::size_t n = 0;
   for (const morvik::re_detail::mem_block_node* p = c.next; p; p = p->next)
      ++n;
   return n;
}

TEST(StaticMutex, HolderWithoutLockThenLocked)
{
   static static_mutex m = MORVIK_STATIC_MUTEX_INIT;
   {
      scoped_static_mutex_lock g(m, false);
      EXPECT_FALSE(g.locked());
      // The conversion to const void* serves as a truth value: null while the lock is not held,
      // the holder's own address while it is.
      EXPECT_EQ(static_cast<const void*>(g), nullptr);
      EXPECT_EQ(m.m_mutex, 0);
      g.unlock(); // not held: nothing happens
      EXPECT_EQ(m.m_mutex, 0);
      g.lock();
      EXPECT_TRUE(g.locked());
      EXPECT_EQ(static_cast<const void*>(g), static_cast<const void*>(&g));
      EXPECT_EQ(m.m_mutex, 1);
      g.lock(); // already held: returns at once
      EXPECT_TRUE(g.locked());
   }
   EXPECT_EQ(m.m_mutex, 0) << "destroying a holder that holds the lock frees it";
}

TEST(StaticMutex, DestroyingAnIdleHolderLeavesTheWordAlone)
{
   static static_mutex m = MORVIK_STATIC_MUTEX_INIT;
   scoped_static_mutex_lock owner(m, true);
   {
      // This holder never took the lock. If its destructor cleared the word anyway, the lock would
      // be lost to owner, which still holds it.
      scoped_static_mutex_lock idle(m, false);
   }
   EXPECT_EQ(m.m_mutex, 1);
   owner.unlock();
   EXPECT_EQ(m.m_mutex, 0);
}

TEST(StaticMutex, SecondThreadWaitsForTheFirst)
{
   static static_mutex m = MORVIK_STATIC_MUTEX_INIT;
   std::atomic<int> stage(0);
   scoped_static_mutex_lock first(m, true);
   std::thread other([&] {
      stage = 1;
      scoped_static_mutex_lock second(m, true);
      stage = 2;
   });
   while (stage.load() == 0)
      std::this_thread::yield();
   // Gives the other thread time to get past its lock if the lock does not hold. A slow machine
   // can hide such an error but cannot cause a false failure, since stage stays 1 while first is
   // held.
   std::this_thread::sleep_for(std::chrono::milliseconds(50));
   EXPECT_EQ(stage.load(), 1) << "the second holder must wait";
   // Must come before the join: the other thread cannot finish while first holds the lock.
   first.unlock();
   other.join();
   EXPECT_EQ(stage.load(), 2);
   EXPECT_EQ(m.m_mutex, 0);
}

TEST(StaticMutex, CountsStayExactUnderContention)
{
   static static_mutex m = MORVIK_STATIC_MUTEX_INIT;
   // A plain long on purpose: two threads inside the lock at once could lose an increment, and the
   // total would fall short of 160000.
   long counter = 0; // guarded by m only
   std::vector<std::thread> threads;
   for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
         for (int i = 0; i < 20000; ++i) {
            scoped_static_mutex_lock g(m);
            ++counter;
         }
      });
   for (std::thread& t : threads)
      t.join();
   EXPECT_EQ(counter, 8 * 20000);
}

TEST(BlockCache, EmptyCacheHandsOutAFreshBlock)
{
   mem_block_cache c = {nullptr, 0, MORVIK_STATIC_MUTEX_INIT};
   void* p = c.get();
   ASSERT_NE(p, nullptr);
   EXPECT_EQ(c.cached_blocks, 0u);
   // Offset 4095 is the last byte of a 4096-byte block.
   static_cast<unsigned char*>(p)[4095] = 1; // the whole block is usable
   c.put(p);
   EXPECT_EQ(c.cached_blocks, 1u);
}

TEST(BlockCache, LastInFirstOut)
{
   mem_block_cache c = {nullptr, 0, MORVIK_STATIC_MUTEX_INIT};
   void* a = ::operator new(4096);
   void* b = ::operator new(4096);
   c.put(a);
   c.put(b);
   EXPECT_EQ(c.get(), b);
   EXPECT_EQ(c.get(), a);
   EXPECT_EQ(c.cached_blocks, 0u);
   ::operator delete(a);
   ::operator delete(b);
}

TEST(BlockCache, HoldsAtMostSixteenBlocks)
{
   mem_block_cache c = {nullptr, 0, MORVIK_STATIC_MUTEX_INIT};
   std::vector<void*> blocks;
   for (int i = 0; i < 20; ++i)
      blocks.push_back(c.get());
   for (void* p : blocks)
      c.put(p);
   EXPECT_EQ(c.cached_blocks, 16u);
   EXPECT_EQ(list_length(c), 16u);
   // The blocks kept are the first sixteen given back, newest first.
   for (int i = 15; i >= 0; --i)
      EXPECT_EQ(c.get(), blocks[static_cast<std::size_t>(i)]);
   // Four of the twenty blocks went beyond the limit and were not kept by the cache, so just the
   // sixteen handed out again are freed here.
   for (int i = 0; i < 16; ++i)
      ::operator delete(blocks[static_cast<std::size_t>(i)]);
}

TEST(BlockCache, FailedAllocationReleasesTheLock)
{
   static mem_block_cache c = {nullptr, 0, MORVIK_STATIC_MUTEX_INIT};
   fail_next_block_allocation = true;
   EXPECT_THROW(c.get(), std::bad_alloc);
   // The exception leaves get() from within its allocation; a word still at 1 would block every
   // later caller.
   EXPECT_EQ(c.mut.m_mutex, 0);
   void* p = nullptr;
   // The failure flag is thread-local and so is false in this thread. A lock left held would make
   // the join hang.
   std::thread other([&] { p = c.get(); });
   other.join();
   ASSERT_NE(p, nullptr);
   c.put(p);
   EXPECT_EQ(c.cached_blocks, 1u);
}

TEST(BlockCache, GlobalEntryPointsShareOneList)
{
   void* a = morvik::re_detail::get_mem_block();
   void* b = morvik::re_detail::get_mem_block();
   ASSERT_NE(a, b);
   // The global cache may already hold blocks from earlier use, so the checks are relative to this
   // count.
   const std::uint32_t before = morvik::re_detail::block_cache.cached_blocks;
   morvik::re_detail::put_mem_block(a);
   morvik::re_detail::put_mem_block(b);
   // Both blocks are kept only if two places are free under the limit of sixteen: 14 + 2 = 16.
   // With more cached, the order of what comes back is not checked.
   if (before <= 14) {
      EXPECT_EQ(morvik::re_detail::block_cache.cached_blocks, before + 2);
      EXPECT_EQ(morvik::re_detail::get_mem_block(), b);
      EXPECT_EQ(morvik::re_detail::get_mem_block(), a);
      morvik::re_detail::put_mem_block(a);
      morvik::re_detail::put_mem_block(b);
   }
}
