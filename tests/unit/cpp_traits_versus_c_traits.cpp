// One table, both traits: every pattern compiled with the locale traits
// must match as it does with the C-runtime traits, in the "C" locale and in
// a Latin-1 locale, and differ only where the locale classifies a
// character differently from the C runtime.  cpp_traits_compile.cpp
// compares what the compiler produces with each.
#include <morvik/regex.hpp>

#include <gtest/gtest.h>

#include "latin1_locale.hpp"
#include "std_latin1_locale.hpp"

#include <cstring>
#include <locale>
#include <string>

namespace rc = morvik::regex_constants;

namespace {

typedef morvik::basic_regex<char, morvik::c_regex_traits<char> >                                   c_regex;
typedef morvik::basic_regex<char, morvik::regex_traits<char, morvik::cpp_regex_traits<char> > > cpp_regex;

struct search_case {
   const char*                 pattern;
   rc::syntax_option_type      options;
   const char*                 text;
   int                         first; // -1: no match
   int                         last;
};

const search_case s_cases[] = {
   {"a(b)c", rc::extended, "xabcx", 1, 4},
   {"[[:alpha:]]+", rc::perl, "12ab3", 2, 4},
   {"\\w+", rc::perl, "-_x9-", 1, 4},
   {"\\d{2,3}", rc::perl, "a1234", 1, 4},
   {"[[:space:]]", rc::perl, "ab\vc", 2, 3},
   {"\\h", rc::perl, "\n\t", 1, 2},
   {"\\v", rc::perl, "a\vb", 1, 2},
   {"[[:upper:]][[:lower:]]", rc::perl, "aBcD", 1, 3},
   {"(?i)abc", rc::perl, "xABCx", 1, 4},
   {"[[.hyphen.]]", rc::extended, "a-b", 1, 2},
   {"[[=a=]]", rc::extended, "bAa", 1, 2}, // primary keys ignore case
   {"a{2,}", rc::perl, "caaab", 1, 4},
   {"$", rc::perl, "ab", 2, 2},
   {"[\\x{41}-\\x{43}]", rc::perl, "zzB", 2, 3},
   {"\\bfoo\\b", rc::perl, "a foo b", 2, 5},
   {"x|y", rc::basic, "x|y", 0, 3},
   {"[^[:punct:]]", rc::perl, "!?a", 2, 3},
   // A byte above 0x7F is written \xE9 in a narrow pattern; \x{e9} is
   // refused (see TheyRefuseTheSameEscapes).
   {"\\xE9", rc::perl, "caf\xE9", 3, 4},
   {"nothing", rc::perl, "here", -1, -1},
};

template <class Regex>
std::pair<int, int> search(const search_case& c)
{
   Regex e(c.pattern, c.options);
   morvik::cmatch what;
   const char* text = c.text;
   if (!morvik::regex_search(text, text + std::strlen(text), what, e))
      return std::make_pair(-1, -1);
   return std::make_pair(static_cast<int>(what[0].first - text), static_cast<int>(what[0].second - text));
}

void both_traits_agree()
{
   for (const search_case& c : s_cases) {
      const std::pair<int, int> expected(c.first, c.last);
      EXPECT_EQ(search<c_regex>(c), expected) << c.pattern << " on " << c.text << " (C-runtime traits)";
      EXPECT_EQ(search<cpp_regex>(c), expected) << c.pattern << " on " << c.text << " (locale traits)";
   }
}

} // namespace

TEST(TraitsAgree, InTheCLocale)
{
   both_traits_agree();
}

TEST(TraitsAgree, InALatin1Locale)
{
   scoped_latin1_locale c_runtime;
   MORVIK_REQUIRE_LATIN1(c_runtime);
   std::locale latin1;
   MORVIK_REQUIRE_STD_LATIN1(latin1);
   const std::locale previous = std::locale::global(latin1);
   both_traits_agree();
   const search_case accented = {"\\w+", rc::perl, "-\xE9t\xE9-", 1, 4};
   EXPECT_EQ(search<c_regex>(accented), std::make_pair(1, 4));
   EXPECT_EQ(search<cpp_regex>(accented), std::make_pair(1, 4));
   std::locale::global(previous);
}

// Braced hexadecimal escapes in narrow patterns stop at 0x7F, whatever
// the traits: the parser refuses them before the traits see a character.
TEST(TraitsAgree, TheyRefuseTheSameEscapes)
{
   for (const char* p : {"\\x{e9}", "\\x{80}", "[\\x{e9}]"}) {
      c_regex c;
      cpp_regex cpp;
      EXPECT_EQ(c.set_expression(p), static_cast<unsigned>(rc::error_badbrace)) << p;
      EXPECT_EQ(cpp.set_expression(p), static_cast<unsigned>(rc::error_badbrace)) << p;
   }
}

TEST(TraitsAgree, TheyDifferWhereTheLocaleClassifiesDifferently)
{
   // A std::locale that counts '@' as a letter; the C runtime does not.
   class at_is_alpha : public std::ctype<char> {
   public:
      at_is_alpha() : std::ctype<char>(table(), false) {}

   private:
      static const mask* table()
      {
         static mask t[table_size];
         std::memcpy(t, classic_table(), sizeof(t));
         t[static_cast<unsigned char>('@')] |= alpha;
         return t;
      }
   };
   const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new at_is_alpha()));
   const search_case c = {"[[:alpha:]]", rc::perl, "1@a", 2, 3};
   EXPECT_EQ(search<c_regex>(c), std::make_pair(2, 3));
   EXPECT_EQ(search<cpp_regex>(c), std::make_pair(1, 2));
   std::locale::global(previous);
}
