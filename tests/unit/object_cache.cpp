// object_cache on its own, over a counting object type: sharing, recency,
// the soft bound with least-recently-used eviction, objects still held,
// constructors that throw.  Each test uses its own key range, so the one
// process-wide cache of this type may carry entries from earlier tests;
// every test makes its own entries the most recent before it looks.
#include <morvik/regex/pending/object_cache.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

struct counted {
   explicit counted(const int& k) : key(k)
   {
      if (k < 0)
         throw std::runtime_error("no object for a negative key");
      ++built;
      live.insert(k);
   }
   ~counted() { live.erase(key); }
   counted(const counted&) = delete;
   counted& operator=(const counted&) = delete;

   int key;

   static int           built; // constructions so far
   static std::set<int> live;  // keys of the objects alive now
};
int           counted::built = 0;
std::set<int> counted::live;

typedef morvik::object_cache<int, counted> cache;

// Fills the cache with `n` unheld entries from `first` up, so that older
// entries are out of the way.
void fill(int first, int n)
{
   for (int k = first; k < first + n; ++k)
      cache::get(k, 5);
}

} // namespace

TEST(ObjectCache, OneObjectPerKeyWhileCached)
{
   const std::shared_ptr<const counted> a = cache::get(100, 5);
   const int built = counted::built;
   const std::shared_ptr<const counted> b = cache::get(100, 5);
   EXPECT_EQ(a.get(), b.get());
   EXPECT_EQ(counted::built, built);
   EXPECT_EQ(a->key, 100);
   EXPECT_NE(cache::get(101, 5).get(), a.get());
}

TEST(ObjectCache, TheLeastRecentlyUsedOfSixIsDiscarded)
{
   fill(200, 5);
   ASSERT_EQ(counted::live.count(200), 1u);
   cache::get(205, 5); // the sixth: 200 is the least recently used
   EXPECT_EQ(counted::live.count(200), 0u);
   for (int k = 201; k <= 205; ++k)
      EXPECT_EQ(counted::live.count(k), 1u) << k;

   // A hit makes 201 the most recent, so 202 goes next.
   const int built = counted::built;
   cache::get(201, 5);
   EXPECT_EQ(counted::built, built);
   cache::get(206, 5);
   EXPECT_EQ(counted::live.count(201), 1u);
   EXPECT_EQ(counted::live.count(202), 0u);

   // A discarded key is built anew.
   cache::get(200, 5);
   EXPECT_EQ(counted::built, built + 2);
}

TEST(ObjectCache, AnObjectStillHeldIsNeverDiscarded)
{
   fill(300, 5);
   const std::shared_ptr<const counted> held = cache::get(300, 5);
   fill(310, 5);
   fill(320, 5); // far past the bound: everything unheld has rotated out
   EXPECT_EQ(counted::live.count(300), 1u);
   EXPECT_EQ(cache::get(300, 5).get(), held.get()) << "the held object must still be the cached one";
   EXPECT_EQ(counted::live.count(310), 0u);
}

TEST(ObjectCache, TheBoundIsSoftWhileObjectsAreHeld)
{
   std::vector<std::shared_ptr<const counted> > held;
   for (int k = 400; k < 408; ++k)
      held.push_back(cache::get(k, 5));
   // All eight are in use: none may go, so the cache holds more than five.
   for (int k = 400; k < 408; ++k)
      EXPECT_EQ(cache::get(k, 5).get(), held[static_cast<std::size_t>(k - 400)].get()) << k;
   held.clear();
   // Released objects stay cached until a miss trims the list.
   EXPECT_EQ(counted::live.count(400), 1u);
   cache::get(408, 5);
   for (int k = 400; k < 404; ++k)
      EXPECT_EQ(counted::live.count(k), 0u) << k;
   for (int k = 404; k <= 408; ++k)
      EXPECT_EQ(counted::live.count(k), 1u) << k;
}

TEST(ObjectCache, AConstructorThatThrowsCachesNothing)
{
   fill(500, 5);
   EXPECT_THROW(cache::get(-1, 5), std::runtime_error);
   EXPECT_THROW(cache::get(-1, 5), std::runtime_error);
   // Nothing was inserted, so nothing was evicted either.
   for (int k = 500; k < 505; ++k)
      EXPECT_EQ(counted::live.count(k), 1u) << k;
}
