// The expression handle and its shared data: empty handles, sharing between
// copies, and the table of capture names.
#include <morvik/regex/v4/basic_regex.hpp>

#include "ascii_traits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using morvik::re_detail::hash_value_from_capture_name;
using morvik::re_detail::named_subexpressions;

// Passes the name as a pointer pair, so its length and not a terminator bounds it, in either
// width.
template <class charT>
static int hash_of(const std::basic_string<charT>& s)
{
   return hash_value_from_capture_name(s.data(), s.data() + s.size());
}

TEST(CaptureNameHash, KnownValuesForNarrowAndWideNames)
{
   EXPECT_EQ(hash_of(std::string()), 10000);
   // For one character the seed is 97 + 0x9E3779B9 = 2654435866; modulo 2147473646 that is
   // 506962220, and adding 10000 gives the value here.
   EXPECT_EQ(hash_of(std::string("a")), 506972220);
   EXPECT_EQ(hash_of(std::string("abc")), 2068948275);
   EXPECT_EQ(hash_of(std::wstring()), 10000);
   EXPECT_EQ(hash_of(std::wstring(L"a")), 506972220);
   EXPECT_EQ(hash_of(std::wstring(L"abc")), 2068948275);
}

TEST(CaptureNameHash, NarrowHighBytesAreSignExtended)
{
   // The byte 0xE9 counts as 0xFFFFFFE9: the same hash as the wide name
   // holding that 32-bit value, not as the code point U+00E9.
   const char narrow[] = {'\xE9'};
   const std::uint32_t v = 0xFFFFFFE9u;
   std::uint32_t seed = 0;
   // One round by hand: with the seed at 0 both shifts add nothing, and the sum wraps modulo 2^32
   // to 0x9E3779A2.
   seed ^= v + 0x9E3779B9u + (seed << 6) + (seed >> 2);
   const int expected = static_cast<int>(seed % 2147473646u) + 10000;
   EXPECT_EQ(hash_value_from_capture_name(narrow, narrow + 1), expected);
   const wchar_t wide[] = {L'\xE9'};
   EXPECT_NE(hash_value_from_capture_name(wide, wide + 1), expected);
}

// The remainder is at most 2147473645, so adding 10000 ends at 2147483645 and cannot overflow a
// 32-bit int.
TEST(CaptureNameHash, StaysInItsRange)
{
   std::string name;
   for (int i = 0; i < 2000; ++i) {
      // 37 is odd, so the low byte runs through all 256 values, NUL and the high bytes included,
      // as the name grows to 2000 characters.
      name.push_back(static_cast<char>(i * 37 + 11));
      const int h = hash_of(name);
      ASSERT_GE(h, 10000);
      ASSERT_LE(h, 2147483645);
   }
}

TEST(NamedSubexpressions, KeepsRecordsSortedWithDuplicatesInOrder)
{
   named_subexpressions subs;
   const std::string names[] = {"zeta", "alpha", "mid", "alpha", "beta"};
   // Groups are numbered from 1, so the two alpha records carry 2 and 4. Equal names have equal
   // hashes and keep their order of insertion, so get_id, which gives the first, returns 2.
   for (int i = 0; i < 5; ++i)
      subs.set_name(names[i].data(), names[i].data() + names[i].size(), i + 1);

   // Both "alpha" records, in the order the groups were added.
   named_subexpressions::range_type r = subs.equal_range(names[1].data(), names[1].data() + names[1].size());
   // Fatal on failure, because the next lines read two records through r.first.
   ASSERT_EQ(r.second - r.first, 2);
   EXPECT_EQ(r.first->index, 2);
   EXPECT_EQ((r.first + 1)->index, 4);
   EXPECT_EQ(subs.get_id(hash_of(std::string("alpha"))), 2);
   EXPECT_EQ(subs.get_id(hash_of(std::string("zeta"))), 1);
   EXPECT_EQ(subs.get_id(hash_of(std::string("beta"))), 5);
   EXPECT_EQ(subs.get_id(hash_of(std::string("nosuch"))), -1);

   const std::string nosuch("nosuch");
   r = subs.equal_range(nosuch.data(), nosuch.data() + nosuch.size());
   EXPECT_EQ(r.first, r.second);
}

TEST(NamedSubexpressions, SortedByHashAfterManyInsertions)
{
   named_subexpressions subs;
   std::vector<int> hashes;
   for (int i = 0; i < 300; ++i) {
      // 7919 shares no factor with 301, so the 300 names all differ and arrive out of order: 0,
      // 93, 186, 279, 71 and so on.
      const std::string n = "name" + std::to_string((i * 7919) % 301);
      subs.set_name(n.data(), n.data() + n.size(), i + 1);
      hashes.push_back(hash_of(n));
   }
   for (int h : hashes) {
      named_subexpressions::range_type r = subs.equal_range(h);
      ASSERT_NE(r.first, r.second);
      EXPECT_EQ(r.first->hash, h);
      EXPECT_EQ(subs.get_id(h), r.first->index);
   }
}

typedef morvik::basic_regex<char, ascii_traits<char> > test_regex;

TEST(BasicRegex, DefaultConstructedIsEmpty)
{
   test_regex e;
   EXPECT_EQ(e.status(), 17);
   EXPECT_EQ(e.error_code(), 17);
   EXPECT_TRUE(e.empty());
   EXPECT_EQ(e.mark_count(), 0u);
   EXPECT_EQ(e.size(), 0u);
   EXPECT_EQ(e.flags(), 0u);
   // Without an implementation the text pointer is null, while str() can still be called and gives
   // an empty string.
   EXPECT_EQ(e.expression(), nullptr);
   EXPECT_TRUE(e.str().empty());
}

TEST(BasicRegex, CopiesShareOneImplementation)
{
   test_regex a;
   a.set_expression("abc");
   test_regex b(a);
   test_regex c;
   c = a;
   EXPECT_EQ(&a.get_data(), &b.get_data());
   EXPECT_EQ(&a.get_data(), &c.get_data());
   EXPECT_EQ(&a.get_traits(), &c.get_traits());
   EXPECT_EQ(a.status(), b.status());
}

TEST(BasicRegex, RecompilingReplacesTheImplementationButKeepsTheTraits)
{
   test_regex a;
   a.set_expression("first");
   // The copy keeps the first implementation alive, so its address cannot be reused for the second
   // and the comparison with old_data means something.
   test_regex copy(a);
   const void* old_data = &a.get_data();
   const void* traits_object = &a.get_traits();
   a.set_expression("second");
   EXPECT_NE(static_cast<const void*>(&a.get_data()), old_data);
   EXPECT_EQ(static_cast<const void*>(&copy.get_data()), old_data);
   EXPECT_EQ(static_cast<const void*>(&a.get_traits()), traits_object);
}

TEST(BasicRegex, NameTableKeepsTheImplementationAlive)
{
   std::shared_ptr<const named_subexpressions> names;
   {
      test_regex a;
      a.set_expression("x");
      // The handle dies at the end of this block, so the lookup below reads the table through this
      // pointer alone.
      names = a.get_named_subs();
   }
   ASSERT_TRUE(names);
   EXPECT_EQ(names->get_id(12345), -1);
}
