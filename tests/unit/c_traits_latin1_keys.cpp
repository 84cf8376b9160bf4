// Collation keys of the C-runtime traits in a Latin-1 locale.  The sort-key
// syntax is detected on the first transform_primary call of the process and
// kept, so every test here switches to the Latin-1 locale before its first
// call: these tests live apart from the "C"-locale ones.
#include <morvik/regex/v4/regex_traits.hpp>

#include "latin1_locale.hpp"
#include "widen.hpp"

#include "char_type_names.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {


int sign(int v)
{
   return (v > 0) - (v < 0);
}

int runtime_coll(const std::string& a, const std::string& b)
{
   return std::strcoll(a.c_str(), b.c_str());
}
int runtime_coll(const std::wstring& a, const std::wstring& b)
{
   return std::wcscoll(a.c_str(), b.c_str());
}

template <class charT>
class Latin1Keys : public ::testing::Test {
protected:
   typedef morvik::c_regex_traits<charT> traits;
   typedef std::basic_string<charT>      string_type;

   static string_type key(const string_type& s) { return traits::transform(s.data(), s.data() + s.size()); }
   static string_type primary(const string_type& s)
   {
      return traits::transform_primary(s.data(), s.data() + s.size());
   }

   scoped_latin1_locale m_locale; // in force for the whole test
};

typedef ::testing::Types<char, wchar_t> char_types;
TYPED_TEST_SUITE(Latin1Keys, char_types, char_type_names);

const char* const words[] = {"e", "E", "\xE9", "\xC9", "f", "d", "ea", ("\xE9" "a"), "\xC9t\xE9", "ete", "z",
                             "\xE9l\xE8ve", "eleve", "\xE9l\xE8ves et \xE9tudiants"};

} // namespace

TYPED_TEST(Latin1Keys, KeysCollateAsTheRuntimeDoes)
{
   MORVIK_REQUIRE_LATIN1(this->m_locale);
   for (const char* a : words) {
      for (const char* b : words) {
         const auto sa = morvik_test::widen<TypeParam>(a);
         const auto sb = morvik_test::widen<TypeParam>(b);
         EXPECT_EQ(sign(this->key(sa).compare(this->key(sb))), sign(runtime_coll(sa, sb)))
            << "'" << a << "' vs '" << b << "'";
      }
   }
}

TYPED_TEST(Latin1Keys, PrimaryKeysIgnoreCaseAndAccents)
{
   MORVIK_REQUIRE_LATIN1(this->m_locale);
   const auto e = this->primary(morvik_test::widen<TypeParam>("e"));
   EXPECT_FALSE(e.empty());
   EXPECT_EQ(this->primary(morvik_test::widen<TypeParam>("E")), e);
   EXPECT_EQ(this->primary(morvik_test::widen<TypeParam>("\xE9")), e);
   EXPECT_EQ(this->primary(morvik_test::widen<TypeParam>("\xC9")), e);
   EXPECT_NE(this->primary(morvik_test::widen<TypeParam>("f")), e);
   EXPECT_EQ(this->primary(morvik_test::widen<TypeParam>("\xC9t\xE9")), this->primary(morvik_test::widen<TypeParam>("ete")));
   EXPECT_NE(this->primary(morvik_test::widen<TypeParam>("\xC9t\xE9")), this->primary(morvik_test::widen<TypeParam>("etf")));
   // Primary keys still order letters.
   EXPECT_LT(this->primary(morvik_test::widen<TypeParam>("d")), e);
   EXPECT_LT(e, this->primary(morvik_test::widen<TypeParam>("f")));
   // Never empty, whatever the shape of the keys.
   EXPECT_FALSE(this->primary(typename TestFixture::string_type()).empty());
}

TYPED_TEST(Latin1Keys, FirstCallsFromManyThreadsAgree)
{
   MORVIK_REQUIRE_LATIN1(this->m_locale);
   // Whichever thread runs the sort-key analysis, all see its result.
   const auto text = morvik_test::widen<TypeParam>("\xC9l\xE8ve");
   std::vector<typename TestFixture::string_type> results(8);
   std::vector<std::thread> threads;
   for (std::size_t i = 0; i < results.size(); ++i)
      threads.emplace_back([&results, &text, i] { results[i] = TestFixture::primary(text); });
   for (std::thread& t : threads)
      t.join();
   for (const auto& r : results)
      EXPECT_EQ(r, results[0]);
   EXPECT_EQ(results[0], this->primary(morvik_test::widen<TypeParam>("eleve")));
}
