// The program buffer: growth, alignment, extension and insertion.
#include <morvik/regex/v4/regex_raw_buffer.hpp>
#include <morvik/regex/v4/states.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using morvik::re_detail::raw_storage;
using morvik::re_detail::padding_size;

TEST(RawStorage, StartsEmpty)
{
   raw_storage s;
   EXPECT_EQ(s.size(), 0u);
   EXPECT_EQ(s.capacity(), 0u);
   EXPECT_EQ(s.data(), nullptr);
}

TEST(RawStorage, GrowthStartsAt1024AndDoubles)
{
   {
      raw_storage s;
      s.resize(1);
      EXPECT_EQ(s.capacity(), 1024u);
      // Reserving is separate from using: resize() raises only the capacity, while extend() and
      // insert() advance the size.
      EXPECT_EQ(s.size(), 0u);
   }
   {
      raw_storage s;
      // The capacity doubles until the request fits: 1024, 2048, then 4096 for 3000 bytes.
      s.resize(3000);
      EXPECT_EQ(s.capacity(), 4096u);
   }
   {
      raw_storage s;
      s.resize(1024);
      EXPECT_EQ(s.capacity(), 1024u);
      // An exact fit leaves the block alone; one byte more doubles it.
      s.resize(1025);
      EXPECT_EQ(s.capacity(), 2048u);
   }
}

TEST(RawStorage, ResizeKeepsTheBytesInUse)
{
   raw_storage s;
   unsigned char* p = static_cast<unsigned char*>(s.extend(100));
   for (int i = 0; i < 100; ++i)
      p[i] = static_cast<unsigned char>(i);
   // Far beyond the first 1024 bytes, so the block has to grow and p may no longer point into it;
   // the bytes are read back through a fresh data() pointer.
   s.resize(100000);
   ASSERT_EQ(s.size(), 100u);
   const unsigned char* q = static_cast<const unsigned char*>(s.data());
   for (int i = 0; i < 100; ++i)
      ASSERT_EQ(q[i], i);
}

TEST(RawStorage, AlignRoundsUpToThePaddingUnit)
{
   raw_storage s;
   // 13 rounds up to 16 whether the unit is 4 or 8, and aligning again adds nothing. One byte more
   // makes 17, which goes to 20 or 24, a whole unit further.
   s.extend(13);
   s.align();
   EXPECT_EQ(s.size(), 16u);
   s.align();
   EXPECT_EQ(s.size(), 16u);
   s.extend(1);
   s.align();
   EXPECT_EQ(s.size(), 16u + padding_size);
}

TEST(RawStorage, PaddingFitsThePointersNodesHold)
{
   EXPECT_EQ(int(padding_size), int(alignof(void*)));
   // Masking with size - 1 rounds correctly only because the unit is a power of two.
   EXPECT_EQ(int(morvik::re_detail::padding_mask), int(padding_size) - 1);
   // Node sizes used for offsets after insertions are whole units.
   EXPECT_EQ(morvik::re_detail::re_jump_size % padding_size, 0);
   EXPECT_EQ(morvik::re_detail::re_alt_size % padding_size, 0);
   EXPECT_EQ(morvik::re_detail::re_repeater_size % padding_size, 0);
}

TEST(RawStorage, InsertMovesTheTailUp)
{
   raw_storage s;
   unsigned char* p = static_cast<unsigned char*>(s.extend(12));
   for (int i = 0; i < 12; ++i)
      p[i] = static_cast<unsigned char>(i + 1);
   // Only the size and the moved tail are checked; the eight bytes of the gap are for the caller
   // to fill.
   void* gap = s.insert(0, 8);
   EXPECT_EQ(gap, s.data());
   ASSERT_EQ(s.size(), 20u);
   const unsigned char* q = static_cast<const unsigned char*>(s.data());
   for (int i = 0; i < 12; ++i)
      EXPECT_EQ(q[8 + i], i + 1);
}

TEST(RawStorage, InsertInTheMiddleAndAtTheEnd)
{
   raw_storage s;
   unsigned char* p = static_cast<unsigned char*>(s.extend(8));
   std::memcpy(p, "abcdefgh", 8);
   // Each returned pointer is used before the next insertion, which may move the block. Offset 4
   // gives abcdXYefgh, and inserting at size(), now 10, appends.
   std::memcpy(s.insert(4, 2), "XY", 2);
   std::memcpy(s.insert(s.size(), 2), "ZZ", 2);
   ASSERT_EQ(s.size(), 12u);
   EXPECT_EQ(std::memcmp(s.data(), "abcdXYefghZZ", 12), 0);
}

TEST(RawStorage, InsertThatGrowsTheBlockKeepsTheContent)
{
   raw_storage s;
   unsigned char* p = static_cast<unsigned char*>(s.extend(1020));
   for (int i = 0; i < 1020; ++i)
      p[i] = static_cast<unsigned char>(i % 251);
   // 1020 + 16 = 1036 exceeds 1024, so one call must both grow the block and open the gap. Since
   // the pattern repeats every 251 bytes, bytes 16 apart differ and an unshifted tail would show.
   unsigned char* gap = static_cast<unsigned char*>(s.insert(10, 16));
   EXPECT_EQ(gap, static_cast<unsigned char*>(s.data()) + 10);
   EXPECT_EQ(s.capacity(), 2048u);
   const unsigned char* q = static_cast<const unsigned char*>(s.data());
   for (int i = 0; i < 10; ++i)
      ASSERT_EQ(q[i], i % 251);
   for (int i = 10; i < 1020; ++i)
      ASSERT_EQ(q[i + 16], i % 251);
}

TEST(RawStorage, ExtendReturnsTheOldEndEvenWhenTheBlockMoves)
{
   raw_storage s;
   s.extend(1000);
   const void* first_block = s.data();
   void* fresh = s.extend(100); // 1100 bytes do not fit into 1024
   EXPECT_NE(s.data(), first_block);
   // The result must be offset 1000 in the new block, not an address in the old one.
   EXPECT_EQ(fresh, static_cast<unsigned char*>(s.data()) + 1000);
   EXPECT_EQ(s.size(), 1100u);
}

TEST(RawStorage, ClearKeepsTheCapacity)
{
   raw_storage s;
   s.extend(2000);
   s.clear();
   EXPECT_EQ(s.size(), 0u);
   EXPECT_EQ(s.capacity(), 2048u);
}

TEST(RawStorage, ImpossibleSizeIsAnAllocationFailure)
{
   raw_storage s;
   // The largest size_t value: no power of two in that type reaches it, so doubling alone could
   // never satisfy the request.
   EXPECT_THROW(s.resize(static_cast<std::size_t>(-1)), std::bad_alloc);
   EXPECT_EQ(s.size(), 0u);
}
