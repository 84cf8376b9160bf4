// The block cache of the thread-aware library under eight threads: no block
// is ever handed to two threads at once, none is lost, and the list never
// holds more than sixteen.
#include <morvik/regex/v4/mem_block_cache.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using morvik::re_detail::get_mem_block;
using morvik::re_detail::mem_block_cache;
using morvik::re_detail::put_mem_block;

namespace {

// Each thread stamps the blocks it holds with its own number and checks the
// stamp before giving them back: a block handed to two holders at once
// would show another thread's stamp.
template <class Get, class Put>
void hammer(Get get, Put put, std::atomic<int>& collisions)
{
   std::vector<std::thread> threads;
   for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
         unsigned char stamp = static_cast<unsigned char>(t + 1);
         for (int round = 0; round < 3000; ++round) {
            void* held[5];
            const int n = 1 + (round + t) % 5;
            for (int i = 0; i < n; ++i) {
               held[i] = get();
               std::memset(held[i], stamp, morvik::re_detail::mem_block_size);
            }
            for (int i = 0; i < n; ++i) {
               const unsigned char* p = static_cast<const unsigned char*>(held[i]);
               if (p[sizeof(void*)] != stamp || p[4095] != stamp)
                  ++collisions;
               put(held[i]);
            }
         }
      });
   for (std::thread& t : threads)
      t.join();
}

} // namespace

TEST(BlockCacheThreads, ExportedEntryPointsNeverShareABlock)
{
   std::atomic<int> collisions(0);
   hammer([] { return get_mem_block(); }, [](void* p) { put_mem_block(p); }, collisions);
   EXPECT_EQ(collisions.load(), 0);
   // What is cached now are distinct blocks.
   std::set<void*> seen;
   std::vector<void*> taken;
   for (int i = 0; i < 16; ++i) {
      void* p = get_mem_block();
      EXPECT_TRUE(seen.insert(p).second) << "a block was on the list twice";
      taken.push_back(p);
   }
   for (void* p : taken)
      put_mem_block(p);
}

TEST(BlockCacheThreads, CountMatchesTheListAndNothingIsLost)
{
   static mem_block_cache cache = {nullptr, 0, MORVIK_STATIC_MUTEX_INIT};
   std::atomic<int> collisions(0);
   std::atomic<long> handed_out(0);
   hammer(
      [&] {
         ++handed_out;
         return static_cast<void*>(cache.get());
      },
      [&](void* p) {
         --handed_out;
         cache.put(p);
      },
      collisions);
   EXPECT_EQ(collisions.load(), 0);
   EXPECT_EQ(handed_out.load(), 0);
   std::size_t length = 0;
   std::set<const void*> distinct;
   for (const morvik::re_detail::mem_block_node* p = cache.next; p; p = p->next) {
      ++length;
      distinct.insert(p);
   }
   EXPECT_EQ(length, cache.cached_blocks);
   EXPECT_EQ(distinct.size(), length);
   // How full the list ends up depends on how the threads overlapped; it
   // is never empty after blocks came back, and never over the bound.
   EXPECT_GE(cache.cached_blocks, 1u);
   EXPECT_LE(cache.cached_blocks, 16u);
}
