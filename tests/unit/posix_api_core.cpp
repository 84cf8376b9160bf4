// The shared core of the C functions: which syntax options each flag set
// selects, that compiling hands them to the expression, and that offsets
// too large for the record's offset type are refused before anything is
// written.
#include <gtest/gtest.h>

#include "system_regex_names.hpp"

#include "posix_api_core.hpp"

#include <morvik/cregex.hpp>

#include <string>

namespace morvik {
namespace {

using regex_constants::syntax_option_type;

struct options_case {
   const char*        name;
   int                flags;
   syntax_option_type expected;
};

const options_case options_cases[] = {
   {"REG_BASIC", REG_BASIC, regbase::basic},
   {"REG_EXTENDED", REG_EXTENDED, regbase::extended},
   {"REG_PERL", REG_PERL, regbase::perl},
   {"REG_PERLEX", REG_PERLEX, regbase::perl},
   {"REG_PERLEX|REG_EXTENDED", REG_PERLEX | REG_EXTENDED, regbase::perl},
   {"REG_AWK", REG_AWK, regbase::awk},
   {"REG_GREP", REG_GREP, regbase::grep},
   {"REG_EGREP", REG_EGREP, regbase::egrep},
   {"REG_ICASE", REG_EXTENDED | REG_ICASE, regbase::extended | regbase::icase},
   {"REG_NOSUB", REG_BASIC | REG_NOSUB, regbase::basic | regbase::nosubs},
   {"REG_NOCOLLATE", REG_BASIC | REG_NOCOLLATE, regbase::basic_syntax_group | regbase::no_escape_in_lists},
   {"REG_ESCAPE_IN_LISTS", REG_BASIC | REG_ESCAPE_IN_LISTS, regbase::basic_syntax_group | regbase::collate},
   {"REG_NEWLINE_ALT", REG_EXTENDED | REG_NEWLINE_ALT, regbase::egrep},
   {"REG_NOSPEC basic", REG_BASIC | REG_NOSPEC, regbase::literal | regbase::collate | regbase::no_escape_in_lists},
   {"REG_NOSPEC extended", REG_EXTENDED | REG_NOSPEC, regbase::extended | regbase::literal},
   {"REG_NOSPEC perl", REG_PERL | REG_NOSPEC, regbase::literal},
   {"ignored bits", REG_EXTENDED | REG_DUMP | REG_NEWLINE | REG_PEND | 1 << 20, regbase::extended},
};

TEST(PosixSyntaxOptions, EachFlagSetSelectsItsOptions)
{
   for (const options_case& c : options_cases)
      EXPECT_EQ(re_detail::posix_syntax_options(c.flags), c.expected) << c.name;
}

TEST(PosixSyntaxOptions, CompilingHandsThemToTheExpression)
{
   typedef re_detail::posix_expression<char>::type narrow;
   typedef re_detail::posix_expression<wchar_t>::type wide;
   const char* const pattern = "a";
   const wchar_t* const wpattern = L"a";
   for (const options_case& c : options_cases) {
      regex_tA a = {};
      a.re_endp = pattern + 1;
      ASSERT_EQ(regcompA(&a, pattern, c.flags), 0) << c.name;
      EXPECT_EQ(static_cast<const narrow*>(a.guts)->flags(), c.expected | regbase::no_except) << c.name;
      regfreeA(&a);
      regex_tW w = {};
      w.re_endp = wpattern + 1;
      ASSERT_EQ(regcompW(&w, wpattern, c.flags), 0) << c.name;
      EXPECT_EQ(static_cast<const wide*>(w.guts)->flags(), c.expected | regbase::no_except) << c.name;
      regfreeW(&w);
   }
}

// A record whose offsets hold at most 127, standing in for a buffer larger
// than regoff_t can describe.
struct small_match {
   signed char rm_so;
   signed char rm_eo;
};

TEST(PosixSearch, RefusesOffsetsBeyondTheOffsetType)
{
   const re_detail::posix_expression<char>::type e("(b)", regbase::extended);
   const std::string text = std::string(126, 'a') + "b" + std::string(10, 'a') + "b";
   small_match m[3] = {{5, 5}, {5, 5}, {5, 5}};

   // The first b ends at 127: every offset fits.
   EXPECT_EQ(re_detail::posix_search(e, 2, text.c_str(), text.c_str(), text.c_str() + text.size(), 0, 3, m), 0);
   EXPECT_EQ(m[0].rm_so, 126);
   EXPECT_EQ(m[0].rm_eo, 127);
   EXPECT_EQ(m[1].rm_so, 126);
   EXPECT_EQ(m[2].rm_so, -1);

   // Searching past it finds the second b, which ends at 138.
   small_match n[3] = {{5, 5}, {5, 5}, {5, 5}};
   const char* from = text.c_str() + 127;
   EXPECT_EQ(re_detail::posix_search(e, 2, text.c_str(), from, text.c_str() + text.size(), 0, 3, n), REG_ESPACE);
   for (const small_match& x : n) {
      EXPECT_EQ(x.rm_so, 5) << "nothing is written";
      EXPECT_EQ(x.rm_eo, 5);
   }
}

} // namespace
} // namespace morvik
