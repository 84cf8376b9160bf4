// The README's examples of the generic engine and the C functions, run as
// written there, so the first code a reader copies is known to work.
#include <gtest/gtest.h>

#include "system_regex_names.hpp"

#include <morvik/cregex.hpp>
#include <morvik/regex.hpp>
#include <morvik/regex/v4/u8regex.hpp>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

TEST(ReadmeExamples, GenericEngine)
{
   std::ostringstream out;
   morvik::regex e("(\\w+)@(\\w+)\\.com");
   morvik::cmatch what;
   if (morvik::regex_search("mail bob@example.com now", what, e))
      out << what[1] << " at " << what[2] << '\n';

   std::string dates = "2026-12-31 and 2027-01-01";
   out << morvik::regex_replace(dates, morvik::regex("(\\d+)-(\\d+)-(\\d+)"), "$3/$2/$1") << '\n';

   EXPECT_EQ(out.str(), "bob at example\n31/12/2026 and 01/01/2027\n");
}

TEST(ReadmeExamples, UnicodeText)
{
   std::ostringstream out;
   morvik::u32regex e = morvik::make_u32regex("(?i)\\bécole\\b");
   morvik::u8smatch m;
   std::string text = "Die ÉCOLE, la école";
   if (morvik::u8regex_search(text, m, e))
      out << m.position(0) << ' ' << m.str(0) << '\n';

   EXPECT_EQ(out.str(), "4 ÉCOLE\n");
}

TEST(ReadmeExamples, CFunctions)
{
   // Qualified here only because the test framework also sees the system's
   // <regex.h>; a C program writes the names bare.
   char line[64] = "";
   morvik::regex_tA re;
   morvik::regmatch_t m[3];
   if (morvik::regcompA(&re, "a(b)c", morvik::REG_EXTENDED) == 0) {
      if (morvik::regexecA(&re, "xabcx", 3, m, 0) == 0)
         std::snprintf(line, sizeof line, "[%ld,%ld)\n", (long)m[0].rm_so, (long)m[0].rm_eo);
      morvik::regfreeA(&re);
   }
   EXPECT_STREQ(line, "[1,4)\n");
}

} // namespace
