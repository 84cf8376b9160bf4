// Ranges in bracket expressions under the collate option, in a Latin-1
// locale: membership follows the locale's collation order, so letters of
// either case and accented letters fall inside a range of lower-case
// letters, while an uncollated range stays in code order.  This program
// switches the C runtime to Latin-1 before anything computes a key: the
// C-runtime traits fix their sort-key syntax on first use.
#include <morvik/regex.hpp>

#include "latin1_locale.hpp"
#include "std_latin1_locale.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

typedef morvik::basic_regex<char, morvik::c_regex_traits<char> >                                 c_regex;
typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > cpp_regex;

template <class Regex>
std::string members(const Regex& e)
{
   std::string in;
   for (int i = 1; i < 256; ++i) {
      const char c = static_cast<char>(i);
      if (morvik::regex_match(&c, &c + 1, e))
         in += c;
   }
   return in;
}

bool has(const std::string& s, char c)
{
   return s.find(c) != std::string::npos;
}

// The codes from `low` to `high` in the given collation, by a comparison
// of two one-character strings.
template <class Compare>
std::string collated_between(char low, char high, Compare compare)
{
   std::string in;
   for (int i = 1; i < 256; ++i) {
      const char c = static_cast<char>(i);
      if (compare(low, c) <= 0 && compare(c, high) <= 0)
         in += c;
   }
   return in;
}

class scoped_global_locale {
public:
   explicit scoped_global_locale(const std::locale& l) : m_previous(std::locale::global(l)) {}
   ~scoped_global_locale() { std::locale::global(m_previous); }

private:
   std::locale m_previous; // restored on exit
};

} // namespace

TEST(Latin1Collation, CRuntimeTraitsRangesFollowTheLocale)
{
   scoped_latin1_locale locale;
   MORVIK_REQUIRE_LATIN1(locale);
   const std::string collated = members(c_regex("[a-f]", rc::perl | rc::collate));
   EXPECT_EQ(collated, collated_between('a', 'f', [](char x, char y) {
                const char a[2] = {x, 0};
                const char b[2] = {y, 0};
                return std::strcoll(a, b);
             }));
   EXPECT_TRUE(has(collated, 'B'));
   EXPECT_TRUE(has(collated, '\xE9')); // e with acute accent
   EXPECT_FALSE(has(collated, 'g'));
   EXPECT_EQ(members(c_regex("[a-f]", rc::perl)), "abcdef");
   EXPECT_TRUE(has(members(c_regex("[a-f]", rc::extended)), '\xC9'));
}

TEST(Latin1Collation, LocaleTraitsRangesFollowTheLocale)
{
   scoped_latin1_locale c_runtime;
   std::locale latin1;
   MORVIK_REQUIRE_STD_LATIN1(latin1);
   const scoped_global_locale g(latin1);
   const std::collate<char>& coll = std::use_facet<std::collate<char> >(latin1);
   const std::string collated = members(cpp_regex("[a-f]", rc::perl | rc::collate));
   EXPECT_EQ(collated, collated_between('a', 'f', [&](char x, char y) { return coll.compare(&x, &x + 1, &y, &y + 1); }));
   EXPECT_TRUE(has(collated, 'B'));
   EXPECT_TRUE(has(collated, '\xE9'));
   EXPECT_EQ(members(cpp_regex("[a-f]", rc::perl)), "abcdef");
}
